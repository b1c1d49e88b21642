// Scripts giving, listing and clearing orders through OrderList, which holds its object's system lock while
// prepared, its fleet methods, and fleets formed with FleetFormer on a host and asked for by a client.
#include <angelscript.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "empire/empire.h"
#include "foundation/bit_stream.h"
#include "foundation/system_lock.h"
#include "foundation/wire_encodings.h"
#include "orders/fleet_ai.h"
#include "orders/fleet_registry.h"
#include "orders/form_new_fleet.h"
#include "orders/object_ai.h"
#include "orders/order_list.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/script_universe/universe_scripts_fixture.h"
#include "tests/support/command_loopback.h"
#include "tests/support/test_thread.h"
#include "universe/deep_space.h"
#include "universe/galaxy.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/mobile_mover.h"

using namespace AngelScript;

namespace qvtest {
namespace {

// Drives order lists and fleet formers from scripts and checks what they leave on the ships, the
// empires' fleet lists and the system's lock. Most script bodies return 1 when all their
// conditions hold, and misuse is checked through the exception text. Two globals carry the
// fixture's system and an extra ship to plain functions registered with the script engines,
// because such functions have no fixture to reach into. Set-up must fill them before a script
// calls those functions. Fleets outlive the script that made them, so tests may build on earlier
// bodies, and tear-down disbands what is left.
solarSystem* lockedSystem = nullptr;
// The fixture's own snippets name just one ship of this empire, and fleets need a second; scripts
// get it through second().
generic_object* secondShip = nullptr;

// Whether another thread finds the system's lock taken.
bool lockedElsewhere()
{
    // The probe needs a thread of its own because the lock counts repeated holds by one thread:
    // tried from the script's thread, it would succeed even while a list holds it.
    bool got = false;
    qvtest::TestThread([&got] {
        got = tryLockSystem(lockedSystem);
        // A lock won by the probe is given back at once, so asking leaves the system as it was.
        if (got)
            unlockSystem(lockedSystem);
    }).join();
    return !got;
}

generic_object* second()
{
    // A script releases the handle it is given, so the returned pointer must carry a reference of
    // its own. Without it, each call would take one from the ship's count.
    secondShip->addRef();
    return secondShip;
}

// Adds a second ship in the home system and two script functions, one giving that ship and one
// probing the lock.
class OrderScripts : public UniverseScripts {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the system, the empires and the engines used below
        // are its work.
        UniverseScripts::SetUp();
        clearFleetRegistry();
        lockedSystem = home;
        auto* made = new objHulled(std::make_unique<MobileMover>(), one, nullptr);
        made->setParent(home);
        made->position = {30, 0, 0};
        secondShip = made;
        // Both engines get the functions, because cases run as server and as client scripts, and a
        // body that names an unregistered function would not compile.
        for (asIScriptEngine* engine : {scriptState.serverEngine, scriptState.clientEngine}) {
            engine->RegisterGlobalFunction("bool lockedElsewhere()", asFUNCTION(lockedElsewhere), asCALL_CDECL);
            engine->RegisterGlobalFunction("Object@ second()", asFUNCTION(second), asCALL_CDECL);
        }
    }
    // The inner loop takes fleet 0 until none is left, which relies on disband removing the fleet
    // from its empire's list. The base tear-down must come last.
    void TearDown() override
    {
        // Fleets hold their ships: they go before the fixture counts the objects left.
        for (empire* e : {one, two})
            while (e->getFleetCount())
                e->getFleet(0)->disband();
        clearFleetRegistry();
        UniverseScripts::TearDown();
    }

