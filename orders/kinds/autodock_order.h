// Automatic docking: a standing order that finds a carrier and queues a dock order in front of itself.
#pragma once
#include <cstdint>

#include "orders/order.h"
#include "orders/internal/order_records.h"

// Checks every `interval` ms, as the unit's design says (its docking mode and dock targets): a standing order,
// or, immediate, one that docks once whatever the design says and then ends.
class autodock_order : public Order {
public:
    autodock_order(unsigned short interval, bool immediate);

    bool isPassive() const override { return !immediate; }
    bool isAutomation() const override { return !immediate; }
    unsigned getType() const override { return OrdT_AutoDock; }
    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override;
    void describe(std::wstring& out) const override;
    void write(BitStream& out) const override;
    void save(SaveFileWriter& out) const override;

    unsigned short getSearchDepth() const { return searchDepth; }

    static const OrderKindRecords records;

private:
    // Whether the design's docking mode lets the unit dock in its system now.
    bool dockingWanted(const generic_object* unit, unsigned char dockMode) const;
    // The best carrier for the unit, or null; advances the search depth.
    generic_object* findCarrier(generic_object* unit, const struct DesignSettings& settings);

    unsigned short searchDepth = 2;
    unsigned short interval;
    unsigned nextCheck;
    bool immediate;
};
