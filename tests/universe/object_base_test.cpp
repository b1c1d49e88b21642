// The object base: reference counts, flags and queued destruction, the tree, neighbour links, docking, states.
#include <functional>
#include <thread>

#include "tests/support/test_thread.h"
#include "tests/universe/tree_checks.h"
#include "tests/universe/universe_fixture.h"
#include "universe/docking.h"
#include "universe/object_state.h"
#include "universe/solar_system.h"
#include "universe/universe_state.h"

using namespace qvtest;


namespace {

// The tests follow objects from creation through the tree, docking and ticks to their death.
// Killing an object makes it invalid and takes it out of the registry, but its memory lasts until
// the last reference is gone; a test that looks at a killed object therefore takes a reference
// first. CountingObject::alive shows whether anything leaked. The galaxy, the links and the
// teardown flag are shared state, so a test that replaces or kills one within its body also puts
// it back.
class ObjectBase : public UniverseTest {};

TEST_F(ObjectBase, NewObjectHoldsFourReferencesAndLinksToItself)
{
    // Must be read before the object is created, because creation uses up the number.
    const unsigned expectedUID = peekNextUID();
    auto* object = new CountingObject();
    EXPECT_EQ(object->getUID(), expectedUID);
    // Three of the four are the neighbour links, which point at the object itself until it has
    // siblings to exchange them with.
    EXPECT_EQ(object->getRefCount(), 4);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "neighbour " << i);
        EXPECT_EQ(object->getNeighbour(i), object);
    }
    EXPECT_EQ(findObjectByID(object->getUID()), object);
    EXPECT_TRUE(object->isValid());
    // Gives up the self-links too; if they stayed, the object would keep itself alive. The pointer
    // must not be used after this.
    object->kill(false);
    EXPECT_EQ(CountingObject::alive.load(), 0) << "kill dropped the last reference";
}

TEST_F(ObjectBase, AHolderKeepsAKilledObjectUntilItReleases)
{
    auto* object = new CountingObject();
    heldPointer holder(object);
    object->kill(true);
    EXPECT_FALSE(object->isValid());
    // The one reference left is the holder's, which is what makes these reads possible after the
    // kill.
    EXPECT_EQ(object->getRefCount(), 1);
    EXPECT_EQ(findObjectByID(object->getUID()), nullptr);
    // True is expected because the holder gives up the last reference, which frees the object.
    EXPECT_TRUE(holder.release());
    EXPECT_EQ(CountingObject::alive.load(), 0);
}

TEST_F(ObjectBase, ObjectsThatRallyToEachOtherAreFreedWhenBothDie)
{
    auto* a = new CountingObject();
    auto* b = new CountingObject();
    // The links form a circle. If a dead object held on to its rally point, each would keep the
    // other alive for good.
    a->setRally(b);
    b->setRally(a);
    a->kill(false);
    b->kill(false);
    EXPECT_EQ(CountingObject::alive.load(), 0);
}

TEST_F(ObjectBase, QueuedDestructionHappensAtTheNextTickWithItsSilence)
{
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "not silent");
        auto* object = new CountingObject();
        // The tick below kills the object, and without this reference the checks after it would
        // read freed memory.
        object->addRef();
        qvtest::TestThread script([&] { object->queueDestroy(silent); });
        // Joining first makes sure that the flag is set before the tick, and that two threads
        // never work on the object together.
        script.join();
        EXPECT_TRUE(object->isValid()) << "scripts only set the flag";
        object->tick(0.1f);
        EXPECT_FALSE(object->isValid());
        EXPECT_EQ(object->getFlag(objSilentDestroy), silent);
        // Gives back the extra reference, so that the count of living objects can reach zero.
        releaseObject(object);
    }
    EXPECT_EQ(CountingObject::alive.load(), 0);
}