    // A body answers 1 for success, so a case needs no expected number beside it.
    void expectAll(const std::vector<std::pair<const char*, const char*>>& cases, bool server)
    {
        for (const auto& [name, body] : cases) {
            SCOPED_TRACE(name);
            EXPECT_EQ(run(server, body), 1) << body;
        }
    }
    std::string exceptionOf(const std::string& body, bool server = true)
    {
        std::string exception;
        run(server, body, &exception);
        return exception;
    }
    // A commander's AI is itself the fleet, so a fleet is reached through its leading ship.
    static FleetAI* fleetOf(generic_object* object) { return asFleet(object->getAI()); }
    bool homeIsFree() { return !lockedElsewhere(); }
};

TEST_F(OrderScripts, OrdersAreGivenListedAndCleared)
{
    EXPECT_EQ(log(), "") << "the engines accept every declaration";
    // Order kinds and positions are checked together with the count, so a dropped or misplaced
    // order shows. Clearing index 1 of goto, goto, guard leaves goto, guard, and clearing index 9
    // does nothing. In the row on orders named by text, the unknown name and the Work order
    // without arguments add nothing, so only Deposit and AutoDock remain. Its descriptor is freed
    // before the list is read, so the order must stand without it.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"appended orders queue behind",
         "OrderList l; if (!l.prepare(ship)) return 0;"
         "l.giveGotoOrder(planet, false); l.giveAttackOrder(foreign, true); l.giveDockOrder(planet, true);"
         "return l.getOrderCount() == 3 && l.getOrder(0).getType() == OrdT_Goto && l.getOrder(1).getType() == "
         "OrdT_Attack && l.getOrder(2).getType() == OrdT_Dock && l.hasOrder(OrdT_Attack) && !l.hasOrder(OrdT_Guard)"
         " && l.getOrder(0).getName().length() > 0 ? 1 : 0;"},
        {"a replacing order drops the ordinary ones",
         "OrderList l; l.prepare(ship); l.giveGotoOrder(planet, false, 5); l.giveAttackOrder(foreign, true, false, false);"
         "return l.getOrderCount() == 1 && l.getOrder(0).getType() == OrdT_Attack ? 1 : 0;"},
        {"automation stays behind a replacing order",
         "OrderList l; l.prepare(ship); l.giveOrder(\"AutoUnDock\", true); l.giveMoveOrder(vector(5, 0, 0), false);"
         "return l.getOrderCount() == 2 && l.getOrder(0).getType() == OrdT_Move && !l.getOrder(0).isAutomation()"
         " && l.getOrder(1).isAutomation() ? 1 : 0;"},
        {"clearing ordinary orders keeps automation, clearing all does not",
         "OrderList l; l.prepare(ship); l.giveOrder(\"AutoUnDock\", true); l.giveGuardOrder(planet, false);"
         "l.clearOrders(false); uint kept = l.getOrderCount(); l.clearOrders(true);"
         "return kept == 1 && l.getOrderCount() == 0 ? 1 : 0;"},
        {"clearing one order by index",
         "OrderList l; l.prepare(ship); l.giveGotoOrder(planet, true); l.giveGotoOrder(sys, true);"
         "l.giveGuardOrder(planet, true); l.clearOrder(1); l.clearOrder(9);"
         "return l.getOrderCount() == 2 && l.getOrder(1).getType() == OrdT_Guard ? 1 : 0;"},
        {"orders named by text, with arguments and by descriptor",
         "OrderList l; l.prepare(ship); l.giveOrder(\"Deposit\", \"Metals\", null, true);"
         "l.giveOrder(\"NoSuchOrder\", true); l.giveOrder(\"Work\", null, null, true);"
         "OrderDescriptor@ d = createOrderDescriptor(\"AutoDock:true\"); l.giveOrder(d, true); freeOrderDescriptor(d);"
         "return l.getOrderCount() == 2 && l.getOrder(0).getType() == OrdT_Deposit"
         " && l.getOrder(1).getType() == OrdT_AutoDock ? 1 : 0;"},
        {"cargo and tool orders",
         "OrderList l; l.prepare(ship); l.giveTransferOrder(planet, \"Metals\", TM_Amount, 5, true);"
         "l.giveSupplyResourceOrder(planet, true, true); l.giveSupplyResourceOrder(planet, \"Food\", false, true);"
         "l.giveUseToolOrder(\"Miner\", planet, false, true, true);"
         "return l.getOrderCount() == 4 && l.getOrder(0).getType() == OrdT_Transfer"
         " && l.getOrder(3).getType() == OrdT_Use_Tool ? 1 : 0;"},
        {"yard orders",
         "OrderList l; l.prepare(ship); l.giveRetrofitOrder(planet, true); l.giveScuttleOrder(planet, true);"
         "return l.getOrderCount() == 2 && l.getOrder(0).getType() == OrdT_Retrofit"
         " && l.getOrder(1).getType() == OrdT_Scuttle ? 1 : 0;"},
    };
    // This loop stands in for expectAll because the orders stay on the ship after a script ends
    // and would spoil the counts of the next case.
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        ship->getAI()->clearOrders(true); // each case starts from an empty queue
        EXPECT_EQ(run(true, body), 1) << body;
    }
}

