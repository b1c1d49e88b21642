// Message 116 and the client's mirror: what a forwarding handler submits, what the host's reader applies and
// refuses, and the order summaries that fill the mirror.
#include <gtest/gtest.h>

#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "orders/cargo/transfer_order.h"
#include "orders/construction/internal/retrofit_item.h"
#include "orders/construction/ship_constructible.h"
#include "orders/kinds/internal/bay_space.h"
#include "orders/kinds/dock_order.h"
#include "orders/kinds/goto_order.h"
#include "orders/kinds/move_order.h"
#include "orders/kinds/internal/movement.h"
#include "orders/kinds/retrofit_order.h"
#include "orders/kinds/scuttle_order.h"
#include "orders/kinds/use_tool_order.h"
#include "orders/orders_library.h"
#include "orders/internal/order_queue_command.h"
#include "orders/internal/order_records.h"
#include "orders/internal/unit_ai_forwarder.h"
#include "universe/habitation.h"
#include "universe/object_state.h"
#include "universe/replicas.h"
#include "tests/orders/orders_fixture.h"
#include "tests/support/command_loopback.h"

using namespace qvtest;

namespace {

// Stands in for a transfer: it names the object whose cargo it would use.
class UsingOrder : public ScriptedOrder {
public:
    // The order stays idle and carries the transfer kind, so an accepted one remains in the queue
    // where types() can see it.
    explicit UsingOrder(generic_object* from) : ScriptedOrder({orderIdle}, false, false, OrdT_Transfer), used(from) {}
    generic_object* getUsedObject() const override { return used; }
    void write(BitStream& out) const override
    {
        // The base class writes its part first, and the UID follows. The reader below takes just
        // the UID, because the kind has already been read by the time it is called.
        Order::write(out);
        writeCompactUint(out, used->getUID());
    }
    generic_object* used;
};

std::unique_ptr<Order> readUsing(BitStream& in, generic_object*)
{
    const ReadObjectRef used(in);
    // A UID that matches no object gives no order, which the caller treats as a refusal.
    return used.get() ? std::make_unique<UsingOrder>(used.get()) : nullptr;
}

// Both sides of the connection live in one process, and loop.client says which side is acting. It
// is true while forwarders send and is lowered for the moment a message is delivered to the host.
// The host's real queue is the one on the unit.
class OrderMessages : public OrdersTest {
protected:
    void SetUp() override
    {
        OrdersTest::SetUp();
        registerOrderCommands();
        unit = ship({0, 0, 0}, us);
        base = carrier({40, 0, 0}, us, 100);
        loop.client = true; // the forwarders' side
    }
    void TearDown() override
    {
        registerOrderKind(OrdT_Transfer, {});
        OrdersTest::TearDown();
    }
    UnitAI& ai() { return aiOf(unit); }
    std::vector<unsigned> types()
    {
        std::vector<unsigned> list;
        for (unsigned i = 0; i < ai().getOrderCount(); ++i)
            list.push_back(ai().getOrder(i)->getType());
        return list;
    }
    // The host's dispatch of the last message the client sent, from `sender`'s player.
    bool deliverLast(empire* sender)
    {
        // ASSERT needs a function that returns void, so the check is followed by a plain return to
        // keep the lines below from reading an empty list.
        EXPECT_FALSE(loop.sent.empty());
        if (loop.sent.empty())
            return false;
        EXPECT_EQ(loop.sent.back().bytes.front(), 116);
        // The host must carry out the change on the real queue, so the client role is switched off
        // during the delivery and put back for the next forwarder call.
        loop.client = false;
        const bool applied = CommandLoopback::deliver(loop.sent.back(), sender);
        loop.client = true;
        return applied;
    }
    // A message to the host written by hand: id, header, then the operand bytes.
    bool deliver(uint32_t uid, uint8_t operation, const std::function<void(BitStream&)>& operand, empire* sender)
    {
        // Writing the bytes directly lets a test send what no forwarder would: a wrong sender, an
        // unknown UID or an operand that stops early.
        BitStream stream;
        stream.Write(uint8_t(116));
        stream.Write(uid);
        stream.Write(operation);
        if (operand)
            operand(stream);
        loop.client = false;
        const bool applied = dispatchNetworkMessage(stream, MessageSide::host, sender);
        loop.client = true;
        return applied;
    }
    std::unique_ptr<Order> stub(unsigned type, bool automation = false)
    {
        // One flag sets both passive and automation, the pair that standing orders have.
        return std::make_unique<ScriptedOrder>(std::vector<int>{orderIdle}, automation, automation, type);
    }

