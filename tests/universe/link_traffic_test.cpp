// Ships crossing between two systems through deep space on the real processing workers: the systems' workers send
// ships out into cells that the galaxy's round ticks at the same time, and the cells' ticks bring ships into the
// systems. Each object's neighbour links stay among the siblings that the lock of its system or cell guards (built
// to run under the thread sanitizer too).
#include <chrono>

#include "foundation/random.h"
#include "foundation/thread_data.h"
#include "tests/support/wait_until.h"
#include "tests/universe/galaxy_clock.h"
#include "tests/universe/mover_fixture.h"
#include "universe/system_processing.h"
#include "universe/universe_state.h"

using namespace qvtest;
using namespace std::chrono_literals;

namespace {

class LinkTraffic : public MoverTest {
protected:
    // Every link of the object points at itself or at a link sibling (the same parent; in deep space, the same
    // cell), and every slot that names it as a holder is that holder's link to it.
    static void expectLinksAmongSiblings(generic_object* object)
    {
        for (int i = 0; i < 3; ++i) {
            generic_object* linked = object->getNeighbour(i);
            if (linked == object || !linked)
                continue;
            EXPECT_EQ(linked->getParent(), object->getParent()) << "a link reaches out of the object's parent";
            const bool inDeepSpace = object->getParent() && object->getParent()->getKind() == kindGalaxy &&
                                     object->getKind() != kindSystem;
            if (inDeepSpace) {
                EXPECT_EQ(linked->getDeepSpaceCell(), object->getDeepSpaceCell()) << "a link reaches another cell";
            }
        }
        for (int i = 0; i < 3; ++i) {
            int slot = 0;
            if (generic_object* holder = object->getLinkHolder(i, slot)) {
                EXPECT_EQ(holder->getNeighbour(slot), object) << "a holder entry names a slot that links elsewhere";
            }
        }
    }
};

TEST_F(LinkTraffic, ShipsCrossingBetweenSystemsKeepTheirLinksAmongSiblings)
{
    galaxy->kill(true);
    galaxy = nullptr;
    universeState.galaxyTearingDown.store(false); // the fixture's galaxy is gone: links are handed back again as in a game
    const irr::core::vector3df west(0, 0, 0), east(6000, 0, 0);
    objGalaxy& g = makeGalaxy({west, east}, 1200.f);
    g.finishSetup(false);
    solarSystem* systems[2] = {g.getSystem(0), g.getSystem(1)};
    mtSeed(threadRandom(), 40);

    // Parked objects in the cells along the way: members whose links the cells' ticks renew.
    std::vector<generic_object*> parked;
    for (int i = 0; i < 40; ++i) {
        auto* body = new Body(kindHulled, nullptr);
        body->position.set(randomf(1300.f, 4700.f), 0, randomf(-600.f, 600.f));
        body->setParent(&g);
        parked.push_back(body);
    }
    // Ships in each system bound for the other one, at speeds that spread their crossings over the run.
    struct Crossing {
        Body* ship;
        solarSystem* to;
    };
    std::vector<Crossing> crossings;
    for (int side = 0; side < 2; ++side) {
        solarSystem* to = systems[1 - side];
        for (int i = 0; i < 60; ++i) {
            Body* ship = addShip({randomf(-500.f, 500.f), 0, randomf(-500.f, 500.f)}, randomf(150.f, 600.f), 2,
                                 systems[side]);
            ship->publishMotion();
            ship->setDestination(to->getPosition() + irr::core::vector3df(randomf(-300.f, 300.f), 0,
                                                                          randomf(-300.f, 300.f)));
            crossings.push_back({ship, to});
        }
    }

    startSystemProcessing(g, 2);
    GalaxyClock clock(g);
    const bool crossed = waitUntil(
        [&] {
            for (const Crossing& c : crossings)
                if (c.ship->getParent() != c.to)
                    return false;
            return true;
        },
        120s);
    clock.stop();
    waitUntilIdle(g);
    pauseSystemProcessing(g);

    EXPECT_TRUE(crossed) << "every ship reached the other system";
    for (const Crossing& c : crossings)
        expectLinksAmongSiblings(c.ship);
    for (generic_object* body : parked)
        expectLinksAmongSiblings(body);
    resumeSystemProcessing(g);
    galaxy->kill(true); // before the fixture takes the network link away: the workers end with the galaxy
    galaxy = nullptr;
}

} // namespace