// The distance a goto order keeps, read from its network record (kind, target, distance).
TEST_F(OrderScripts, GotoRangeFollowsTheTarget)
{
    // With these radii the default distances differ clearly: a system is approached to nine tenths
    // of its radius, 900 of 1000, and a planet to its full radius of 7. An explicit 5 is used as
    // given, while -1 acts like leaving the distance out.
    home->radius = 1000;
    planet->radius = 7;
    const struct {
        const char* call;
        float distance;
    } cases[] = {
        {"l.giveGotoOrder(sys, true);", 900},
        {"l.giveGotoOrder(sys, true, -1);", 900},
        {"l.giveGotoOrder(planet, true);", 7},
        {"l.giveGotoOrder(planet, true, 5);", 5},
    };
    for (const auto& c : cases) {
        ship->getAI()->clearOrders(true);
        ASSERT_EQ(run(true, std::string("OrderList l; l.prepare(ship); ") + c.call + " return 1;"), 1);
        ASSERT_EQ(ship->getAI()->getOrderCount(), 1u) << c.call;
        BitStream record;
        ship->getAI()->getOrder(0)->write(record);
        uint8_t kind = 0;
        // The starting value matches no case, so a distance that was never filled in cannot pass
        // for a right one.
        float distance = -2;
        ASSERT_TRUE(record.Read(kind));
        // The target is not compared, but it has to be read to bring the stream to the distance
        // behind it.
        readCompactUint(record);
        ASSERT_TRUE(record.Read(distance));
        EXPECT_EQ(kind, OrdT_Goto);
        EXPECT_FLOAT_EQ(distance, c.distance) << c.call;
    }
}

