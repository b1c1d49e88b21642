// Taking an obsolete ship to a yard and having it rebuilt to the newest revision of its design.
#pragma once
#include <cstdint>

#include "orders/order.h"
#include "orders/internal/order_records.h"
#include "universe/generic_object.h"

// Passive automation that wakes every 500 ms: an obsolete ship picks a yard of its owner (a planet with
// structures tagged "BuildsShips", or a ship or station whose design has that tag), flies there and queues the
// retrofit item. With idle-yards-only it keeps to yards with empty build queues.
class autoretrofit_order : public Order {
public:
    explicit autoretrofit_order(bool idleYardsOnly);

    bool isPassive() const override { return true; }
    bool isAutomation() const override { return true; }
    unsigned getType() const override { return OrdT_AutoRetrofit; }
    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override { return std::make_unique<autoretrofit_order>(idleOnly); }
    void describe(std::wstring& out) const override;
    void write(BitStream& out) const override;
    void save(SaveFileWriter& out) const override;

    static const OrderKindRecords records;

private:
    int goToYard(generic_object* unit, generic_object* yard);
    bool yardStillFits(const generic_object* unit, const generic_object* yard) const;
    friend void loadRetrofit(SaveFileReader& in, UnitAI& queue);

    uint16_t interval;
    bool idleOnly;
    unsigned nextCheck;
    heldPointer yard;
};