    CommandLoopback loop;
    objHulled* unit = nullptr;
    objHulled* base = nullptr;
};

using Types = std::vector<unsigned>;

struct ForwardCase {
    const char* name;
    uint8_t operation;
    std::function<void(UnitAI_Forwarder&, objHulled* base)> ask;
    Types after; // the host's queue, which starts as {move, autodock(19, automation), goto}
};

// The expected lists use kind numbers: 1 move, 2 goto, 7 dock, 19 autodock. Setting without
// clearing puts the dock order first and keeps the rest; setting with clearing drops the ordinary
// 1 and 2 but leaves the automation 19. Removing kind 19 without the automation flag changes
// nothing, because the only such order is automation.
TEST_F(OrderMessages, ForwardedChangesArriveAsTheSameQueueOperations)
{
    const ForwardCase cases[] = {
        {"set", opSetOrder, [](auto& f, objHulled* b) { f.setOrder(std::make_unique<dock_order>(b), false); }, {7, 1, 19, 2}},
        {"set clearing", opSetOrderClearing, [](auto& f, objHulled* b) { f.setOrder(std::make_unique<dock_order>(b), true); },
         {7, 19}},
        {"append", opAppend, [](auto& f, objHulled* b) { f.appendOrder(std::make_unique<dock_order>(b)); }, {1, 19, 2, 7}},
        {"insert before automation", opInsertBeforeAutomation,
         [](auto& f, objHulled* b) { f.insertBeforeAutomation(std::make_unique<dock_order>(b)); }, {1, 7, 19, 2}},
        {"clear", opClear, [](auto& f, objHulled*) { f.clearOrders(false); }, {19}},
        {"clear all", opClearAll, [](auto& f, objHulled*) { f.clearOrders(true); }, {}},
        {"remove a kind", opRemoveType, [](auto& f, objHulled*) { f.removeOrdersOfType(19, false); }, {1, 19, 2}},
        {"remove a kind with automation", opRemoveTypeWithAutomation,
         [](auto& f, objHulled*) { f.removeOrdersOfType(19, true); }, {1, 2}},
        {"remove at", opRemoveAt, [](auto& f, objHulled*) { f.removeOrderAt(2); }, {1, 19}},
    };
    for (const ForwardCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The queue is rebuilt for every case, since each one changes it.
        ai().clearOrders(true);
        ai().appendOrder(std::make_unique<move_order>(irr::core::vector3df(100, 0, 0), 1));
        ai().appendOrder(stub(19, true));
        ai().appendOrder(std::make_unique<goto_order>(base, 1, true));
        UnitAI_Forwarder forwarder(unit); // the replica's handler, for the same UID
        loop.sent.clear();
        c.ask(forwarder, base);
        ASSERT_EQ(loop.sent.size(), 1u);
        EXPECT_EQ(loop.sent.back().kind, &OrderQueueCommand::kind_);
        const auto& bytes = loop.sent.back().bytes;
        const uint32_t uid = unit->getUID();
        // The header is six bytes: the message id, the UID with its highest byte first, and the
        // operation.
        EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 6),
                  (std::vector<unsigned char>{116, uint8_t(uid >> 24), uint8_t(uid >> 16), uint8_t(uid >> 8),
                                              uint8_t(uid), c.operation}));
        EXPECT_EQ(forwarder.getOrderCount(), 0u) << "the mirror waits for the server";
        EXPECT_TRUE(deliverLast(us));
        EXPECT_EQ(types(), c.after);
    }
}