TEST_F(OrderScripts, MisuseRaisesItsException)
{
    // Most cases need a prepared list, so that the exception comes from the bad argument and not
    // from the missing object.
    const std::string prepared = "OrderList l; l.prepare(ship);";
    // Reading an order from an unprepared list has its own wording, without the word "valid". A
    // null target is checked before the list's state: an unprepared list given a null goto target
    // reports the target. The index equal to the count is the first one out of range, whatever the
    // queue holds.
    const struct {
        std::string body;
        const char* exception;
    } cases[] = {
        {"OrderList l; l.getOrderCount(); return 0;", "OrderList needs to be prepare()d with a valid object first"},
        {"OrderList l; l.giveMoveOrder(vector(), true); return 0;",
         "OrderList needs to be prepare()d with a valid object first"},
        {"OrderList l; l.prepare(null); l.makeFleet(); return 0;",
         "OrderList needs to be prepare()d with a valid object first"},
        {"OrderList l; l.getOrder(0); return 0;", "OrderList needs to be prepare()d with an object first"},
        {prepared + "l.getOrder(l.getOrderCount()); return 0;", "Out-of-bounds index when accessing order list"},
        {prepared + "l.giveGotoOrder(null, true); return 0;", "Null Object@ when giving goto order"},
        {prepared + "l.giveTransferOrder(null, \"Fuel\", 0, 1, true); return 0;",
         "Null Object@ when giving transfer order"},
        {prepared + "l.giveGuardOrder(null, true); return 0;", "Null Object@ when giving guard order"},
        {prepared + "l.giveSupplyResourceOrder(null, true, true); return 0;",
         "Null Object@ when giving supply resource order"},
        {prepared + "l.giveDockOrder(null, true); return 0;", "Null Object@ when giving dock order"},
        {prepared + "l.giveRetrofitOrder(null, true); return 0;", "Null Object@ when giving retrofit order"},
        {prepared + "l.giveScuttleOrder(null, true); return 0;", "Null Object@ when giving scuttle order"},
        {prepared + "l.giveAttackOrder(null, true); return 0;", "Null Object@ when giving attack order"},
        {prepared + "l.giveUseToolOrder(\"Miner\", null, false, false, true); return 0;",
         "Null Object@ when giving use tool order"},
        {"OrderList l; l.giveGotoOrder(null, true); return 0;", "Null Object@ when giving goto order"},
        {prepared + "l.joinFleet(null); return 0;", "Null Object@ when adding to a fleet"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exceptionOf(c.body), c.exception) << c.body;
}

TEST_F(OrderScripts, APreparedListHoldsTheSystemLockUntilItEnds)
{
    // The probe asks only about the home system. Preparing the foreign ship therefore frees it,
    // though the list then holds another lock. Preparing the system itself fails, and that failure
    // must also let go of the ship prepared before. In the last case the inner braces end the
    // list's life before the final probe.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"held while prepared, given back by prepare(null)",
         "OrderList l; bool before = lockedElsewhere(); l.prepare(ship); bool during = lockedElsewhere();"
         "l.prepare(null); return !before && during && !lockedElsewhere() ? 1 : 0;"},
        {"moving to an object of another system lets go of the first",
         "OrderList l; l.prepare(ship); l.prepare(foreign); return !lockedElsewhere() ? 1 : 0;"},
        {"a failed prepare unprepares",
         "OrderList l; l.prepare(ship); bool failed = !l.prepare(sys); return failed && !lockedElsewhere()"
         " ? 1 : 0;"},
        {"held until the end of the scope",
         "{ OrderList l; l.prepare(planet); if (!lockedElsewhere()) return 0; } return lockedElsewhere() ? 0 : 1;"},
    };
    expectAll(cases, true);
    // The bad array index stops the script while the list is still prepared, so the lock can only
    // come back through the engine's clean-up of the script's local objects.
    EXPECT_EQ(exceptionOf("OrderList l; l.prepare(ship); array<int> a; a[3] = 1; return 0;"), "Out of range");
    EXPECT_TRUE(homeIsFree()) << "an aborted script's list gives the lock back";
}

TEST_F(OrderScripts, PreparingTheSameObjectAgainKeepsOneHold)
{
    OrderList list;
    // prepare takes over one reference, as it does with a handle passed by a script, so a C++
    // caller adds one before each call.
    ship->addRef();
    ASSERT_TRUE(list.prepare(ship));
    ship->addRef();
    EXPECT_TRUE(list.prepare(ship));
    EXPECT_EQ(list.heldLock(), static_cast<SystemLockable*>(home));
    Mutex& systemLock = static_cast<SystemLockable*>(home)->lock;
    // releaseAll lets go completely and tells how many holds there were. The same number is taken
    // again at once, so that unprepare still finds the hold it has to give back.
    const int holds = systemLock.releaseAll();
    systemLock.relock(holds);
    // Two holds would mean that the second prepare locked again without letting go first, and the
    // single unprepare below would then leave the system locked.
    EXPECT_EQ(holds, 1);
    list.unprepare();
    EXPECT_TRUE(homeIsFree());
}

// Docked or in deep space, an object is ticked under another lock than its parent's: the list holds that one.
TEST_F(OrderScripts, ADeepSpaceObjectsListHoldsItsCellsLock)
{
    // With the galaxy as parent the ship lies in no system, and its position decides which deep
    // space cell it belongs to.
    secondShip->setParent(galaxy);
    secondShip->position = {2000, 0, 0};
    ASSERT_NE(secondShip->getDeepSpaceCell(), nullptr);
    OrderList list;
    ASSERT_TRUE(list.prepare(second()));
    // The lock must be the cell's own and not the galaxy's, although the galaxy is the parent.
    EXPECT_EQ(list.heldLock(), static_cast<SystemLockable*>(secondShip->getDeepSpaceCell()));
    list.unprepare();
    EXPECT_EQ(list.heldLock(), nullptr);
}

