// Engaging one object until it is gone or no longer hostile.
#pragma once
#include "orders/order.h"
#include "orders/internal/order_records.h"
#include "universe/generic_object.h"

class UnitAI;
class empire;

class attack_order : public Order {
public:
    // `force` attacks even an empire the unit's owner is not at war with; `followAnywhere` chases the target out
    // of the container it is in now.
    attack_order(bool force, generic_object* target, bool followAnywhere);

    unsigned getType() const override { return OrdT_Attack; }
    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override;
    void describe(std::wstring& out) const override;
    void write(BitStream& out) const override;
    void save(SaveFileWriter& out) const override;
    generic_object* getTargetObject() const override { return target.get(); }
    bool isForced() const { return (flags & flagForce) != 0; }

    static const OrderKindRecords records;

private:
    static constexpr uint8_t flagForce = 1, flagLaunched = 2;
    bool stillHostile(const generic_object* unit) const;
    void launchCraft(generic_object* unit);
    int engageAsShip(generic_object* unit);
    int fireAsPlanet(generic_object* unit);
    int chaseAsPlanet(generic_object* unit, float smallestRange);
    int targetLost(generic_object* unit);
    static void fixTarget(Order& order, generic_object* object);
    static void fixTargetInContainer(Order& order, generic_object* object);
    friend void loadAttack(SaveFileReader& in, UnitAI& queue);

    heldPointer target;
    generic_object* containerAtIssue = nullptr; // not counted: compared only
    empire* ownerAtIssue = nullptr;
    uint8_t flags = 0;
};
