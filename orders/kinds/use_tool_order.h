// Applying a ship's tool subsystems to one target: colonising a planet, mining, repairing.
#pragma once
#include "foundation/class_pools.h"
#include "orders/order.h"
#include "orders/internal/order_records.h"
#include "universe/generic_object.h"

class UnitAI;
class empire;

// The tool name of colony pods.
const std::wstring& colonizerToolName();

// Its pool: 12500 blocks a pool, more pools as needed.
inline constinit PooledClass useToolOrderPool{"use_tool_order", 12500, true};

// Closes in on the target and hands it to the unit's subsystems tagged with the tool, until the tool rates the
// target useless (unless forced), the target is gone or changes owner, or the ship cannot use the tool. Given to a
// unit for a planet with the colonising tool, it holds the unit owner's claim on that planet while it lives.
class use_tool_order : public Order, public PoolAllocated<use_tool_order, useToolOrderPool> {
public:
    use_tool_order(const std::wstring& tool, generic_object* unit, generic_object* target, bool force,
                   bool followAnywhere);
    ~use_tool_order() override;

    unsigned getType() const override { return OrdT_Use_Tool; }
    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override;
    void describe(std::wstring& out) const override;
    void write(BitStream& out) const override;
    void save(SaveFileWriter& out) const override;
    bool hasDestination() const override { return true; }
    generic_object* getTargetObject() const override { return target.get(); }
    generic_object* getUsedObject() const override { return target.get(); }
    const std::wstring& getTool() const { return tool; }
    const empire* getClaimant() const { return claimant; }

    static const OrderKindRecords records;

private:
    bool targetHolds() const;
    void finish(generic_object* unit);
    static void fixTarget(Order& order, generic_object* object);
    static void fixTargetInContainer(Order& order, generic_object* object);
    friend void loadUseTool(SaveFileReader& in, UnitAI& queue);

    std::wstring tool;
    heldPointer target;
    const generic_object* containerAtIssue = nullptr; // compared only
    const empire* ownerAtIssue = nullptr;
    empire* claimant = nullptr;
    bool force;
};