TEST_F(OrderScripts, ClientScriptsPrepareOnlyTheirOwnObjects)
{
    // The refused ship is tried first, which also shows that a failed prepare does not keep the
    // same list from taking an object of the player's own.
    EXPECT_EQ(run(false, "OrderList l; return !l.prepare(foreign) && l.prepare(ship) && l.getOrderCount() == 0"
                         " ? 1 : 0;"),
              1);
    // After a refusal the list counts as unprepared, so the next call on it raises the usual
    // exception.
    EXPECT_EQ(exceptionOf("OrderList l; l.prepare(foreign); l.getOrderCount(); return 0;", false),
              "OrderList needs to be prepare()d with a valid object first");
}

TEST_F(OrderScripts, FleetsAreMadeJoinedLeftAndDisbanded)
{
    // The cases follow one another on the same fleets. The first leaves the ship commanding, even
    // though makeFleet is called twice. The second adds a member: the commander's list then counts
    // 2, itself included, while the member's own list reports size 0 and a null name. The third
    // has that member found its own fleet, which brings the ship's back to 1. The last starts from
    // there, so it must first disband before the ship can be joined.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"a new fleet",
         "OrderList l; l.prepare(ship); l.makeFleet(); l.makeFleet();"
         "return l.isFleetCommander() && l.isInFleet() && l.getFleetSize() == 1 && l.getFleetName().length() > 0"
         " ? 1 : 0;"},
        {"a member joins; its list sees no fleet of its own",
         "OrderList lead; lead.prepare(ship); OrderList m; m.prepare(second());"
         "bool joined = m.joinFleet(ship); bool again = m.joinFleet(planet);"
         "return joined && !again && m.isInFleet() && !m.isFleetCommander() && m.getFleetSize() == 0"
         " && m.getFleetName() is null && lead.getFleetSize() == 2 ? 1 : 0;"},
        {"a member that makes a fleet leaves the old one first",
         "OrderList lead; lead.prepare(ship); OrderList m; m.prepare(second()); m.makeFleet();"
         "return m.isFleetCommander() && lead.getFleetSize() == 1 ? 1 : 0;"},
        {"a commander cannot join; alone in its fleet it disbands it, then joins and leaves another",
         "OrderList m; m.prepare(second()); bool refused = !m.joinFleet(ship); m.disbandFleet();"
         "bool joined = m.joinFleet(ship); m.leaveFleet(); return refused && joined && !m.isInFleet() ? 1 : 0;"},
    };
    expectAll(cases, true);
    // The second ship disbanded its own fleet and left the other, so one fleet remains.
    EXPECT_EQ(one->getFleetCount(), 1u) << "the ship's fleet is left";
}

TEST_F(OrderScripts, CommandPassesOnAndTheFleetDissolves)
{
    // Giving up command also takes the ship out of the fleet. The only member inherits it, and the
    // size drops from 2 to 1.
    EXPECT_EQ(run(true, "OrderList lead; lead.prepare(ship); lead.makeFleet(); OrderList m; m.prepare(second());"
                        "m.joinFleet(ship); lead.forfeitFleetCommand();"
                        "return !lead.isFleetCommander() && !lead.isInFleet() && m.isFleetCommander()"
                        " && m.getFleetSize() == 1 ? 1 : 0;"),
              1);
    // The command has moved on the C++ side too: the fleet is now found through the second ship's
    // AI.
    ASSERT_NE(fleetOf(secondShip), nullptr);
    // The new commander ends the fleet it inherited, and the former one must not be drawn back in.
    EXPECT_EQ(run(true, "OrderList l; l.prepare(second()); l.disbandFleet(); OrderList s; s.prepare(ship);"
                        "return !l.isInFleet() && !s.isInFleet() && l.getFleetSize() == 0 ? 1 : 0;"),
              1);
    EXPECT_EQ(one->getFleetCount(), 0u);
}

