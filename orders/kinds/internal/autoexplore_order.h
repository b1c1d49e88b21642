// Exploring: flying to systems the unit's empire cannot see, shared out through the empire's scouting set.
#pragma once
#include <cstdint>

#include "orders/order.h"
#include "orders/internal/order_records.h"
#include "universe/generic_object.h"

class solarSystem;

// Unexplored systems come first, then explored ones the empire cannot see now; the nearest wins, with a random
// spread for repeated runs and after danger. Single run: an ordinary order that ends at the first system reached
// (going on past a dangerous one when asked); otherwise automation that explores forever.
class autoexplore_order : public Order {
public:
    autoexplore_order(bool singleRun, bool continueOnDanger);
    ~autoexplore_order() override;

    bool isAutomation() const override { return !(flags & singleRunFlag); }
    unsigned getType() const override { return OrdT_AutoExplore; }
    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override;
    void describe(std::wstring& out) const override;
    void write(BitStream& out) const override;
    void save(SaveFileWriter& out) const override;
    bool hasDestination() const override { return true; }
    generic_object* getTargetObject() const override { return target.get(); }

    static const OrderKindRecords records;

private:
    static constexpr uint8_t singleRunFlag = 1, continueFlag = 2, dangerSeenFlag = 4;

    int approachTarget(generic_object* unit);
    solarSystem* chooseSystem(const generic_object& unit) const;
    bool claim(solarSystem* system, empire* owner);
    void leaveScouting();
    static void resolveLoaded(autoexplore_order& order, uint32_t systemUID, uint32_t unitUID);
    friend void loadExplore(SaveFileReader& in, UnitAI& queue);

    heldPointer unit;   // the unit the order runs for
    heldPointer target; // the system being explored, listed in the owner's scouting set
    unsigned nextCheck;
    uint16_t interval;
    uint8_t flags;
};

// Whether the empire is exploring the system (its scouting set, under the set's lock).
bool isScouting(const empire* owner, const solarSystem* system);