TEST_F(OrderMessages, PlaceholdersStayInTheMirrorAndUnknownOrdersSendNothing)
{
    UnitAI_Forwarder forwarder(unit);
    // A networked_order is an entry of the mirror and not an order to carry out, so setting one
    // stays local and sends nothing.
    auto placeholder = std::make_unique<networked_order>();
    networked_order* shown = placeholder.get();
    forwarder.setOrder(std::move(placeholder), true);
    EXPECT_EQ(forwarder.getOrder(0), shown);
    // This order is not in the mirror and so has no index that could be sent.
    ScriptedOrder stranger({orderIdle});
    forwarder.removeOrder(&stranger);
    EXPECT_TRUE(loop.sent.empty());
    forwarder.removeOrder(shown);
    ASSERT_EQ(loop.sent.size(), 1u) << "a mirrored order is removed by its index";
    // Byte 5 is the operation: it follows the id and the four bytes of the UID.
    EXPECT_EQ(loop.sent[0].bytes[5], opRemoveAt);
}

// A replica's handler only forwards: where no client sends its command (a replica left after a network game),
// the command is not carried out on that handler, which would forward it again without end.
TEST_F(OrderMessages, AReplicasQueueIsNeverCarriedOutOnTheReplica)
{
    // A replica gets its forwarding handler by itself, which the cast confirms before the test
    // depends on it.
    auto* replica = new sgHulled(unit->getHull());
    replica->setParent(system);
    ObjectAI* forwarder = replica->getAI();
    ASSERT_TRUE(dynamic_cast<UnitAI_Forwarder*>(forwarder));
    // With no client to send, the command would have to run on this side. Both calls must then end
    // quietly, with an empty queue and no message.
    loop.client = false;
    forwarder->appendOrder(std::make_unique<move_order>(irr::core::vector3df(5, 0, 0), 1));
    forwarder->clearOrders(true);
    EXPECT_EQ(forwarder->getOrderCount(), 0u);
    EXPECT_TRUE(loop.sent.empty());
}

TEST_F(OrderMessages, RemovingTheFirstOrderStopsTheUnitAndAnIndexPastTheQueueDoesNothing)
{
    objHulled* gunship = ship({0, 0, 10}, us, 10, 1, {}, 100);
    objHulled* enemy = ship({0, 0, 50}, them);
    UnitAI& orders = aiOf(gunship);
    orders.appendOrder(std::make_unique<move_order>(irr::core::vector3df(500, 0, 0), 1));
    // The tick gives the ship a course. Together with the target set below, it makes the later
    // stop visible in both places.
    orders.tick(0.05f);
    gunship->setTarget(enemy, true);
    ASSERT_EQ(gunship->getTargetCount(), 1u);
    ASSERT_NE(moverOf(gunship).getDestination(), gunship->getPosition());
    // With one order queued, the valid index is 0. Index 1 is refused, and order and target stay
    // as they were.
    EXPECT_FALSE(deliver(gunship->getUID(), opRemoveAt, [](BitStream& s) { s.Write(uint16_t(1)); }, us));
    EXPECT_EQ(orders.getOrderCount(), 1u) << "index 1 of a queue of 1";
    EXPECT_EQ(gunship->getTargetCount(), 1u);
    EXPECT_TRUE(deliver(gunship->getUID(), opRemoveAt, [](BitStream& s) { s.Write(uint16_t(0)); }, us));
    EXPECT_EQ(orders.getOrderCount(), 0u);
    EXPECT_EQ(moverOf(gunship).getDestination(), gunship->getPosition());
    EXPECT_EQ(gunship->getTargetCount(), 0u) << "a stopped ship lets go of its targets";
}