TEST_F(ObjectBase, ReparentingSetsGlobalVisibilityFromRadiusSixty)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    // The limit itself counts as visible: 60 sets the flag and 59.9 does not.
    for (float r : {60.f, 59.9f}) {
        CountingObject* object = addObject(nullptr, {});
        // The radius comes before the move, because the flag is worked out while the parent is
        // being set.
        object->radius = r;
        object->setParent(&g);
        EXPECT_EQ(object->getFlag(objGlobalVisibility), r >= 60.f) << r;
        object->kill(true);
    }
}

TEST_F(ObjectBase, ReparentingKeepsTheAbsolutePosition)
{
    objGalaxy& g = makeGalaxy({{1000, 0, 0}});
    CountingObject* ship = addObject(&g, {1010, 5, 0});
    ship->setParent(g.getSystem(0));
    // Absolute x 1010 less the system's 1000 leaves 10 in the new frame.
    EXPECT_EQ(ship->position, irr::core::vector3df(10, 5, 0));
    EXPECT_EQ(ship->getPosition(), irr::core::vector3df(1010, 5, 0));
    EXPECT_EQ(g.getSystem(0)->getChildren().back(), ship);
}

// Most ticks of an object with a mover find nothing to do but move it: the work few objects have is tested for
// together. Whatever of it an object carries is still done, and the motion, clock and published copy follow in
// every case.
TEST_F(ObjectBase, TheTickDoesTheRareWorkAnObjectCarriesAndMovesItInEveryCase)
{
    // give loads the ship with one kind of work before the tick, and check looks for its result
    // afterwards. survives tells whether the motion can be checked, since a destroyed ship has
    // none.
    struct Case {
        const char* name;
        std::function<void(CountingObject& ship, objGalaxy& g)> give;
        std::function<void(CountingObject& ship)> check;
        bool survives;
    };
    // Shared by the two lambdas of the last case: one creates the child and the other counts its
    // ticks.
    CountingObject* child = nullptr;
    const Case cases[] = {
        {"nothing", [](CountingObject&, objGalaxy&) {}, [](CountingObject&) {}, true},
        {"a rally point that died",
         [](CountingObject& ship, objGalaxy& g) {
             CountingObject* point = new CountingObject();
             point->setParent(&g);
             ship.setRally(point);
             // The point dies while the ship is still linked to it, so only the ship's tick can
             // clear the link.
             point->kill(true);
         },
         [](CountingObject& ship) { EXPECT_EQ(ship.getRally(), nullptr) << "released at the tick"; }, true},
        {"a rally point alive",
         [](CountingObject& ship, objGalaxy& g) {
             CountingObject* point = new CountingObject();
             point->setParent(&g);
             ship.setRally(point);
         },
         [](CountingObject& ship) { EXPECT_NE(ship.getRally(), nullptr); }, true},
        {"queued destruction", [](CountingObject& ship, objGalaxy&) { ship.queueDestroy(true); },
         [](CountingObject& ship) { EXPECT_FALSE(ship.isValid()); }, false},
        {"a child",
         [&](CountingObject& ship, objGalaxy&) {
             child = new CountingObject();
             child->setParent(&ship);
         },
         [&](CountingObject&) { EXPECT_EQ(child->ticks.load(), 1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        objGalaxy& g = makeGalaxy({{0, 0, 0}});
        solarSystem* system = g.getSystem(0);
        CountingObject* ship = addObject(system, {10, 0, 0}, std::make_unique<DriftMover>());
        ship->velocity.set(20, 0, 0);
        // The queued destruction kills the ship within its tick; this reference keeps it readable
        // for the check.
        ship->addRef();
        c.give(*ship, g);
        // Set on the parent alone, so a ship that reads 7.5 afterwards can only have taken it from
        // there.
        system->time = 7.5;
        ship->tick(0.5f);
        c.check(*ship);
        if (c.survives) {
            // From x = 10, a speed of 20 over half a second leads to 20.
            EXPECT_EQ(ship->position, irr::core::vector3df(20, 0, 0)) << "moved";
            EXPECT_DOUBLE_EQ(ship->time, 7.5) << "on its parent's clock";
            EXPECT_EQ(ship->getShownMotion().getPosition(), ship->position) << "and published";
            EXPECT_DOUBLE_EQ(ship->getShownMotion().getTime(), 7.5);
        }
        releaseObject(ship);
        // Each case builds its own galaxy, so the old one goes, and the fixture's pointer and the
        // teardown flag are reset as they would be for a new test.
        g.kill(true);
        galaxy = nullptr;
        universeState.galaxyTearingDown.store(false);
    }
}

TEST_F(ObjectBase, AChildThatLeavesDuringItsTickDoesNotMakeTheNextSkip)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    CountingObject* carrier = addObject(&g, {3000, 0, 0});
    CountingObject* first = addObject(carrier, {});
    CountingObject* second = addObject(carrier, {});
    // The first child leaves the list while the carrier is still walking through it. The second
    // then moves into the freed place, and a walk that simply went on to the next index would miss
    // it. One tick each also rules out visiting a child twice.
    first->onTick = [&](CountingObject& self, float) {
        if (self.getParent() == carrier)
            self.setParent(&g);
    };
    carrier->tick(0.1f);
    EXPECT_EQ(first->ticks.load(), 1);
    EXPECT_EQ(second->ticks.load(), 1);
    carrier->kill(true); // the remaining child moves to the galaxy and dies with it
}

// Links are only exchanged, never made or dropped: however they are shuffled, each object must end with exactly
// the three link references it started with, or objects would leak or be freed while linked.
TEST_F(ObjectBase, NeighbourLinksKeepEveryObjectsReferencesThroughShufflesAndKills)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}, {2000, 0, 0}});
    std::vector<CountingObject*> ships;
    for (int i = 0; i < 40; ++i) {
        // Ships alternate between the two systems, 20 in each, on a grid with steps of 3 and seven
        // columns: ship 8 is at (3, 0, 3) in the first system.
        ships.push_back(addObject(g.getSystem(i % 2), {float(i % 7) * 3.f, 0, float(i / 7) * 3.f}));
        ships.back()->addRef(); // killed ships stay readable until the end
    }
    for (int round = 0; round < 50; ++round) {
        for (CountingObject* ship : ships)
            if (ship->isValid())
                ship->renewNeighbourLinks();
        // Ship and round numbers share their parity, so an even ship leaves the first system for
        // the second and an odd one goes the other way. Links are thus exchanged while siblings
        // come and go.
        CountingObject* mover = ships[size_t(round) % ships.size()];
        if (mover->isValid())
            mover->setParent(g.getSystem(size_t(round) % 2 == 0 ? 1 : 0));
        // Rounds 9, 19, 29, 39 and 49 pick ships 27, 17, 7, 37 and 27 again. The last call reaches
        // a ship that is already dead, which only its extra reference keeps readable.
        if (round % 10 == 9)
            ships[size_t(round * 3) % ships.size()]->kill(false);
    }
    // Every link reference is held somewhere: count them over all siblings.
    for (unsigned s = 0; s < 2; ++s) {
        for (generic_object* object : g.getSystem(s)->getChildren()) {
            // Counts how often the object fills a link of any sibling, itself included; three
            // slots per object must add up to three references per object.
            int held = 0;
            for (generic_object* other : g.getSystem(s)->getChildren())
                for (int i = 0; i < 3; ++i)
                    held += other->getNeighbour(i) == object;
            EXPECT_EQ(held, 3) << "object " << object->getUID();
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(object->getNeighbour(i)->getParent(), object->getParent()) << "links stay among siblings";
        }
    }
    // The ships still carry the references taken at the start, which are given back once the
    // galaxy is gone.
    killGalaxyThenRelease(galaxy, ships);
}

