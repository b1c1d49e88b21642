// The standing order of armed units: fight enemies that come near, and answer the empire's calls for defence.
#pragma once
#include <cstdint>

#include "orders/order.h"
#include "orders/internal/order_records.h"

class FleetAI;
class ObjectAI;
class generic_object;
class solarSystem;

// Passive automation, checking twice a second. With enemies in the unit's system it searches for the best enemy
// (an EnemySearch, deeper after a move and for big fleets) and puts an attack in front of itself; without, a unit
// free of other orders takes up the owner's most urgent defence need within its defend range by a respond order.
// Either errand has the way back queued behind it. Unarmed ship designs drop the order.
class defend_order : public Order {
public:
    defend_order();

    bool isPassive() const override { return true; }
    bool isAutomation() const override { return true; }
    unsigned getType() const override { return OrdT_Defend; }
    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override;
    void describe(std::wstring& out) const override;

    static const OrderKindRecords records;

private:
    // What the handler tells about the unit: its fleet's size when it leads one (0 otherwise).
    struct Handler {
        ObjectAI* ai = nullptr;
        unsigned fleetSize = 0;
        bool inFleet = false;
    };
    int beforeCheck(generic_object* unit, unsigned now) const;
    bool responseEnds(solarSystem* system, const ObjectAI* ai, unsigned now);
    int withoutThreat(generic_object* unit, const Handler& handler, unsigned now);
    int answerCall(generic_object* unit, const Handler& handler);
    int withThreat(generic_object* unit, const Handler& handler, bool containerChanged);
    int searchDepthFor(const Handler& handler, bool containerChanged) const;
    void appendReturn(generic_object* unit, ObjectAI& ai) const;

    unsigned nextCheck;
    const generic_object* lastContainer = nullptr; // compared only
    uint16_t interval = 500;
    uint8_t searchDepth = 2;
    bool threat = false;
    solarSystem* responseSystem = nullptr; // systems live as long as the galaxy: not counted
    unsigned responseDeadline = 0;         // game time in ms; 0: none
};

// The strength a unit brings to a call: its radius squared, plus its fleet's strength when it leads one.
float respondingStrength(const generic_object* unit);
// Whether the fleet defends as one: its own queue holds a defend order.
bool fleetDefends(const FleetAI* fleet);
// A member of such a fleet leaves fighting and other errands to its fleet.
bool leavesDefenceToFleet(const ObjectAI& ai);
