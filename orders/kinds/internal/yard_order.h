// What the orders that take a ship to one yard share: the yard held, its owner when the order was given, and the
// records that name the yard.
#pragma once
#include "orders/order.h"
#include "orders/internal/order_records.h"
#include "universe/generic_object.h"

class UnitAI;

class empire;

// The base of the retrofit and scuttle orders. The order ends (the unit brakes) once the yard is gone, has
// changed hands, or is the unit itself, or when the unit is not a ship.
class yard_order : public Order {
public:
    explicit yard_order(generic_object* yard);

    void describe(std::wstring& out) const override;
    void write(BitStream& out) const override;
    void save(SaveFileWriter& out) const override;
    // The host lets a player send a unit only to a yard of its own, an ally's or no empire's.
    generic_object* getUsedObject() const override { return yard.get(); }
    generic_object* getYard() const { return yard.get(); }
    // Reads the save record's yard, queues the order the caller made and resolves the yard into it.
    static void loadYard(SaveFileReader& in, UnitAI& queue, std::unique_ptr<yard_order> order);

protected:
    bool yardHolds(const generic_object* unit) const;
    heldPointer yard;
    const empire* ownerAtIssue;

private:
    static void fixYard(Order& order, generic_object* object);
};

// The records of a yard order kind: the yard named on the wire (null when it is not here), and in a save file.
template <class Kind>
std::unique_ptr<Order> readYardOrder(BitStream& in, generic_object*)
{
    const ReadObjectRef at(in);
    return isLive(at.get()) ? std::make_unique<Kind>(at.get()) : nullptr;
}
template <class Kind>
void loadYardOrder(SaveFileReader& in, UnitAI& queue)
{
    yard_order::loadYard(in, queue, std::make_unique<Kind>(nullptr));
}