TEST_F(ObjectBase, DockingNeedsMoreFreeBaySpaceThanTheRadiusSquared)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    CountingObject* carrier = addObject(g.getSystem(0), {});
    CountingObject* ship = addObject(g.getSystem(0), {5, 0, 0}, std::make_unique<DriftMover>());
    ship->radius = 2;
    // The radius of 2 needs more than 4. The comparison is strict, so exactly 4 is refused and 4.5
    // is enough.
    carrier->bayCapacity = 4; // free space equals the radius squared exactly
    EXPECT_FALSE(dockObject(carrier, ship));
    carrier->bayCapacity = 4.5f;
    ASSERT_TRUE(dockObject(carrier, ship));
    // A docked ship is outside the tree: it has a container instead of a parent, and undocking has
    // to restore both the parent and the mover.
    EXPECT_EQ(ship->getParent(), nullptr);
    EXPECT_EQ(ship->getContainer(), carrier);
    EXPECT_EQ(ship->getMover(), nullptr) << "the carrier keeps the mover";
    EXPECT_NE(getDockedObjectMover(carrier, ship), nullptr);
    EXPECT_DOUBLE_EQ(carrier->getTotalMass(), 2.0);
    EXPECT_EQ(undockObject(carrier, ship), 0u);
    EXPECT_NE(ship->getMover(), nullptr);
    EXPECT_EQ(ship->getParent(), g.getSystem(0));
    // Space and mass must return to exactly zero; a remainder would add up over repeated dockings.
    EXPECT_EQ(carrier->bayUsed, 0.f);
    EXPECT_EQ(carrier->dockedMass, 0.0);
}

