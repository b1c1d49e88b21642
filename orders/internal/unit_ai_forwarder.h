// The handler of a network client's replica: a mirror of the server's queue that forwards every change asked of it.
#pragma once
#include "orders/internal/unit_ai.h"
#include "orders/order_summaries.h"

// Queue changes are submitted as order-queue commands (message 116 to the host) and the order goes with the
// record; the server's next object-state message refreshes the mirror. Placeholder orders (kind 28), which fill the mirror, are applied locally. Its tick does
// nothing and it saves nothing. Same size as UnitAI: from the same pool.
class UnitAI_Forwarder : public UnitAI {
public:
    using UnitAI::UnitAI;

    void setOrder(std::unique_ptr<Order> order, bool clear) override;
    void insertBeforeAutomation(std::unique_ptr<Order> order) override;
    void appendOrder(std::unique_ptr<Order> order) override;
    void removeOrdersOfType(unsigned type, bool includeAutomation) override;
    void clearOrders(bool all) override;
    void removeOrderAt(unsigned index) override;
    void removeOrder(const Order* order) override;
    void tick(float) override {}
    void save(SaveFileWriter&) const override {}

    // Replaces the mirror with the summaries of an object-state message (orders/order_summaries.h). False (the
    // mirror as it was) on a short record.
    bool readOrderSummaries(BitStream& in);

private:
    void forward(unsigned char operation, std::unique_ptr<Order> order);
};
