// Collision avoidance inside systems: ships on a collision course push each other apart, found through the
// system's table of where its children stood, however old that table is and whatever became of the objects in it.
#include "tests/universe/universe_fixture.h"
#include "universe/internal/collision_grid.h"
#include "universe/solar_system.h"
#include "universe/universe_state.h"

namespace qvtest {
namespace {

class CollisionAvoidance : public UniverseTest {
protected:
    CountingObject* addShip(solarSystem* system, const irr::core::vector3df& at, const irr::core::vector3df& velocity)
    {
        CountingObject* ship = addObject(system, at, std::make_unique<DriftMover>());
        ship->radius = 5.f;
        ship->velocity = velocity;
        return ship;
    }

    // Game time moves on by `step` per galaxy tick; without workers the galaxy ticks its systems itself.
    void play(objGalaxy& g, int ticks, float step = 0.05f)
    {
        for (int i = 0; i < ticks; ++i) {
            setGameTime(currentGameTime() + step);
            g.tick(1.f);
        }
    }
};

// Two ships fly at each other. Without avoidance they would pass through each other and end on the other side;
// with it they are pushed back before their centres meet and end up flying apart.
TEST_F(CollisionAvoidance, ShipsOnACollisionCourseTurnBackAndSeparate)
{
    struct Case {
        const char* name;
        irr::core::vector3df from;   // the first ship; the second starts mirrored through the centre
        irr::core::vector3df velocity; // the first ship's; the second flies the opposite way
        int lookersOn;               // unrelated ships elsewhere in the system, sampled with the pair
    };
    const Case cases[] = {
        {"head on along x", {-20, 0, 0}, {1, 0, 0}, 0},
        {"head on along z, far from the centre", {300, 0, -20}, {0, 0, 1}, 0},
        {"at an angle, crossing cells", {-14, 0, -14}, {0.7f, 0, 0.7f}, 0},
        {"among many ships the sample holds", {-20, 0, 40}, {1, 0, 0}, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        objGalaxy& g = makeGalaxy({{0, 0, 0}});
        solarSystem* system = g.getSystem(0);
        system->radius = 5000.f;
        const irr::core::vector3df centre(c.from.X < 0 ? 0 : c.from.X, 0, c.from.Z < 0 ? 0 : c.from.Z);
        const irr::core::vector3df mirrored = centre * 2.f - c.from;
        CountingObject* a = addShip(system, c.from, c.velocity);
        CountingObject* b = addShip(system, mirrored, -c.velocity);
        for (int i = 0; i < c.lookersOn; ++i)
            addShip(system, {float(i % 20) * 30.f - 300.f, 0, float(i / 20) * 30.f + 200.f}, {});
        const float startSide = (a->position - b->position).dotProduct(c.velocity);
        float closest = 1e30f;
        for (int i = 0; i < 1200; ++i) {
            play(g, 1);
            closest = std::min(closest, a->position.getDistanceFrom(b->position));
        }
        EXPECT_LT(closest, 10.f) << "they must have met";
        EXPECT_GT(closest, 1.f) << "their centres must not meet";
        EXPECT_EQ((a->position - b->position).dotProduct(c.velocity) < 0, startSide < 0) << "they passed through";
        EXPECT_LT((a->velocity - b->velocity).dotProduct(c.velocity), 0.f) << "they must end flying apart";
        g.kill(true);
        galaxy = nullptr;
        universeState.galaxyTearingDown.store(false);
    }
}

// Whether a tick avoids collisions follows the object's parent through every move: ships made in deep space look
// for nothing there (the galaxy keeps no table), find an overlap at their first tick once moved into a system, and
// look for nothing again once moved back out, however they were made or moved.
TEST_F(CollisionAvoidance, AvoidanceFollowsTheParentThroughEveryMove)
{
    struct Case {
        const char* name;
        bool madeInDeepSpace; // else made without a parent
    };
    const Case cases[] = {{"made in deep space", true}, {"made without a parent", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        objGalaxy& g = makeGalaxy({{0, 0, 0}});
        solarSystem* system = g.getSystem(0);
        system->radius = 5000.f;
        const irr::core::vector3df far(9000, 0, 9000);
        CountingObject* a = addObject(c.madeInDeepSpace ? &g : nullptr, far, std::make_unique<DriftMover>());
        CountingObject* b = addObject(c.madeInDeepSpace ? &g : nullptr, far + irr::core::vector3df(2, 0, 0),
                                      std::make_unique<DriftMover>());
        a->radius = b->radius = 5.f;
        setGameTime(currentGameTime() + 0.05);
        a->tick(0.05f);
        EXPECT_EQ(a->getCollisionPartner(), nullptr) << "outside a system nothing is avoided";

        a->setParent(system);
        b->setParent(system);
        a->position.set(100, 0, 100);
        b->position.set(102, 0, 100);
        setGameTime(currentGameTime() + 0.05);
        a->tick(0.05f);
        EXPECT_EQ(a->getCollisionPartner(), b) << "found at the first tick in the system";

        // Out again, still overlapping and still partners: nothing pushes them apart in deep space (nor takes the
        // galaxy for a system with a table to search).
        a->setParent(&g);
        b->setParent(&g);
        a->position = far;
        b->position = far + irr::core::vector3df(2, 0, 0);
        a->velocity = b->velocity = {};
        setGameTime(currentGameTime() + 0.05);
        a->tick(0.05f);
        b->tick(0.05f);
        EXPECT_EQ(a->velocity, irr::core::vector3df()) << "pushed in deep space";
        EXPECT_EQ(b->velocity, irr::core::vector3df()) << "pushed in deep space";
        EXPECT_EQ(b->getCollisionPartner(), nullptr);
        a->queueDestroy(true);
        b->queueDestroy(true);
        setGameTime(currentGameTime() + 0.05);
        a->tick(0.05f);
        b->tick(0.05f);
        g.kill(true);
        galaxy = nullptr;
        universeState.galaxyTearingDown.store(false);
    }
}

// Most searches end on what the sample noted of the searching ship: nothing could come near it before the next
// sample. What does come near must still be found: a wide object (not filed by cell), or ships that were far apart
// at one sample and close at a later one, with or without a wide object standing by.
TEST_F(CollisionAvoidance, ShipsTheSampleShowedAloneStillFindWhatComesNear)
{
    struct Case {
        const char* name;
        float otherRadius;        // the object the ship meets, resting at the centre
        float shipSpeed;          // the ship starts 300 units out on x and flies at the centre
        bool wideBystander;       // a planet far from both, sampled with them
    };
    const Case cases[] = {
        {"a ship flying into a wide planet", 40.f, 10.f, false},
        {"a ship flying into a resting ship", 5.f, 10.f, false},
        {"a fast ship flying into a resting ship", 5.f, 60.f, false},
        {"a ship flying into a resting ship, a planet elsewhere", 5.f, 10.f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        objGalaxy& g = makeGalaxy({{0, 0, 0}});
        solarSystem* system = g.getSystem(0);
        system->radius = 5000.f;
        CountingObject* other = addShip(system, {0, 0, 0}, {});
        other->radius = c.otherRadius;
        CountingObject* ship = addShip(system, {300, 0, 0}, {-c.shipSpeed, 0, 0});
        if (c.wideBystander)
            addShip(system, {-1500, 0, 1500}, {})->radius = 40.f;
        int ticks = 0;
        while (!ship->getCollisionPartner() && ticks < 2000) {
            play(g, 1);
            ++ticks;
        }
        ASSERT_EQ(ship->getCollisionPartner(), other);
        // Overlap starts where the squared distance falls below the sum of the squared radii; the ship is found
        // within six ticks of that.
        const float overlapAt = 300.f - std::sqrt(c.otherRadius * c.otherRadius + 25.f);
        const int overlapTick = int(overlapAt / (c.shipSpeed * 0.05f));
        EXPECT_LE(ticks, overlapTick + 6);
        g.kill(true);
        galaxy = nullptr;
        universeState.galaxyTearingDown.store(false);
    }
}

// However old the system's sample is when two ships come to overlap, the first search after the move that brought
// them together finds it (or the one after, where rounding puts the distance on the edge): the sample predicts
// where each ship is, so a table that serves longer never delays a push. The starts step by a tick and a quarter of
// flight, so that the overlap falls at every age of the sample in turn. A very fast ship is soon beyond every cell
// the sample filed, and its searches may then end at once for as long as its flight keeps away from those cells and
// from the wide objects: one whose flight comes to them before the next sample still finds what it meets. A ship
// that crosses a cell or more per sample is marked alone over its flight among the filed cells too, unless what it
// meets lies in the buckets its searches read.
//
// The same holds where the whole scene drifts on fast together (the table's cells then move with it), and for a
// pair at rest while a crowd flies by fast together elsewhere in the system (the cells then stay fixed: moving
// with the crowd, they would fly past the pair). Where everything moves on, the two meet when both have made the
// same number of moves.
TEST_F(CollisionAvoidance, AnOverlapIsFoundAtItsFirstTickWhateverTheSamplesAge)
{
    struct Case {
        const char* name;
        float otherRadius; // the object the ship meets, resting at the centre
        float shipSpeed;
        float shipRadius;
        irr::core::vector3df carried = {}; // added to the velocity of both (the scene drifts on)
        irr::core::vector3df crowd = {};   // the velocity of a crowd flying by together, if any
    };
    const irr::core::vector3df fastDrift(1500.f, 0, -2000.f);
    const Case cases[] = {
        {"a ship meeting a resting ship", 5.f, 10.f, 5.f},
        {"a fast ship meeting a resting ship", 5.f, 60.f, 5.f},
        // (Faster, a ship this small would step over the other between two ticks.)
        {"a ship crossing cells meeting a resting ship", 5.f, 150.f, 5.f},
        {"a ship crossing several cells meeting a resting ship", 5.f, 250.f, 5.f},
        {"a ship meeting a wide planet", 40.f, 10.f, 5.f},
        {"a very fast ship meeting a wide planet", 40.f, 600.f, 5.f},
        {"a very fast wide ship meeting a resting ship", 5.f, 600.f, 20.f},
        {"drifting on together, a ship meeting another", 5.f, 10.f, 5.f, fastDrift},
        {"drifting on together, a ship crossing cells meeting another", 5.f, 150.f, 5.f, fastDrift},
        {"drifting on together, a ship meeting a wide planet", 40.f, 10.f, 5.f, fastDrift},
        {"a ship meeting a resting ship while a crowd flies by", 5.f, 10.f, 5.f, {}, fastDrift},
        {"a ship crossing cells meeting a resting ship while a crowd flies by", 5.f, 150.f, 5.f, {}, fastDrift},
    };
    constexpr float step = 0.05f;
    for (const Case& c : cases) {
        for (int phase = 0; phase < 12; ++phase) {
            SCOPED_TRACE(testing::Message() << c.name << ", start " << phase << " ticks out");
            objGalaxy& g = makeGalaxy({{0, 0, 0}});
            solarSystem* system = g.getSystem(0);
            const bool flying = c.carried.getLengthSQ() > 0 || c.crowd.getLengthSQ() > 0;
            system->radius = flying ? 1e7f : 5000.f; // fast flights stay in the system for the whole run
            CountingObject* other = addShip(system, {0, 0, 0}, c.carried);
            other->radius = c.otherRadius;
            const float start = 300.f + float(phase) * 1.25f * c.shipSpeed * step;
            CountingObject* ship = addShip(system, {start, 0, 0}, irr::core::vector3df(-c.shipSpeed, 0, 0) + c.carried);
            ship->radius = c.shipRadius;
            // Thirty ships a hundred units apart, passing well clear of the pair.
            if (c.crowd.getLengthSQ() > 0)
                for (int i = 0; i < 30; ++i)
                    addShip(system, {float(i % 6) * 100.f + 1000.f, 0, float(i / 6) * 100.f + 1000.f}, c.crowd);
            const float overlapAt = start - std::sqrt(c.otherRadius * c.otherRadius + c.shipRadius * c.shipRadius);
            const int overlapTick = int(std::ceil(overlapAt / (c.shipSpeed * step)));
            // Where the scene drifts on, the ship ticks first (the system would pick a random first child each
            // tick): a tick finds the two together only when both stand where the same number of moves took them.
            const bool carried = c.carried.getLengthSQ() > 0;
            int ticks = 0;
            while (!ship->getCollisionPartner() && ticks < 2000) {
                if (carried) {
                    setGameTime(currentGameTime() + step);
                    ship->tick(step);
                    other->tick(step);
                } else {
                    play(g, 1, step);
                }
                ++ticks;
            }
            EXPECT_EQ(ship->getCollisionPartner(), other);
            EXPECT_LE(ticks, overlapTick + 2);
            g.kill(true);
            galaxy = nullptr;
            universeState.galaxyTearingDown.store(false);
        }
    }
}

// A crowd large enough to fill buckets all over the table: every ship that overlaps another is found by its first
// search, wherever its bucket falls among the filled ones, and the ships that overlap nothing find nothing. The
// crowd rests, or flies on together fast enough that the sample marks ships alone over their flights (one cell or
// several per sample; the table's cells then move with them): a ship of a pair is never marked so. In flight, the
// first of a pair to search finds the other and then moves on a tick's flight, which the other's search then sees.
TEST_F(CollisionAvoidance, EveryOverlapInALargeCrowdIsFoundAtOnce)
{
    struct Case {
        const char* name;
        irr::core::vector3df velocity; // of every ship
    };
    const Case cases[] = {
        {"resting", {0, 0, 0}},
        {"crossing a cell or two per sample", {-60, 0, 90}},
        {"crossing several cells per sample", {500, 0, 300}},
        {"drifting on together very fast", {1e5f, 0, -4e4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool resting = c.velocity.getLengthSQ() == 0;
        objGalaxy& g = makeGalaxy({{0, 0, 0}});
        solarSystem* system = g.getSystem(0);
        system->radius = 50000.f;
        std::vector<std::pair<CountingObject*, CountingObject*>> pairs;
        std::vector<CountingObject*> loners;
        // A 30 x 30 lattice, 90 units apart: every tenth spot holds an overlapping pair (3 units apart), the others
        // a ship alone.
        for (int i = 0; i < 900; ++i) {
            const irr::core::vector3df at(float(i % 30) * 90.f - 1300.f, 0, float(i / 30) * 90.f - 1300.f);
            CountingObject* ship = addShip(system, at, c.velocity);
            if (i % 10 == 3)
                pairs.emplace_back(ship, addShip(system, at + irr::core::vector3df(2.f, 0, 2.f), c.velocity));
            else
                loners.push_back(ship);
        }
        play(g, 1);
        for (const auto& [a, b] : pairs) {
            if (resting) {
                EXPECT_EQ(a->getCollisionPartner(), b) << "at " << a->position.X << ", " << a->position.Z;
                EXPECT_EQ(b->getCollisionPartner(), a) << "at " << b->position.X << ", " << b->position.Z;
            } else {
                EXPECT_TRUE(a->getCollisionPartner() == b || b->getCollisionPartner() == a)
                    << "at " << a->position.X << ", " << a->position.Z;
            }
        }
        for (CountingObject* ship : loners)
            EXPECT_EQ(ship->getCollisionPartner(), nullptr);
        g.kill(true);
        galaxy = nullptr;
        universeState.galaxyTearingDown.store(false);
    }
}

// Where nothing moves the game clock (objects ticked on their own), the table still ages by the ticks' steps: a
// ship that came close after the sample is found within the sample period.
TEST_F(CollisionAvoidance, TheTableAgesByTheTicksStepsWhenTheClockStandsStill)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    solarSystem* system = g.getSystem(0);
    system->radius = 5000.f;
    CountingObject* resting = addShip(system, {0, 0, 0}, {});
    CountingObject* arriving = addShip(system, {40, 0, 0}, {-20, 0, 0});
    int ticks = 0;
    while (!resting->getCollisionPartner() && ticks < 200) {
        resting->tick(0.05f);
        arriving->tick(0.05f);
        ++ticks;
    }
    EXPECT_EQ(resting->getCollisionPartner(), arriving);
    // Overlap (squared distance below 50) starts after about 33 units, 1.65 s: found within six ticks of that.
    EXPECT_LE(ticks, 33 + 6);
}

// Most ticks do not report to the table (their quick test stands on an earlier report at the same clock), but the
// table must age as before whatever the clock does: by the steps of the ship that took the sample when the clock
// lags the ticks, and by the count of reports when the clock stands still and that ship has gone. A resting ship
// then still finds one that came close after the sample, within the sample period: one that avoids nothing itself
// (as an orbiting one), so that only the resting ship's searches can find it.
TEST_F(CollisionAvoidance, TheTableAgesByTheTicksWhenTheClockLagsThem)
{
    struct AvoidingNothing : DriftMover {
        bool avoidsCollisions() const override { return false; }
    };
    struct Case {
        const char* name;
        double clockStep; // per tick of 0.05 game seconds
        bool pacerLeaves; // the ship that took the sample moves to another system after its first tick
        float from;       // where the other ship starts, flying at the resting one at 20 units a second
    };
    // From 150 units out the resting ship is marked alone at the first samples: it searches only once a sample
    // that serves no longer shows it so.
    const Case cases[] = {
        {"the clock runs at a tenth of the ticks' pace", 0.005, false, 25.f},
        {"the clock stands still, the ship that took the sample leaves", 0.0, true, 150.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        objGalaxy& g = makeGalaxy({{0, 0, 0}, {4000, 0, 0}});
        solarSystem* system = g.getSystem(0);
        system->radius = 5000.f;
        CountingObject* pacer = addShip(system, {2000, 0, 0}, {});
        CountingObject* resting = addShip(system, {0, 0, 0}, {});
        CountingObject* arriving = addObject(system, {c.from, 0, 0}, std::make_unique<AvoidingNothing>());
        arriving->radius = 5.f;
        arriving->velocity = {-20, 0, 0};
        int ticks = 0;
        // The pacer takes the sample at the first tick, and ticks last after that (its report comes after the
        // others' quick tests at the same clock).
        while (!resting->getCollisionPartner() && ticks < 400) {
            setGameTime(currentGameTime() + c.clockStep);
            if (ticks == 0)
                pacer->tick(0.05f);
            if (ticks == 0 && c.pacerLeaves)
                pacer->setParent(g.getSystem(1));
            resting->tick(0.05f);
            arriving->tick(0.05f);
            if (ticks > 0 && pacer->getParent() == system)
                pacer->tick(0.05f);
            ++ticks;
        }
        EXPECT_EQ(resting->getCollisionPartner(), arriving);
        // Overlap (squared distance below 50) starts a unit a tick; found within a sample period of that.
        const int periodTicks = int(std::ceil(CollisionGrid::samplePeriod / 0.05f));
        EXPECT_LE(ticks, int(std::ceil(c.from - std::sqrt(50.f))) + periodTicks);
        g.kill(true);
        galaxy = nullptr;
        universeState.galaxyTearingDown.store(false);
    }
}

// The table keeps raw pointers: one to an object that has left the system since the sample must never be followed
// (under the address sanitizer a read of a freed object fails the test).
TEST_F(CollisionAvoidance, ObjectsThatLeftOrDiedSinceTheSampleAreNeverTouched)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}, {4000, 0, 0}});
    solarSystem* system = g.getSystem(0);
    system->radius = 5000.f;
    CountingObject* ship = addShip(system, {0, 0, 0}, {});
    CountingObject* dying = addShip(system, {20, 0, 0}, {});
    CountingObject* leaving = addShip(system, {-20, 0, 0}, {});
    ship->tick(0.01f); // the sample: all three are in it
    EXPECT_EQ(system->collisionGrid().sampledCount(), 3u);
    dying->kill(true); // the last reference goes: the object is freed
    leaving->setParent(g.getSystem(1));
    leaving->position = {0, 0, 0}; // overlaps the ship, but in another system now
    ship->position = {20, 0, 0};   // where the dead one stood
    ship->tick(0.01f);
    EXPECT_EQ(ship->getCollisionPartner(), nullptr);
}

} // namespace
} // namespace qvtest
