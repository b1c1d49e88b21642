// The two damage passes of a hit: which reactions run in which order, what their answers do to the walk, which
// subsystems lose hit points and are destroyed, and how much damage the ship takes in the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/effects/damage_passes.h"
#include "design/effects/effect.h"
#include "universe/damage_passes.h"

namespace {

// A reaction's behaviour is its effect values: [0] damage it absorbs, [1] hit points it takes from the
// subsystem hit, [2] the state it answers.
struct FakeShip;
FakeShip* current = nullptr;
std::string calls;

struct Subsystem {
    float hp = 10;
    bool active = true, destroyed = false;
    std::vector<effect_data> effects;
    bool damageEffects = false;
};

Subsystem sub(float hp, bool active = true, bool destroyed = false, std::vector<effect_data> effects = {},
              bool damageEffects = false)
{
    Subsystem made;
    made.hp = hp;
    made.active = active;
    made.destroyed = destroyed;
    made.effects = std::move(effects);
    made.damageEffects = damageEffects;
    return made;
}

struct FakeShip : DamagePassSubject {
    virtual ~FakeShip() = default;
    std::vector<Subsystem> subs;
    std::vector<unsigned> pre, all;
    std::string destroyedOrder;
    char records[8] = {};
    bool valid = true;

    size_t preDamageCount() const override { return pre.size(); }
    unsigned preDamageSlot(size_t i) const override { return pre[i]; }
    size_t damageCount() const override { return all.size(); }
    unsigned damageSlot(size_t i) const override { return all[i]; }
    bool isActive(unsigned s) const override { return subs[s].active && !subs[s].destroyed; }
    bool isDestroyed(unsigned s) const override { return subs[s].destroyed; }
    bool hasDamageEffects(unsigned s) const override { return subs[s].damageEffects; }
    float hitPoints(unsigned s) const override { return subs[s].hp; }
    void setHitPoints(unsigned s, float hp) override { subs[s].hp = hp; }
    SysRef* record(unsigned s) override { return reinterpret_cast<SysRef*>(&records[s]); }
    size_t effectCount(unsigned s) const override { return subs[s].effects.size(); }
    const effect_data& effect(unsigned s, size_t i) const override { return subs[s].effects[i]; }
    void destroy(unsigned s) override
    {
        subs[s].destroyed = true;
        destroyedOrder += char('0' + s);
    }
    bool shipValid() const override { return valid; }

    unsigned slotOf(const SysRef* ref) const { return unsigned(reinterpret_cast<const char*>(ref) - records); }
};

void react(char kind, EffectEvent& e, const effect_data& d)
{
    const unsigned slot = current->slotOf(e.getDest());
    calls += kind;
    calls += char('0' + slot);
    e.damage -= d.values[0];
    current->subs[slot].hp -= d.values[1];
    if (d.values[2] != 0)
        e.state = EventState(int(d.values[2]));
}
void globalReaction(EffectEvent& e, const effect_data& d) { react('G', e, d); }
void damageReaction(EffectEvent& e, const effect_data& d) { react('D', e, d); }

class DamagePasses : public ::testing::Test {
protected:
    DamagePasses() : reaction(L"reaction")
    {
        for (auto slot : {effect_generic::OnGlobalDamage_, effect_generic::OnDamage_}) {
            reaction.calls[slot].present = reaction.calls[slot].isNative = true;
            reaction.calls[slot].target.plain = slot == effect_generic::OnDamage_ ? damageReaction : globalReaction;
        }
        current = &ship;
        calls.clear();
    }

    // A reaction absorbing `absorb`, taking `hp` from its subsystem and answering `answer`.
    effect_data reacting(float absorb, float hp = 0, EventState answer = ESC_NOCHANGE)
    {
        return {&reaction, {absorb, hp, float(answer)}};
    }

    float hit(float amount)
    {
        EffectEvent event(nullptr, amount, nullptr);
        float dealt = -1;
        EXPECT_TRUE(runDamagePasses(event, ship, dealt));
        return dealt;
    }

