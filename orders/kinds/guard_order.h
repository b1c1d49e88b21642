// Staying near an object to protect it.
#pragma once
#include "orders/order.h"
#include "orders/internal/order_records.h"
#include "universe/generic_object.h"

// Passive: while the guarding ship is within its weapons' reach of the guarded object the orders behind it run;
// farther off it puts a goto in front of itself. Holds the guarding unit's stance at hold-position and gives the
// old stance back when it goes. Never ends by itself while both objects are valid.
class guard_order : public Order {
public:
    guard_order(generic_object* guarded, generic_object* guardingUnit);
    ~guard_order() override;

    bool isPassive() const override { return true; }
    unsigned getType() const override { return OrdT_Guard; }
    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override;
    // A copy that guards for `unit` (its stance held, and given back to it).
    std::unique_ptr<Order> cloneFor(generic_object* unit) const override;
    void describe(std::wstring& out) const override;
    void write(BitStream& out) const override;
    void save(SaveFileWriter& out) const override;

    static const OrderKindRecords records;

private:
    guard_order() = default;
    static void setGuarded(Order& order, generic_object* object);
    static void setGuarding(Order& order, generic_object* unit);
    friend void loadGuard(SaveFileReader& in, UnitAI& queue);

    heldPointer guarded;
    heldPointer guarding;
    unsigned char savedStance = 0;
};