// The leader is the largest warship, else the largest other ship; a tie keeps the first.
TEST_F(OrderScripts, FleetFormerFormsAroundTheLargestShip)
{
    // Equal radii let the ship lead because it is added first; with 1 against 3 the second ship
    // leads, and with 4 against 3 the first does.
    const struct {
        float shipRadius, secondRadius;
        bool shipLeads;
    } cases[] = {{1, 1, true}, {1, 3, false}, {4, 3, true}};
    for (const auto& c : cases) {
        ship->radius = c.shipRadius;
        secondShip->radius = c.secondRadius;
        // The planet and the null are passed over without an exception, and the second call to
        // form must not make another fleet.
        ASSERT_EQ(run(true, "FleetFormer f; f.add(ship); f.add(planet); f.add(null); f.add(second()); f.form();"
                            "f.form(); return 1;"),
                  1);
        generic_object* leader = c.shipLeads ? static_cast<generic_object*>(ship) : secondShip;
        FleetAI* fleet = fleetOf(leader);
        ASSERT_NE(fleet, nullptr) << c.shipRadius << " " << c.secondRadius;
        // The member count leaves out the leader, unlike the size a script's list reports, so two
        // ships give 1.
        EXPECT_EQ(fleet->getMemberCount(), 1u) << "the planet is no ship";
        EXPECT_EQ(one->getFleetCount(), 1u);
        // Both ships must be free again, or the next case would start with its ships already in a
        // fleet.
        fleet->disband();
    }
    // The inner braces destroy the former before form is ever called.
    EXPECT_EQ(run(true, "{ FleetFormer f; f.add(ship); f.add(second()); } return 1;"), 1);
    EXPECT_EQ(one->getFleetCount(), 0u) << "a former released unformed forms nothing";
}

TEST_F(OrderScripts, ClientAsksTheHostWhichFormsFromTheSendersShipsOnly)
{
    CommandLoopback loop;
    // While this is set, the former runs as on a client: its request is recorded in sent and
    // nothing is carried out here.
    loop.client = true;
    ASSERT_EQ(run(false, "FleetFormer f; f.add(ship); f.add(foreign); f.add(second()); f.form(); return 1;"), 1);
    // Back in the host's role, the recorded request can be delivered below by hand, with a sender
    // of the test's choice.
    loop.client = false;
    EXPECT_EQ(one->getFleetCount(), 0u) << "a client forms nothing itself";
    ASSERT_EQ(loop.sent.size(), 1u);
    // The command type is recognised by the address of its static kind, not by its contents.
    EXPECT_EQ(loop.sent[0].kind, &FormFleetCommand::kind_);

    // Delivered as if from the other empire, the request fails. The script had added that empire's
    // ship, so the refusal also shows that the client's former did not put it in the request.
    EXPECT_FALSE(CommandLoopback::deliver(loop.sent[0], two));
    EXPECT_EQ(two->getFleetCount(), 0u) << "nothing of two's was named";
    // The same request from the owner of the ships succeeds, so the sender alone decided the
    // outcome above.
    EXPECT_TRUE(CommandLoopback::deliver(loop.sent[0], one));
    ASSERT_EQ(one->getFleetCount(), 1u);
    ASSERT_NE(fleetOf(ship), nullptr);
    // One member beside the leader means that the second ship joined and the foreign one did not.
    EXPECT_EQ(fleetOf(ship)->getMemberCount(), 1u);

    // A forged request naming another empire's ship.
    loop.client = true;
    // Building the command directly from a uid bypasses the former's own selection, so only the
    // host's check of the sender is left to refuse it.
    submit(FormFleetCommand({foreignShip->getUID()}));
    loop.client = false;
    ASSERT_EQ(loop.sent.size(), 2u);
    EXPECT_FALSE(CommandLoopback::deliver(loop.sent[1], one));
    // Besides refusing the request, the host must leave the named ship without any link to a
    // fleet.
    EXPECT_EQ(foreignShip->getAI()->fleet, nullptr);
}

} // namespace
} // namespace qvtest