TEST_F(ObjectBase, AnUndockedImmobileShipStaysWithinTheRadiusSumPlusThirty)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    CountingObject* carrier = addObject(g.getSystem(0), {10, 0, 10});
    carrier->radius = 40;
    carrier->bayCapacity = 1000;
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(testing::Message() << "ship " << i);
        // The mover is created as immobile, so the ship cannot fly clear by itself and depends on
        // where undocking puts it.
        CountingObject* ship = addObject(g.getSystem(0), {}, std::make_unique<DriftMover>(false));
        ship->radius = 3;
        ASSERT_TRUE(dockObject(carrier, ship));
        // Index 0 is this ship, as the bay was empty before it docked.
        undockObjectAt(carrier, 0);
        const float distance = (ship->position - carrier->position).getLength();
        // With radii 40 and 3 the distance may lie between 60 + 3 - 30 = 33 and 40 + 3 + 30 = 73;
        // the small extra absorbs float rounding.
        EXPECT_LE(distance, 40.f + 3.f + 30.f + 1e-3f);
        EXPECT_GE(distance, 40.f * 1.5f + 3.f - 30.f);
        ship->kill(true);
    }
}

TEST_F(ObjectBase, DockedObjectsDieWithTheirCarrier)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    CountingObject* carrier = addObject(g.getSystem(0), {});
    carrier->bayCapacity = 100;
    CountingObject* ship = addObject(g.getSystem(0), {}, std::make_unique<DriftMover>());
    // The ship is killed along with the carrier, and this reference lets the test still ask
    // whether it is valid.
    heldPointer watch(ship);
    ASSERT_TRUE(dockObject(carrier, ship));
    carrier->kill(false);
    EXPECT_FALSE(ship->isValid());
    // The held ship is still in memory but no longer registered, so holding an object does not
    // keep it in the registry.
    EXPECT_EQ(registeredObjectCount(), 2u) << "only the galaxy and its system remain";
}

// The first five numbers are the state and the hold before the call, and the want fields are what
// must be there afterwards.
struct StateCase {
    const char* what;
    float val, max, inCargo, capacity, used;
    bool add;
    float amount;
    float wantVal, wantInCargo, wantUsed;
};

class CargoResources : public EmpireLink {
public:
    // Accepts everything as cargo, so that the room in the hold is the only limit in the cases.
    bool canBeCargo(const cargoData*) const override { return true; }
};

