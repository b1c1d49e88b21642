// One exchange of a resource between a unit and one object: the unit gives to it, or (TM_From) takes from it.
#pragma once
#include <string>

#include "orders/order.h"
#include "orders/internal/order_records.h"
#include "universe/generic_object.h"

class cargoData;

// How much a transfer moves (script enum "TransferMode"); TM_From turns the direction round.
enum TransferMode : unsigned char {
    TM_Amount = 0,
    TM_All_Amount = 1,
    TM_Percent = 2,
    TM_All_Full = 3,
    TM_From = 128,
};

// Ends when it has moved what its mode asks, when the partner is gone or out of reach, or at once when the partner
// belongs to an empire that is neither the unit's owner nor its ally (nothing moves then).
class transfer_order : public Order {
public:
    // `followAnywhere` false binds the order to the target's current parent; `keep` is what the source keeps.
    transfer_order(unsigned char mode, generic_object* target, float amount, const std::wstring& resource,
                   bool followAnywhere, float keep = 0);

    unsigned getType() const override { return OrdT_Transfer; }
    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override;
    void describe(std::wstring& out) const override;
    void write(BitStream& out) const override;
    void save(SaveFileWriter& out) const override;
    bool hasDestination() const override { return true; }
    generic_object* getTargetObject() const override { return target.get(); }
    generic_object* getUsedObject() const override { return target.get(); }

    float getRemaining() const { return remaining; }

    static const OrderKindRecords records;

private:
    // The amount to move now, and whether the order goes on after it; false for an unknown mode.
    bool amountFor(float available, float room, float& x, bool& goesOn);
    // The exchange with a partner that another processing thread ticks.
    int exchangeAcross(generic_object& unit, generic_object& partner);
    static void setTarget(Order& order, generic_object* object);
    friend void loadTransfer(SaveFileReader& in, UnitAI& queue);

    unsigned char mode;
    float amount, remaining, keep;
    heldPointer target;
    heldPointer containerAtIssue; // the target's parent at issue; empty when following it anywhere
    bool followAnywhere;
    const cargoData* descriptor;
    std::wstring resource;
};