    effect_generic reaction;
    FakeShip ship;
};

TEST_F(DamagePasses, WithoutReactionsHitPointsGoInDamageOrder)
{
    ship.subs.resize(3, sub(5));
    ship.all = {2, 0, 1};
    EXPECT_FLOAT_EQ(hit(7), 7);
    EXPECT_TRUE(ship.subs[2].destroyed);
    EXPECT_FLOAT_EQ(ship.subs[0].hp, 3);
    EXPECT_FLOAT_EQ(ship.subs[1].hp, 5);
    EXPECT_EQ(ship.destroyedOrder, "2");
    EXPECT_FLOAT_EQ(hit(20), 20) << "what the subsystems took plus the rest";
    EXPECT_EQ(ship.destroyedOrder, "201");
}

struct PassCase {
    const char* name;
    float amount;
    float expectDealt;
    std::string expectCalls, expectDestroyed;
};

// Slot 0: a shield with a global reaction; slot 1: armour with a damage reaction; slot 2: a plain hull.
TEST_F(DamagePasses, ReactionsAnswerForTheWalk)
{
    struct Setup {
        effect_data shield, armour;
        PassCase expect;
    };
    const Setup cases[] = {
        {reacting(4), reacting(0), {"the shield absorbs part", 7, 3, "G0D1", ""}},
        {reacting(7), reacting(0), {"the shield absorbs all: no second pass", 7, 0, "G0", ""}},
        {reacting(2, 0, ESC_DISABLE), reacting(0), {"the shield stops the walk", 7, 5, "G0", ""}},
        {reacting(1, 4), reacting(0), {"the shield's own loss counts", 7, 10, "G0D1", ""}},
        {reacting(0, 10), reacting(0), {"a shield burnt out is destroyed", 3, 13, "G0D1", "0"}},
        {reacting(0), reacting(0, 0, ESC_SKIP), {"the armour passes it on", 12, 12, "G0D1", "2"}},
        {reacting(0), reacting(0, 0, ESC_DISABLE), {"the armour stops the walk", 12, 12, "G0D1", ""}},
        {reacting(0), reacting(5, 0), {"the armour soaks part, then takes hits", 12, 7, "G0D1", ""}},
        {reacting(0), reacting(0, 10), {"the armour dies reacting; its loss does not count", 12, 12, "G0D1", "12"}},
    };
    for (const Setup& c : cases) {
        ship = FakeShip{};
        calls.clear();
        ship.subs = {sub(10, true, false, {c.shield}), sub(10, true, false, {c.armour}, true),
                     sub(10)};
        ship.pre = {0};
        ship.all = {1, 2};
        EXPECT_FLOAT_EQ(hit(c.expect.amount), c.expect.expectDealt) << c.expect.name;
        EXPECT_EQ(calls, c.expect.expectCalls) << c.expect.name;
        EXPECT_EQ(ship.destroyedOrder, c.expect.expectDestroyed) << c.expect.name;
    }
}

// A skip ends the subsystem's remaining global reactions, and since the state is not reset in the first pass it
// cuts the next subsystem's short too; the second pass resets it for each subsystem.
TEST_F(DamagePasses, ASkipInTheFirstPassCarriesOver)
{
    ship.subs = {sub(10, true, false, {reacting(1, 0, ESC_SKIP), reacting(1)}),
                 sub(10, true, false, {reacting(1), reacting(1)}),
                 sub(10, true, false, {reacting(0), reacting(0)}, true)};
    ship.pre = {0, 1};
    ship.all = {2};
    EXPECT_FLOAT_EQ(hit(10), 8);
    EXPECT_EQ(calls, "G0G1D2D2");
}

// Inactive subsystems react to nothing; destroyed ones take nothing.
TEST_F(DamagePasses, OnlyActiveSubsystemsReactAndDestroyedOnesAreSkipped)
{
    ship.subs = {sub(10, false, false, {reacting(5)}), sub(10, false, false, {reacting(5)}, true),
                 sub(10, true, true), sub(10)};
    ship.pre = {0};
    ship.all = {2, 1, 3};
    EXPECT_FLOAT_EQ(hit(15), 15);
    EXPECT_EQ(calls, "");
    EXPECT_FLOAT_EQ(ship.subs[1].hp, 0);
    EXPECT_FLOAT_EQ(ship.subs[3].hp, 5);
    EXPECT_FLOAT_EQ(ship.subs[2].hp, 10);
}

TEST_F(DamagePasses, AShipDestroyedOnTheWayEndsEverything)
{
    ship.subs = {sub(1), sub(10)};
    ship.all = {0, 1};
    struct Dying : FakeShip {
        void destroy(unsigned s) override
        {
            FakeShip::destroy(s);
            valid = false;
        }
    } dying;
    dying.subs = ship.subs;
    dying.all = ship.all;
    EffectEvent event(nullptr, 5, nullptr);
    float dealt = -1;
    EXPECT_FALSE(runDamagePasses(event, dying, dealt));
    EXPECT_FLOAT_EQ(dying.subs[1].hp, 10);
}

}
