// Replenishing carriers: lost fighters are queued at the owner's best builder nearby, for that carrier, while its
// bays have room; designs that do not ask for it drop the order.
#include <gtest/gtest.h>

#include "orders/cargo/internal/replenish_order.h"
#include "orders/construction/ship_constructible.h"
#include "tests/orders/construction_fixture.h"

namespace qvtest {
namespace {

class Replenish : public ConstructionTest {
protected:
    // A carrier of the owner whose design names the fighter and sets the carrier mode; `bays` of room.
    objHulled* mothership(empire* owner, hull_list* fighter, uint8_t mode, float bays)
    {
        objHulled* body = carrier({40, 0, 0}, owner, bays);
        settingsOf(body).carrierMode = mode;
        body->getHull()->defaultFighter = fighter;
        aiOf(body).appendOrder(std::make_unique<replenish_order>());
        return body;
    }
    // A planet of the owner with a shipyard structure, at `at`.
    objHabitation* yard(empire* owner, const irr::core::vector3df& at)
    {
        objHabitation* body = planet(owner);
        body->position = at;
        body->addStructure(slipway ? slipway : slipway = priced(L"Slipway", {}, {L"BuildsShips"}));
        return body;
    }
    // The items queued at the object that deliver to the carrier.
    static std::vector<const ShipConstructible*> itemsFor(const generic_object* builder, const generic_object* ship)
    {
        std::vector<const ShipConstructible*> found;
        for (const constructible* item : builder->getBuildQueue()) {
            const auto* made = dynamic_cast<const ShipConstructible*>(item);
            if (made && made->getBuildFor() == ship)
                found.push_back(made);
        }
        return found;
    }

    SubSystemDef* slipway = nullptr;
};

TEST_F(Replenish, ACarrierShortOfFightersGetsThemQueuedAtItsOwnersYard)
{
    hull_list* fighter = design(us, L"Dart", {priced(L"Frame", {{L"Ore", 1000}})});
    objHabitation* ours = yard(us, {0, 0, 0});
    objHabitation* theirs = yard(them, {41, 0, 0}); // nearer, but another empire's
    objHabitation* bare = planet(us);                // no shipyard: not a builder
    bare->position = {39, 0, 0};
    objHulled* ship = mothership(us, fighter, 4, 1.5f);

    ASSERT_TRUE(runUntil([&] { return !itemsFor(ours, ship).empty(); }, 40));
    const auto queued = itemsFor(ours, ship);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->getDesign(), fighter);
    EXPECT_EQ(queued[0]->getCount(), 1u);
    EXPECT_FLOAT_EQ(ship->bayReserved, 1.f) << "the fighter's room is reserved in the bays";
    EXPECT_TRUE(itemsFor(theirs, ship).empty());
    EXPECT_TRUE(itemsFor(bare, ship).empty());

    run(40); // two seconds: the half-second room is not enough for a second fighter
    EXPECT_EQ(itemsFor(ours, ship).size(), 1u) << "one fighter is unpaid, so it stays queued";
    EXPECT_EQ(aiOf(ship).getOrderCount(), 1u) << "the order stays to replace later losses";
}

struct DroppedCase {
    const char* name;
    uint8_t mode;
    bool namesFighter;
};

TEST_F(Replenish, ADesignThatDoesNotReplenishDropsTheOrderAtTheFirstCheck)
{
    hull_list* fighter = design(us, L"Dart", {priced(L"Frame", {})});
    objHabitation* ours = yard(us, {0, 0, 0});
    const DroppedCase cases[] = {
        {"full complement only", 2, true},
        {"no fighter named", 4, false},
    };
    for (const DroppedCase& c : cases) {
        SCOPED_TRACE(c.name);
        objHulled* ship = mothership(us, c.namesFighter ? fighter : nullptr, c.mode, 10);
        ASSERT_TRUE(runUntil([&] { return aiOf(ship).getOrderCount() == 0; }, 40));
        EXPECT_TRUE(itemsFor(ours, ship).empty());
    }
}

} // namespace
} // namespace qvtest