TEST_F(ObjectBase, StatesAddAndConsumeThroughCargo)
{
    CargoResources cargo;
    empireLink.install(&cargo);
    // Adding 10 to 95 of 100 leaves 5 over. With 7 of 10 used only 3 fit and 2 are lost; with 10
    // of 30 used all 5 fit. Consuming goes the other way, cargo first: 7 takes the 5 in cargo and
    // then 2 from the value, 80 to 78.
    const StateCase cases[] = {
        {"add overflows into scarce cargo", 95, 100, 0, 10, 7, true, 10, 100, 3, 10},
        {"add overflows into ample cargo", 95, 100, 0, 30, 10, true, 10, 100, 5, 15},
        {"add within room", 50, 100, 0, 10, 0, true, 10, 60, 0, 0},
        {"consume from cargo", 80, 100, 5, 10, 5, false, 4, 80, 1, 1},
        {"consume all of cargo", 80, 100, 5, 10, 5, false, 5, 80, 0, 0},
        {"consume past cargo", 80, 100, 5, 10, 5, false, 7, 78, 0, 0},
    };
    auto* object = new CountingObject();
    for (const StateCase& c : cases) {
        State state{c.val, c.max, 0, c.inCargo, nullptr};
        object->cargoCapacity = c.capacity;
        object->cargoUsed = c.used;
        if (c.add)
            state.add(c.amount, *object);
        else
            state.consume(c.amount, *object);
        EXPECT_FLOAT_EQ(state.val, c.wantVal) << c.what;
        EXPECT_FLOAT_EQ(state.inCargo, c.wantInCargo) << c.what;
        EXPECT_FLOAT_EQ(object->cargoUsed, c.wantUsed) << c.what;
    }
    // The link points to a local object, so it has to be removed before the test returns.
    empireLink.install(nullptr);
    object->kill(true);
}

TEST_F(ObjectBase, StatesAreCreatedZeroedInNameOrderAndCounted)
{
    auto* object = new CountingObject();
    EXPECT_EQ(object->findState(L"Fuel"), nullptr);
    State& fuel = object->getOrCreateState(L"Fuel");
    // Read at once, before another state is sorted in ahead of this one.
    EXPECT_EQ(fuel.val + fuel.max + fuel.required + fuel.inCargo, 0.f);
    object->getOrCreateState(L"Damage");
    object->getOrCreateState(L"Fuel");
    // Two, although there were three calls: finding the existing Fuel again does not count as a
    // change.
    EXPECT_EQ(object->getStateChangeCounter(), 2);
    EXPECT_EQ(object->getStates()[0].name, L"Damage");
    for (int i = 0; i < 300; ++i)
        object->getOrCreateState(L"S" + std::to_wstring(i));
    // 2 and 300 new states make 302, and 302 - 255 = 47. The counter never shows 255.
    EXPECT_EQ(object->getStateChangeCounter(), (302) % 255) << "wraps from 254 to 0";
    object->kill(true);
}

TEST_F(ObjectBase, StatsEntriesStartAtZeroAndStayPut)
{
    StatsTable table;
    // The addresses serve as keys only and are never followed. The second is the lower one, so
    // sorting by address puts it before the entry that is already there.
    auto* a = reinterpret_cast<empire*>(0x10);
    auto* b = reinterpret_cast<empire*>(0x8);
    // Kept as a reference across the next insertion, because the test is about whether entries
    // stay where they are.
    Stats& first = getSystemStats(table, a);
    EXPECT_EQ(first.presenceCount + first.planetCount, 0);
    EXPECT_EQ(first.militaryStrength + first.civilStrength, 0.f);
    addPresence(table, b, +1);
    EXPECT_EQ(&getSystemStats(table, a), &first) << "a second lookup finds the same entry after a sort";
    EXPECT_EQ(getSystemStats(table, b).presenceCount, 1);
    EXPECT_FLOAT_EQ(getSystemStats(table, b).value(L"prs"), 1.f);
    // Five lookups or changes with two keys must leave just two entries.
    EXPECT_EQ(table.size(), 2u);
}

} // namespace
