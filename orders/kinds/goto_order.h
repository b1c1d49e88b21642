// Flying to an object.
#pragma once
#include "foundation/class_pools.h"
#include "orders/order.h"
#include "orders/internal/order_records.h"
#include "universe/generic_object.h"

// Its pool: 12500 blocks a pool, more pools as needed.
inline constinit PooledClass gotoOrderPool{"goto_order", 12500, true};

// Flies until within `distance` of the target's surface, then coasts to a halt and ends. Given with a container at
// issue, it ends when the target leaves that container; following anywhere, it chases the target everywhere.
// From its own pool.
class goto_order : public Order, public PoolAllocated<goto_order, gotoOrderPool> {
public:
    // A negative distance becomes the target's radius.
    goto_order(generic_object* target, float distance, bool followAnywhere);

    unsigned getType() const override { return OrdT_Goto; }
    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override;
    void describe(std::wstring& out) const override;
    void write(BitStream& out) const override;
    void save(SaveFileWriter& out) const override;
    bool hasDestination() const override { return true; }
    generic_object* getTargetObject() const override { return target.get(); }

    static const OrderKindRecords records;

private:
    explicit goto_order(float reach) : distance(reach) {}
    static void fixTarget(Order& order, generic_object* target);
    static void fixTargetInContainer(Order& order, generic_object* target);
    friend void loadGoto(SaveFileReader& in, UnitAI& queue);

    heldPointer target;
    const generic_object* containerAtIssue = nullptr; // compared only, never followed: not counted
    float distance;
};
