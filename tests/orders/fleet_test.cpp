// Fleets: keeping formation on the move, members dying, command passing down, orders copied to the members, and
// the fleet's save record.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/app_state.h"
#include "orders/internal/ai_records.h"
#include "orders/fleet_formation.h"
#include "orders/kinds/move_order.h"
#include "orders/internal/unit_ai.h"
#include "tests/orders/fleet_fixture.h"
#include "tests/support/test_thread.h"
#include "tests/universe/ticking_system.h"
#include "universe/docking.h"
#include "universe/galaxy_teardown.h"
#include "universe/object_flags.h"
#include "universe/mobile_mover.h"
#include "universe/solar_system.h"
#include "universe/universe_state.h"

namespace qvtest {
namespace {

using irr::core::vector3df;

// Where the member's slot is now: the commander's place plus the slot's offset for the fleet's facing.
vector3df slotOf(FleetAI& fleet, unsigned index)
{
    vector3df offset;
    EXPECT_TRUE(fleet.getFormationObject()->offsetOf(index, fleet.getFacing(), offset));
    return fleet.getCommander()->getPosition() + offset;
}

// A second system, far from the first: the members moved into it are ticked by another thread than the commander.
solarSystem* addOtherSystem(objGalaxy& galaxy)
{
    auto* other = new solarSystem();
    other->radius = 80;
    other->position = {5000, 0, 0};
    other->setParent(&galaxy);
    return other;
}

// One tick of the fleet by a thread of its own that ticks the commander's system.
void tickOnTheCommandersThread(FleetAI& fleet, solarSystem& system)
{
    TestThread([&] {
        initThreadData();
        {
            const TickingSystem ticking(system);
            fleet.tick(0.05f);
        }
        freeThreadData();
    }).join();
}

// What the universe asks an object's handler about fleets: who follows (the star pushes only ships that steer
// themselves), and what leaving the owner does (the leader disbands the fleet, a member just leaves it).
TEST_F(FleetTest, TheHandlersAnswerTheUniversesFleetQuestionsAndAnOwnerChangeLeavesTheFleet)
{
    generic_object* loner = ship({0, 0, 30}, us);
    EXPECT_FALSE(loner->getAI()->followsFleet(loner));
    EXPECT_FALSE(loner->getAI()->isFleetHandler());
    struct Case {
        const char* leaving;
        bool leaderLeaves;
    } cases[] = {{"a member", false}, {"the leader", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaving);
        generic_object* lead = ship({0, 0, 0}, us);
        const std::vector<generic_object*> wing = ships(2, us, {10, 0, 0});
        FleetAI* fleet = fleetOf(lead, wing);
        ASSERT_EQ(lead->getAI(), fleet);
        EXPECT_TRUE(lead->getAI()->isFleetHandler());
        EXPECT_FALSE(lead->getAI()->followsFleet(lead)) << "the leader steers itself";
        for (generic_object* member : wing) {
            EXPECT_FALSE(member->getAI()->isFleetHandler());
            EXPECT_TRUE(member->getAI()->followsFleet(member));
        }
        (c.leaderLeaves ? lead : wing[0])->setOwner(them);
        EXPECT_EQ(lead->getAI()->isFleetHandler(), !c.leaderLeaves);
        EXPECT_EQ(fleet->getMemberCount(), c.leaderLeaves ? 0u : 1u);
        EXPECT_EQ(wing[0]->getAI()->fleet, nullptr);
        EXPECT_FALSE(wing[0]->getAI()->followsFleet(wing[0]));
        EXPECT_EQ(wing[1]->getAI()->followsFleet(wing[1]), !c.leaderLeaves) << "the other member stays while led";
    }
}

TEST_F(FleetTest, TenShipsInEachFormationMoveToAPointAndKeepTheirPlaces)
{
    system->radius = 1000; // room for every slot: a member that left the system would not be ticked here
    for (int type : {FF_Wall, FF_Box, FF_Escort, FF_Wedge}) {
        SCOPED_TRACE(testing::Message() << "formation " << type);
        generic_object* lead = ship({-40, 0, -10}, us);
        const std::vector<generic_object*> wing = ships(10, us, {-50, 0, -25});
        FleetAI* fleet = fleetOf(lead, wing);
        fleet->setFormationType(type);
        const vector3df goal = system->getPosition() + vector3df(30, 0, 10);
        fleet->setOrder(std::make_unique<move_order>(goal, 1.f), true);
        for (generic_object* member : wing)
            EXPECT_EQ(aiOf(member).getOrderCount(), 0u) << "inside the system the members follow, with no copies";
        // Members check their places every 250 ms of real time: the ticks are paced so that checks happen.
        const auto paced = [&](const std::function<bool()>& done, int limit) {
            for (int i = 0; i < limit && !done(); ++i) {
                run(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return done();
        };
        const bool arrived = paced(
            [&] {
                return fleet->getOrderCount() == 0 &&
                    lead->getPosition().getDistanceFrom(goal) < 2 && lead->velocity.getLength() < 0.05f;
            },
            4000);
        ASSERT_TRUE(arrived) << "the commander reaches the point: " << fleet->getOrderCount() << " orders, at "
                             << lead->getPosition().X << "," << lead->getPosition().Z << " speed "
                             << lead->velocity.getLength();
        const auto allPlaced = [&] {
            for (unsigned i = 0; i < wing.size(); ++i) {
                if (wing[i]->getPosition().getDistanceFrom(slotOf(*fleet, i)) >= 1.5f)
                    return false;
            }
            return true;
        };
        paced(allPlaced, 3000); // the members settle into their slots
        const vector3df heading = (goal - (system->getPosition() + vector3df(-40, 0, -10))).normalize();
        EXPECT_LT(fleet->getFacing().getDistanceFrom(heading), 1e-3f) << "facing the way the fleet flew";
        for (unsigned i = 0; i < wing.size(); ++i)
            EXPECT_LT(wing[i]->getPosition().getDistanceFrom(slotOf(*fleet, i)), 1.5f) << "member " << i;
        fleet->disband();
        for (generic_object* body : wing)
            body->kill(true);
        lead->kill(true);
    }
}

// A member in another system is ticked by another thread, which changes its thrust, mass and size as it goes: the
// fleet's tick paces the commander by what the member published at its last tick, never by its live fields.
TEST_F(FleetTest, AMemberInAnotherSystemPacesTheCommanderByWhatItPublished)
{
    solarSystem* other = addOtherSystem(*galaxy);
    generic_object* lead = ship({0, 0, 0}, us, 10);
    generic_object* straggler = ship({0, 0, 5}, us, 2);
    FleetAI* fleet = fleetOf(lead, {straggler});
    straggler->setParent(other);
    straggler->publishMotion(); // its own thread's last tick: 2 over a mass of 1
    // Its thread is in the middle of the next tick: more thrust, not yet published.
    static_cast<MobileMover*>(straggler->getMover())->setThrust(6);

    tickOnTheCommandersThread(*fleet, *system);
    const auto* leadMover = static_cast<const MobileMover*>(lead->getMover());
    EXPECT_FLOAT_EQ(leadMover->getAccelerationLimit(), 0.9f * 2);

    // Ticked by the same thread, the member's own fields count.
    fleet->tick(0.05f);
    EXPECT_FLOAT_EQ(leadMover->getAccelerationLimit(), 0.9f * 6);
    fleet->disband();
    straggler->kill(true);
    lead->kill(true);
}

// The fleet's tick tells each member its place. A member that another thread ticks learns it through the handler it
// joined with: that thread may give the member another handler meanwhile (and drop the old one), whose fields the
// commander's thread must neither read nor write.
TEST_F(FleetTest, AMemberInAnotherSystemLearnsItsPlaceThroughTheHandlerItJoinedWith)
{
    solarSystem* other = addOtherSystem(*galaxy);
    generic_object* lead = ship({0, 0, 0}, us);
    const std::vector<generic_object*> wing = ships(3, us, {-20, 0, 0});
    FleetAI* fleet = fleetOf(lead, wing);
    generic_object* away = wing[2];
    away->setParent(other);
    ObjectAI* joined = away->getAI();
    joined->grab(); // the test's hold, to look at it afterwards
    joined->memberIndex = 7;
    // The member's own thread gives it another handler.
    auto* replacement = new UnitAI(away);
    replacement->memberIndex = 9;
    away->setObjectAI(replacement);

    tickOnTheCommandersThread(*fleet, *system);
    EXPECT_EQ(joined->memberIndex, 2u);
    EXPECT_EQ(replacement->memberIndex, 9u) << "the commander's thread wrote a handler another thread owns";
    EXPECT_EQ(aiOf(wing[1]).memberIndex, 1u) << "a member ticked here: its handler itself";

    fleet->disband();
    joined->drop();
    for (generic_object* member : wing)
        member->kill(true);
    lead->kill(true);
}

TEST_F(FleetTest, AMemberThatDiesLeavesTheFleetConsistent)
{
    generic_object* lead = ship({0, 0, 0}, us);
    const std::vector<generic_object*> wing = ships(3, us, {-20, 0, 0});
    FleetAI* fleet = fleetOf(lead, wing);
    ASSERT_EQ(fleet->getMemberCount(), 3u);
    EXPECT_FLOAT_EQ(fleet->getStrength(), 3.f);
    wing[1]->kill(true);
    run(1);
    EXPECT_EQ(fleet->getMemberCount(), 2u);
    EXPECT_FLOAT_EQ(fleet->getStrength(), 2.f);
    EXPECT_EQ(fleet->getMember(1), wing[2]);
    EXPECT_EQ(aiOf(wing[2]).memberIndex, 1u) << "the slots close up";

    // The commander dies: the first member leads, the fleet stays listed and findable by its ID.
    lead->kill(true);
    EXPECT_EQ(fleet->getCommander(), wing[0]);
    EXPECT_EQ(wing[0]->getAI(), fleet);
    EXPECT_EQ(fleet->getMemberCount(), 1u);
    EXPECT_TRUE(us->listsFleet(fleet));
    FleetAI* found = findFleetByID(fleet->ID);
    EXPECT_EQ(found, fleet);
    if (found)
        found->drop();
    run(1);

    // The last ship dies: the fleet is gone from the owner and the map.
    wing[2]->kill(true);
    wing[0]->kill(true);
    EXPECT_FALSE(us->listsFleet(fleet));
    EXPECT_EQ(findFleetByID(fleet->ID), nullptr);
}

// At a game's end the commander's kill disbands its fleet, and the disband drops the fleet's last hold: the
// kill must not reach the fleet after that (run under ASan, a touch of the freed fleet is a report).
TEST_F(FleetTest, AtAGamesEndTheCommandersKillFreesItsFleetAndTouchesItNoMore)
{
    generic_object* lead = ship({0, 0, 0}, us);
    const std::vector<generic_object*> wing = ships(2, us, {-20, 0, 0});
    FleetAI* fleet = us->createFleet(lead); // no hold of the test's: the fleet lives by the game's holds alone
    ASSERT_NE(fleet, nullptr);
    for (generic_object* member : wing)
        fleet->addMember(member);
    const int id = fleet->ID;

    universeState.galaxyTearingDown.store(true);
    lead->kill(true);
    EXPECT_EQ(findFleetByID(id), nullptr);
    EXPECT_EQ(us->getFleetCount(), 0u);
    for (generic_object* member : wing) {
        EXPECT_NE(dynamic_cast<UnitAI*>(member->getAI()), nullptr) << "the member has its own handler back";
        member->kill(true);
    }
    universeState.galaxyTearingDown.store(false);
}

// Command passes down the members one give-up at a time until nobody is left (the script's disband).
TEST_F(FleetTest, DisbandingGivesEveryShipItsOwnHandlerBack)
{
    generic_object* lead = ship({0, 0, 0}, us);
    const std::vector<generic_object*> wing = ships(3, us, {-20, 0, 0});
    FleetAI* fleet = fleetOf(lead, wing);
    const int id = fleet->ID;
    for (unsigned i = 0; i <= 3; ++i)
        fleet->giveUpCommand();
    EXPECT_EQ(us->getFleetCount(), 0u);
    EXPECT_EQ(findFleetByID(id), nullptr);
    for (generic_object* body : {lead, wing[0], wing[1], wing[2]}) {
        auto* unit = dynamic_cast<UnitAI*>(body->getAI());
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->fleet, nullptr);
        EXPECT_FALSE(body->getFlags() & objImportant);
    }
}

TEST_F(FleetTest, MembersJoinOnlyFromTheCommandersEmpireAndOnlyOnce)
{
    LogCapture log;
    generic_object* lead = ship({0, 0, 0}, us);
    generic_object* other = ship({9, 0, 0}, us);
    FleetAI* fleet = fleetOf(lead);
    FleetAI* second = fleetOf(other);
    generic_object* wing = ship({3, 0, 0}, us);
    fleet->addMember(ship({5, 0, 0}, them));
    fleet->addMember(lead);
    EXPECT_NE(log.text().find("Error: Fleet attempted to add itself as member"), std::string::npos);
    fleet->addMember(other);
    EXPECT_NE(log.text().find("Error: Fleet attempted to add another fleet as a member"), std::string::npos);
    second->addMember(wing);
    fleet->addMember(wing);
    EXPECT_EQ(fleet->getMemberCount(), 0u);
    EXPECT_EQ(second->getMemberCount(), 1u);
    second->removeMember(wing);
    fleet->addMember(wing);
    EXPECT_EQ(fleet->getMemberCount(), 1u) << "free again, it may join";
}

class RecordingOrder : public ScriptedOrder {
public:
    RecordingOrder(unsigned kind, vector3df point, generic_object* target = nullptr)
        : ScriptedOrder({orderWorking}, false, false, kind), at(point), object(target)
    {
    }
    std::unique_ptr<Order> clone() const override { return std::make_unique<RecordingOrder>(type, at, object); }
    vector3df getTargetPoint() const override { return at; }
    generic_object* getTargetObject() const override { return object; }
    vector3df at;
    generic_object* object;
};

struct CopyCase {
    const char* name;
    unsigned type;
    vector3df point; // relative to the system
    bool copied;
};

TEST_F(FleetTest, MembersInASystemGetCopiesByTheKindOfOrder)
{
    const CopyCase cases[] = {
        {"an attack stays with the commander", OrdT_Attack, {0, 0, 0}, false},
        {"a scuttle stays with the commander", OrdT_Scuttle, {0, 0, 0}, false},
        {"a move inside the system: the members follow in formation", OrdT_Move, {50, 0, 0}, false},
        {"a move out of a system without enemies: followed too", OrdT_Move, {1e6f, 0, 0}, false},
        {"any other kind is copied", OrdT_Dock, {0, 0, 0}, true},
    };
    generic_object* lead = ship({0, 0, 0}, us);
    generic_object* wing = ship({-10, 0, 0}, us);
    generic_object* bay = carrier({20, 0, 0}, us, 100);
    generic_object* docked = ship({20, 0, 0}, us);
    FleetAI* fleet = fleetOf(lead, {wing, docked});
    ASSERT_TRUE(dockObject(bay, docked));
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        fleet->setOrder(std::make_unique<RecordingOrder>(c.type, system->getPosition() + c.point), true);
        EXPECT_EQ(fleet->getOrderCount(), 1u);
        EXPECT_EQ(aiOf(wing).getOrderCount(), c.copied ? 1u : 0u);
        EXPECT_EQ(aiOf(docked).getOrderCount(), 0u) << "a docked member is outside any system";
        fleet->clearOrders(true);
        EXPECT_EQ(aiOf(wing).getOrderCount(), 0u) << "clearing reaches the members";
    }
}

// With enemies in the system the members are given the trip out, so that none stays behind.
TEST_F(FleetTest, LeavingASystemWithEnemiesCopiesTheMoveToTheMembers)
{
    appState.galaxyLive.store(true); // systems count who is present only in a running game
    generic_object* lead = ship({0, 0, 0}, us);
    generic_object* wing = ship({-10, 0, 0}, us);
    generic_object* raider = ship({40, 0, 0}, them);
    FleetAI* fleet = fleetOf(lead, {wing});
    us->setEnemy(them, true);
    run(1);
    ASSERT_TRUE(system->hasEnemiesOf(us));
    fleet->setOrder(std::make_unique<RecordingOrder>(OrdT_Move, system->getPosition() + vector3df(1e6f, 0, 0)), true);
    EXPECT_EQ(aiOf(wing).getOrderCount(), 1u);
    fleet->setOrder(std::make_unique<RecordingOrder>(OrdT_Goto, system->getPosition(), raider), true);
    EXPECT_EQ(aiOf(wing).getOrderCount(), 1u) << "a trip to an object of the system is not copied";
    fleet->clearOrders(true);
    us->setEnemy(them, false);
}

TEST_F(FleetTest, TheFleetRecordLoadsBackToTheSameBytes)
{
    for (int i = 0; i < 7; ++i)
        takeNextFleetID();
    generic_object* lead = ship({0, 0, 0}, us);
    const std::vector<generic_object*> wing = ships(2, us, {-20, 0, 0});
    FleetAI* fleet = fleetOf(lead, wing);
    ASSERT_EQ(fleet->ID, 7);
    fleet->setFormationType(FF_Escort);
    fleet->set_stayInFormation(false);
    fleet->setOrder(std::make_unique<move_order>(system->getPosition() + vector3df(300, 0, 0), 1.f), true);
    run(3);
    const std::string saved = saveBytes([&](SaveFileWriter& out) { fleet->save(out); });

    // The original goes; the counter sits below the saved ID.
    fleet->disband();
    clearFleetRegistry();
    for (int i = 0; i < 3; ++i)
        takeNextFleetID();
    loadBack([&](SaveFileReader& in) { loadObjectAI(in, lead); });
    auto* loaded = dynamic_cast<FleetAI*>(lead->getAI());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->ID, 7);
    EXPECT_EQ(takeNextFleetID(), 8) << "the counter rises past a loaded ID";
    EXPECT_EQ(loaded->getMemberCount(), 2u);
    EXPECT_EQ(loaded->getFormationType(), FF_Escort);
    EXPECT_EQ(loaded->getLastDestination(), fleet->getLastDestination());
    EXPECT_TRUE(us->listsFleet(loaded)) << "listed again under its saved name";
    EXPECT_EQ(saveBytes([&](SaveFileWriter& out) { loaded->save(out); }), saved);
    loaded->grab();
    made.push_back(loaded);
}

TEST_F(FleetTest, AFleetRecordWithoutAUnitRecordIsRefused)
{
    generic_object* lead = ship({0, 0, 0}, us);
    saveBytes([&](SaveFileWriter& out) {
        out.write(uint8_t(fleetHandlerKind));
        out.write(uint8_t(0));
        out.write(-1.f);
        out.write(uint8_t(fleetHandlerKind)); // a fleet inside a fleet
    });
    try {
        loadBack([&](SaveFileReader& in) { loadObjectAI(in, lead); });
        FAIL() << "loaded";
    } catch (const SaveFileError& error) {
        EXPECT_EQ(error.code, 5);
        EXPECT_STREQ(error.message, "Invalid prior AI for fleet");
    }
    EXPECT_NE(dynamic_cast<UnitAI*>(lead->getAI()), nullptr) << "the ship keeps its handler";
}

} // namespace
} // namespace qvtest
