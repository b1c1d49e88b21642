// Answering a call for defence: the trip to a threatened system.
#pragma once
#include "orders/order.h"
#include "orders/internal/order_records.h"
#include "universe/generic_object.h"

class solarSystem;

// Flies to the target system and ends there. A call whose threat has gone (no enemy military there, or the system
// out of the owner's sight) is dropped while the unit is still in the first half of the trip. The strength the
// unit brings stays committed to the owner's defence need for the system while the order lives. Never carried on
// the network.
class respond_order : public Order {
public:
    explicit respond_order(solarSystem* target);
    ~respond_order() override;

    unsigned getType() const override { return OrdT_Respond; }
    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override { return std::make_unique<respond_order>(target); }
    void describe(std::wstring& out) const override;
    void save(SaveFileWriter& out) const override;
    generic_object* getTargetObject() const override;
    const solarSystem* getHomeSystem() const { return home; }

    static const OrderKindRecords records;

private:
    void start(generic_object* unit);
    bool callDropped(const generic_object* unit) const;
    static void fixTarget(Order& order, generic_object* object);
    static void fixHome(Order& order, generic_object* object);
    friend void loadRespond(SaveFileReader& in, UnitAI& queue);

    solarSystem* target; // systems live as long as the galaxy: not counted
    solarSystem* home = nullptr;
    float committed = 0;
    bool started = false; // home and strength are known (a loaded order brings them)
    heldPointer unit;     // from the first run: the owner whose commitment the order takes back
};
