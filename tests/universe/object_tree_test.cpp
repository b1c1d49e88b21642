// Moving objects between parents: children know their index and links their holders, through any mix of moves,
// deaths and renewals, among systems and deep space.
#include "tests/universe/tree_checks.h"
#include "tests/universe/universe_fixture.h"

using namespace qvtest;

namespace {

class ObjectTree : public UniverseTest {};

TEST_F(ObjectTree, IndicesAndLinkHoldersStayExactThroughMovesDeathsAndRenewals)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}, {3000, 0, 0}, {0, 0, 3000}});
    g.finishSetup(false);
    std::vector<CountingObject*> ships;
    for (int i = 0; i < 300; ++i) {
        generic_object* parent = i % 4 == 3 ? static_cast<generic_object*>(&g) : g.getSystem(unsigned(i) % 3);
        ships.push_back(addObject(parent, {float(i % 11) * 7.f, 0, float(i % 13) * 7.f}));
        ships.back()->addRef(); // dead ships stay readable until the end
    }
    for (int round = 0; round < 2000; ++round) {
        CountingObject* ship = ships[mtNext() % ships.size()];
        if (!ship->isValid())
            continue;
        switch (mtNext() % 8) {
        case 0:
            ship->kill(false);
            break;
        case 1:
        case 2:
            ship->setParent(&g);
            break;
        case 3:
        case 4:
            ship->setParent(g.getSystem(mtNext() % 3));
            break;
        default:
            // A deep-space ship renews among its cell mates only once its cell has ticked: tick the galaxy.
            ship->renewNeighbourLinks();
        }
        if (round % 250 == 249) {
            setGameTime(currentGameTime() + 0.1);
            g.tick(1.f);
            expectConsistentTree(g);
        }
    }
    expectConsistentTree(g);
    for (unsigned s = 0; s < 3; ++s)
        for (generic_object* child : g.getSystem(s)->getChildren())
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(child->getNeighbour(i)->getParent(), child->getParent()) << "links stay among siblings";
    killGalaxyThenRelease(galaxy, ships);
}

// A move leaves the object with no links (it hands them all back to its old siblings); its first tick in the new
// system links it among the new ones, whatever point of its renewal period that tick falls on.
TEST_F(ObjectTree, AnObjectThatEntersASystemIsLinkedAmongItsNewSiblingsByItsFirstTickThere)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}, {3000, 0, 0}});
    g.finishSetup(false);
    generic_object* from = g.getSystem(0);
    generic_object* into = g.getSystem(1);
    std::vector<CountingObject*> settled, movers;
    for (int i = 0; i < 20; ++i)
        settled.push_back(addObject(into, {float(i % 5) * 9.f, 0, float(i / 5) * 9.f}));
    for (int i = 0; i < 16; ++i) // sixteen in a row: every point of the renewal period
        movers.push_back(addObject(from, {float(i) * 9.f, 0, 0}));
    for (int round = 0; round < 3; ++round) {
        for (CountingObject* ship : settled)
            ship->renewNeighbourLinks();
        for (CountingObject* ship : movers)
            ship->renewNeighbourLinks();
    }
    for (CountingObject* ship : movers)
        ship->setParent(into);
    setGameTime(currentGameTime() + 0.1);
    g.tick(1.f);

    for (CountingObject* ship : movers) {
        SCOPED_TRACE(ship->getUID());
        ASSERT_GT(ship->ticks.load(), 0) << "ticked in its new system";
        int linked = 0;
        for (int i = 0; i < 3; ++i) {
            generic_object* neighbour = ship->getNeighbour(i);
            if (neighbour && neighbour != ship) {
                ++linked;
                EXPECT_EQ(neighbour->getParent(), into) << "links only among the new siblings";
            }
        }
        EXPECT_GT(linked, 0) << "its first tick there linked it";
    }
    expectConsistentTree(g);
}

} // namespace