TEST_F(OrderMessages, TheHostRefusesWhatItMustNotTrust)
{
    // One stub of kind 1 is queued beforehand, so after each refusal the list must still read
    // exactly {1}. A message that cleared or added something would show.
    ai().appendOrder(stub(1));
    Body* bare = addShip({0, 0, 20}, 10);
    // The body belongs to the sender's empire, so its missing handler is the reason for the
    // refusal and not its owner.
    bare->setOwner(us);
    const auto moveTo = [](BitStream& s) { move_order({1, 2, 3}, 1).write(s); };
    struct Case {
        const char* name;
        uint32_t uid;
        uint8_t operation;
        std::function<void(BitStream&)> operand;
        empire* sender;
    };
    const Case cases[] = {
        {"a unit of another empire", unit->getUID(), opAppend, moveTo, them},
        {"a clear from another empire", unit->getUID(), opClearAll, nullptr, them},
        {"no sender empire", unit->getUID(), opAppend, moveTo, nullptr},
        {"no such object", 999999, opAppend, moveTo, us},
        {"no handler", bare->getUID(), opAppend, moveTo, us},
        {"a cut order", unit->getUID(), opAppend, [](BitStream& s) { s.WriteBits(1, 8); }, us},
        {"a kind the network does not carry", unit->getUID(), opAppend, [](BitStream& s) { s.WriteBits(15, 8); },
         us},
        {"a goto to nothing", unit->getUID(), opAppend,
         [](BitStream& s) {
             // Up to here the goto record is well formed: kind, target UID, distance. Only the UID
             // leads nowhere, which separates this case from the cut ones.
             s.WriteBits(2, 8);
             writeCompactUint(s, 424242);
             s.Write(1.f);
         },
         us},
        {"a cut index", unit->getUID(), opRemoveAt, [](BitStream& s) { s.WriteBits(0, 8); }, us},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(deliver(c.uid, c.operation, c.operand, c.sender));
        EXPECT_EQ(types(), (Types{1}));
        // A refused message must not create a handler as a side effect.
        EXPECT_EQ(bare->getAI(), nullptr);
    }
}

TEST_F(OrderMessages, AnOrderThatWouldUseAnotherEmpiresShipOrPlanetIsRefused)
{
    // Enters a network reader for transfers, without a loader for saves, as this test reads no
    // save file.
    registerOrderKind(OrdT_Transfer, {readUsing, nullptr});
    objHulled* theirs = ship({0, 0, 30}, them);
    Body* theirPlanet = addBody(kindPlanet, {0, 0, 60});
    theirPlanet->setOwner(them);
    Body* wild = addBody(kindPlanet, {0, 0, 90}); // no empire's
    objHulled* ours = ship({0, 0, 120}, us);
    // Returns a writer that makes a fresh order around the given object each time it is called and
    // writes it as the operand.
    const auto transferFrom = [](generic_object* from) { return [from](BitStream& s) { UsingOrder(from).write(s); }; };
    EXPECT_FALSE(deliver(unit->getUID(), opAppend, transferFrom(theirs), us));
    EXPECT_FALSE(deliver(unit->getUID(), opAppend, transferFrom(theirPlanet), us));
    EXPECT_EQ(ai().getOrderCount(), 0u);
    EXPECT_TRUE(deliver(unit->getUID(), opAppend, transferFrom(wild), us));
    EXPECT_TRUE(deliver(unit->getUID(), opAppend, transferFrom(ours), us));
    // Ownership of the used object decides: another empire's ship and planet are refused, while an
    // object without an owner and one of the sender's own are accepted. Kind 8 is the transfer.
    EXPECT_EQ(types(), (Types{8, 8}));
}

TEST_F(OrderMessages, ToolUsesActOnlyOnOwnAlliedOrFreeTargets)
{
    registerToolOrderKinds();
    empire* friends = empires->add(3, L"Friends");
    // The allied planet has an owner other than the sender and is still accepted below, so the
    // test shows that the relation counts and not merely the owner.
    us->setAllied(friends, true);
    Body* theirPlanet = addBody(kindPlanet, {0, 0, 60});
    theirPlanet->setOwner(them);
    Body* alliedPlanet = addBody(kindPlanet, {0, 0, 75});
    alliedPlanet->setOwner(friends);
    Body* wild = addBody(kindPlanet, {0, 0, 90});
    const auto useToolOn = [](generic_object* aim) {
        // The unit is left null because the message names it in its header; the receiving side
        // ties the order to that unit.
        return [aim](BitStream& s) { use_tool_order(colonizerToolName(), nullptr, aim, false, true).write(s); };
    };
    EXPECT_FALSE(deliver(unit->getUID(), opAppend, useToolOn(theirPlanet), us)) << "a forged target";
    // A refused order must leave no claim behind, otherwise the planet would stay marked without
    // an order that could release it.
    EXPECT_FALSE(us->isClaimed(theirPlanet));
    EXPECT_EQ(ai().getOrderCount(), 0u);
    EXPECT_TRUE(deliver(unit->getUID(), opAppend, useToolOn(alliedPlanet), us));
    EXPECT_TRUE(deliver(unit->getUID(), opAppend, useToolOn(wild), us));
    EXPECT_TRUE(us->isClaimed(wild)) << "the receiving side claims the free planet for the unit's empire";
    EXPECT_EQ(types(), (Types{OrdT_Use_Tool, OrdT_Use_Tool}));
    ai().clearOrders(true);
    EXPECT_FALSE(us->isClaimed(wild)) << "the claim goes with the order";
}

