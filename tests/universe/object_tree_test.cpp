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

} // namespace