TEST_F(OrderMessages, AForgedOrderForAnotherEmpiresUnitLeavesThatEmpiresClaimsAlone)
{
    registerToolOrderKinds();
    objHulled* theirs = ship({0, 0, 30}, them);
    Body* wild = addBody(kindPlanet, {0, 0, 90});
    // This order sets up a real claim held by the other empire's own unit. A claim ends with its
    // order, so a refused order for the same unit and planet must not take this one with it when
    // it is discarded.
    aiOf(theirs).appendOrder(std::make_unique<use_tool_order>(colonizerToolName(), theirs, wild, false, true));
    ASSERT_TRUE(them->isClaimed(wild));
    EXPECT_FALSE(deliver(theirs->getUID(), opAppend,
                         [&](BitStream& s) { use_tool_order(colonizerToolName(), nullptr, wild, false, true).write(s); },
                         us));
    EXPECT_TRUE(them->isClaimed(wild)) << "their unit's order still holds the claim";
    EXPECT_EQ(aiOf(theirs).getOrderCount(), 1u);
}

// Every kind a player's order may name another empire's object in: whatever the host accepts, nothing of that
// empire's changes and the unit stays whole and free.
TEST_F(OrderMessages, ForgedOrdersOnAnotherEmpiresObjectsChangeNothing)
{
    registerCargoOrderKinds();
    registerToolOrderKinds();
    installShipRetrofits();
    hull_list* newer = new hull_list(us, 1, {}, DesignSettings{});
    unit->getHull()->obsolete = true; // a retrofit anywhere would queue the rebuild
    unit->getHull()->supercededBy = newer;
    objHabitation* theirs = new objHabitation(nullptr, them);
    theirs->radius = 5;
    theirs->setParent(system);
    theirs->position = {30, 0, 0};
    theirs->modPopulation(them, 5);
    // The stores start full at 100, so any amount taken by an accepted order would show in the
    // final value.
    State& ore = theirs->getOrCreateState(L"Ore");
    ore.val = ore.max = 100;
    objHulled* theirCarrier = carrier({0, 0, 30}, them, 100);
    // The free space is noted before any message arrives, so both a docked unit and a forgotten
    // reservation would show as a difference.
    const float bays = freeBaySpace(theirCarrier);
    stopUnit(unit); // it holds its place unless an order moves it
    using Writer = std::function<void(BitStream&)>;
    // The order is made at the moment of writing and destroyed right after, so what reaches the
    // host is its bytes and not the object.
    const auto wire = [](auto make) -> Writer { return [make](BitStream& s) { make()->write(s); }; };
    struct Case {
        const char* name;
        Writer order;
    };
    const Case cases[] = {
        {"taking their stores",
         wire([&] { return std::make_unique<transfer_order>(TM_From, theirs, 50.f, L"Ore", true); })},
        {"colonising their planet",
         wire([&] { return std::make_unique<use_tool_order>(colonizerToolName(), nullptr, theirs, true, true); })},
        {"a retrofit at their yard", wire([&] { return std::make_unique<retrofit_order>(theirs); })},
        {"scuttling at their yard", wire([&] { return std::make_unique<scuttle_order>(theirs); })},
        {"docking in their carrier", wire([&] { return std::make_unique<dock_order>(theirCarrier); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is not checked on purpose: accepting such an order is allowed as long as it
        // has no effect. The 200 steps give an accepted one time to run and end before the state
        // is compared.
        deliver(unit->getUID(), opAppend, c.order, us);
        run(200);
        EXPECT_EQ(ai().getOrderCount(), 0u);
        EXPECT_FLOAT_EQ(ore.val, 100.f);
        EXPECT_TRUE(theirs->getBuildQueue().empty());
        EXPECT_FALSE(us->isClaimed(theirs));
        EXPECT_FLOAT_EQ(freeBaySpace(theirCarrier), bays);
        EXPECT_TRUE(unit->isValid());
        EXPECT_EQ(unit->getParent(), system) << "not docked";
        EXPECT_EQ(unit->findState(L"Ore"), nullptr) << "nothing taken";
    }
    // The retrofit maker and the hull's link to its successor are set back before the newer hull
    // is dropped, so nothing points to it afterwards.
    installRetrofitItemMaker(nullptr);
    unit->getHull()->obsolete = false;
    unit->getHull()->supercededBy = nullptr;
    newer->drop();
    theirs->kill(true);
    theirCarrier->kill(true);
    run(1);
}

TEST_F(OrderMessages, OnlyTheKindsTheNetworkCarriesAreRead)
{
    for (unsigned kind : {0u, 5u, 9u, 14u, 15u, 20u, 21u, 23u, 25u, 28u, 200u}) {
        SCOPED_TRACE(kind);
        BitStream s;
        s.WriteBits(kind, 8);
        // The 32 extra bits make sure there is something to read after the kind. The refusal is
        // then due to the kind and not to a stream that ran out.
        s.Write(uint32_t(0xFFFFFFFF));
        EXPECT_FALSE(readOrderFromStream(s, unit));
    }
    BitStream empty;
    EXPECT_FALSE(readOrderFromStream(empty, unit));
    BitStream move;
    move_order({5, 0, 0}, 3).write(move);
    const auto read = readOrderFromStream(move, unit);
    ASSERT_TRUE(read);
    // The direction is compressed on the wire, so the point comes back close to the one sent but
    // not necessarily equal, and the test allows 0.01.
    EXPECT_LT(read->getTargetPoint().getDistanceFrom({5, 0, 0}), 0.01f) << "the vector's compressed direction";
}

TEST_F(OrderMessages, SummariesReplaceTheMirror)
{
    // With the stub below, the queue holds 41 orders, more than a five-bit count can express; 2^5
    // - 1 = 31 of them are sent, counted from the front.
    for (int i = 0; i < 40; ++i)
        ai().appendOrder(std::make_unique<move_order>(irr::core::vector3df(float(i), 0, 0), 1));
    ai().appendOrder(stub(19, true));
    BitStream summaries;
    writeOrderSummaries(summaries, ai());
    UnitAI_Forwarder mirror(unit);
    // The mirror already holds one entry. Since 31 are counted afterwards and not 32, the
    // summaries replace the old content and are not added to it.
    mirror.setOrder(std::make_unique<networked_order>(), false);
    ASSERT_TRUE(mirror.readOrderSummaries(summaries));
    EXPECT_EQ(mirror.getOrderCount(), 31u) << "the count has five bits";
    EXPECT_EQ(mirror.getOrder(0)->getType(), OrdT_Move);
    std::wstring text;
    mirror.getOrder(0)->describe(text);
    EXPECT_EQ(text, L"#ORD_Move");

    BitStream cut;
    // The count promises two summaries, but the stream ends within the first. The mirror may
    // change only after everything has been read, so the old entry must survive.
    cut.WriteBits(2, 5);
    writeWideString(cut, L"one");
    UnitAI_Forwarder kept(unit);
    kept.setOrder(std::make_unique<networked_order>(), false);
    EXPECT_FALSE(kept.readOrderSummaries(cut));
    EXPECT_EQ(kept.getOrderCount(), 1u) << "a cut message leaves the mirror as it was";
    // Filling the mirror must send nothing back, or every update from the server would come out as
    // a player's command.
    EXPECT_TRUE(loop.sent.empty());
}

} // namespace
