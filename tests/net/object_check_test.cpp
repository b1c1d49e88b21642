// The object check: what a digest makes the host send, how a replica takes the answer (also a broken one), and the
// client's queue of checks with the host's refusal, between managers on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "app/config_settings.h"
#include "app/network_messages.h"
#include "empire/empire_wire.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "net/NetworkManager.h"
#include "net/internal/object_check.h"
#include "orders/mimic_constructible.h"
#include "tests/net/loopback.h"
#include "tests/orders/construction_fixture.h"
#include "universe/fake_mobile_mover.h"
#include "universe/object_registry.h"
#include "universe/replicas.h"

using namespace qvtest;

namespace {

// Reads an answer past its id, UID, flags and states: to the part of the object's kind.
void skipToKindPart(BitStream& in)
{
    // Steps over the part that comes before the fields of an object's kind: 8 bits of id, the
    // compact UID, a bit that says whether 16 bits of high flags follow, and an 8-bit count of
    // states. The stream must stand at the id when this starts.
    uint8_t id = 0, count = 0;
    uint16_t high = 0;
    in.ReadBits(id, 8);
    readCompactUint(in);
    if (in.ReadBit())
        in.Read(high);
    in.ReadBits(count, 8);
    for (unsigned i = 0; i < count; ++i) {
        std::wstring name;
        float scale = 0;
        readWideString(in, name);
        in.Read(scale);
        // A state whose scale is not positive ends right after the scale. Otherwise four values
        // quantised against that scale follow, and they have to be read to reach the next state's
        // name.
        for (int k = 0; scale > 0 && k < 4; ++k)
            readSignedQuantFloat(in, scale);
    }
}

class ObjectCheck : public ConstructionTest {
protected:
    void SetUp() override
    {
        ConstructionTest::SetUp();
        farm = priced(L"Farm", {});
    }

    objHabitation* hostPlanet(unsigned structures)
    {
        objHabitation* body = planet(us, 8);
        for (unsigned i = 0; i < structures; ++i)
            body->addStructure(farm);
        return body;
    }
    sgHabitation* replicaPlanet()
    {
        // Starts without structures, so its digest differs from that of a host planet that has
        // some, and the first answer carries the whole list.
        auto* body = new sgHabitation(std::make_unique<FakeMobileMover>(), getEmpireByID(255));
        body->setParent(system);
        return body;
    }
    sgHulled* replicaShip(hull_list* layout)
    {
        auto* body = new sgHulled(layout);
        body->setParent(system);
        return body;
    }
    // Hit points left are max less val: 2 of 10 leaves 8.
    static void setDamage(generic_object* object, float val, float max)
    {
        State& damage = object->getOrCreateState(L"Damage");
        damage.val = val;
        damage.max = max;
    }

    // The host's answer to the replica's own digest, positioned after the UID.
    static void answer(generic_object& host, generic_object& replica, BitStream& out)
    {
        // The replica writes a whole message. Its id and UID are read off first because
        // writeObjectState takes the digest at its first field; the digests written by hand in the
        // tests below leave both out for the same reason.
        BitStream digest;
        writeObjectDigest(replica, digest);
        uint8_t id = 0;
        digest.ReadBits(id, 8);
        EXPECT_EQ(id, objectCheckMessage);
        EXPECT_EQ(readCompactUint(digest), replica.getUID());
        writeObjectState(host, out, digest);
        // The answer has an id and UID of its own. Reading them here leaves the stream where
        // applyObjectState begins.
        out.ReadBits(id, 8);
        EXPECT_EQ(readCompactUint(out), host.getUID());
    }
    // Digest, answer and apply in one call, without a network. The result is applyObjectState's,
    // which is false when an answer ends early.
    static bool roundTrip(generic_object& host, generic_object& replica)
    {
        BitStream out;
        answer(host, replica, out);
        return applyObjectState(replica, out);
    }

    // Set anew by SetUp for each test; its ID is the first of the four numbers in a structure's
    // record.
    SubSystemDef* farm = nullptr;
};

// The tenth is a tenth of one hit point, not of the damage or the total. The host has 8 left: a
// replica that reports 8.05 is close enough, while 8.15 gets the full detail although it is less
// than 2 percent off.
TEST_F(ObjectCheck, ADamageWithinATenthOfTheHostsGetsNoHitPoints)
{
    objHulled* host = ship({0, 0, 0}, us);
    setDamage(host, 2, 10); // 8 left
    const struct {
        float offset;
        bool fullDetail;
    } cases[] = {{0.05f, false}, {-0.05f, false}, {0.f, false}, {0.15f, true}, {-0.15f, true}};
    for (const auto& c : cases) {
        BitStream digest;
        // The fields must come in the order the host reads them: the design bit, the hit points
        // left as a float, then the 8-bit counts of queue items and orders.
        digest.WriteBit(false); // has its design
        digest.Write(8.f + c.offset);
        digest.WriteBits(0, 8); // no queue
        digest.WriteBits(0, 8); // no orders
        BitStream out;
        writeObjectState(*host, out, digest);
        skipToKindPart(out);
        EXPECT_FALSE(out.ReadBit()) << "no design asked for";
        EXPECT_EQ(out.ReadBit(), c.fullDetail) << "offset " << c.offset;
    }
}

// The host compares both the number of structures and the sum of their levels. The case with 3
// structures and a total one too high shows that an equal count alone does not hold the list back.
TEST_F(ObjectCheck, APlanetGetsAllItsStructuresOnlyWhenTheDigestDiffers)
{
    objHabitation* host = hostPlanet(3);
    ASSERT_EQ(host->getStructureTotal(), 3u);
    const uint32_t total = structureLevelTotal(*host);
    const struct {
        uint32_t count, total;
        bool sent;
    } cases[] = {{3, total, false}, {2, total, true}, {3, total + 1, true}, {0, 0, true}};
    for (const auto& c : cases) {
        BitStream digest;
        digest.Write(c.count);
        digest.Write(c.total);
        // Given as the host has it, so that the conditions stay out of the answer and the bit
        // after the structure list must be 0.
        digest.Write(uint32_t(host->getConditions().size()));
        digest.WriteBits(0, 16); // no queue, no orders
        BitStream out;
        writeObjectState(*host, out, digest);
        skipToKindPart(out);
        // An assertion rather than an expectation: with this bit wrong, the reads below would take
        // other fields for the structure list.
        ASSERT_EQ(out.ReadBit(), c.sent) << c.count << " structures, total " << c.total;
        if (!c.sent)
            continue;
        uint32_t count = 0, id = 0, level = 0, hitPoints = 0, state = 0;
        ASSERT_TRUE(out.Read(count));
        ASSERT_EQ(count, 3u);
        for (uint32_t i = 0; i < count; ++i) {
            // A record is four 32-bit numbers. Hit points and state are read just to get to the
            // next record.
            ASSERT_TRUE(out.Read(id) && out.Read(level) && out.Read(hitPoints) && out.Read(state));
            EXPECT_EQ(id, farm->ID);
            EXPECT_EQ(level, structureLevel(*host, i));
        }
        EXPECT_FALSE(out.ReadBit()) << "the conditions match";
    }
}

// The upper 16 bits are taken over as a whole, not merged. A replica with 0x30000 whose host has
// 0x10000 ends with 0x10000, so the bit 0x20000 is lost; with nothing set on the host, both go.
TEST_F(ObjectCheck, TheHostsHighFlagsReplaceTheReplicasAndAWordBelowThemClearsThem)
{
    const struct {
        unsigned replica, host, expected;
    } cases[] = {{0x30000, 0, 0}, {0x30000, 0x10000, 0x10000}, {0, 0x20000, 0x20000}, {0x80000000, 0x80010000, 0x80010000}};
    for (const auto& c : cases) {
        Body* host = addBody(kindObject, {0, 0, 0});
        Body* replica = addBody(kindObject, {5, 0, 0});
        if (c.host)
            host->setFlag(c.host, true);
        if (c.replica)
            replica->setFlag(c.replica, true);
        EXPECT_TRUE(roundTrip(*host, *replica));
        EXPECT_EQ(replica->getFlags() & 0xFFFF0000u, c.expected) << std::hex << c.replica << " " << c.host;
        EXPECT_TRUE(replica->isValid()) << "the low flags stay the replica's";
    }
}

TEST_F(ObjectCheck, ARoundTripMakesTheReplicasStructuresDamageAndOrdersTheHosts)
{
    objHabitation* hostWorld = hostPlanet(3);
    sgHabitation* world = replicaPlanet();
    EXPECT_TRUE(roundTrip(*hostWorld, *world));
    ASSERT_EQ(world->getStructureTotal(), 3u);
    EXPECT_EQ(structureLevelTotal(*world), structureLevelTotal(*hostWorld));
    // The sizes are added up as floats and cut to a whole number once, at the end. Cutting each
    // size first would drop a fraction per structure and could give a smaller sum than the
    // replica's usedSpace.
    float size = 0;
    for (size_t i = 0; i < world->getStructureTotal(); ++i)
        size += designLink->sizeValue(world->getStructure(i).instance);
    EXPECT_EQ(world->usedSpace, truncatedCount(size));

    objHulled* hostShip = ship({0, 0, 0}, us);
    setDamage(hostShip, 3.5f, 12);
    // The two orders differ in type and in both flags, so a mirror that swaps them or repeats one
    // of them fails the comparisons below.
    aiOf(hostShip).appendOrder(std::make_unique<ScriptedOrder>(std::vector<int>{orderIdle}, false, false, OrdT_Move));
    aiOf(hostShip).appendOrder(std::make_unique<ScriptedOrder>(std::vector<int>{orderIdle}, true, true, OrdT_Defend));
    // The replica is built with the host's own hull, so this part is about damage and orders and
    // not about a design that has yet to arrive.
    sgHulled* replica = replicaShip(hostShip->getHull());
    EXPECT_TRUE(roundTrip(*hostShip, *replica));
    const State* damage = replica->findState(L"Damage");
    ASSERT_NE(damage, nullptr);
    // The values travel quantised, so they come back rounded. The tolerance of 12 / 65535 is about
    // 0.0002 hit points.
    EXPECT_NEAR(damage->val, 3.5f, 12.f / 65535);
    EXPECT_NEAR(damage->max, 12.f, 12.f / 65535);
    ObjectAI& mirror = *replica->getAI();
    // The loop below uses getOrder's result without a check, so a wrong count has to end the test
    // here.
    ASSERT_EQ(mirror.getOrderCount(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
        std::wstring shown, real;
        mirror.getOrder(i)->describe(shown);
        aiOf(hostShip).getOrder(i)->describe(real);
        EXPECT_EQ(shown, real);
        EXPECT_EQ(mirror.getOrder(i)->getType(), aiOf(hostShip).getOrder(i)->getType());
        EXPECT_EQ(mirror.getOrder(i)->isAutomation(), aiOf(hostShip).getOrder(i)->isAutomation());
    }
    // A second check finds nothing to send of the structures: the digests now agree.
    BitStream again;
    answer(*hostWorld, *world, again);
    skipToKindPart(again);
    EXPECT_FALSE(again.ReadBit());
}

TEST_F(ObjectCheck, TheQueueArrivesAsPlaceholdersWithTheFirstItemsProgress)
{
    objHabitation* host = hostPlanet(0);
    auto* first = new mimic_constructible(L"Farm", L"A farm");
    // Metals are paid in part, 4 of 10, and food in full. The pointer is kept because the test
    // pays the rest later to move the progress on.
    first->costs = {{L"Metals", 10, 4}, {L"Food", 2, 2}};
    host->queueDisplayItem(first);
    host->queueDisplayItem(new mimic_constructible(L"Mine"));
    sgHabitation* replica = replicaPlanet();
    EXPECT_TRUE(roundTrip(*host, *replica));
    const auto& queue = replica->getBuildQueue();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0]->name(), L"Farm");
    EXPECT_EQ(queue[0]->description(), L"A farm");
    EXPECT_EQ(queue[1]->name(), L"Mine");
    EXPECT_FLOAT_EQ(queue[0]->progress(), first->progress());
    first->costs[0].paid = 10; // the same queue: only the progress travels
    EXPECT_TRUE(roundTrip(*host, *replica));
    // Still 2: the second answer updates the progress of the placeholders already there and does
    // not add the items again.
    ASSERT_EQ(replica->getBuildQueue().size(), 2u);
    EXPECT_FLOAT_EQ(replica->getBuildQueue()[0]->progress(), first->progress());
}

// Answers that end inside a part or claim more than they hold: the read ends, nothing crashes, and a structure list
// is taken whole or not at all.
TEST_F(ObjectCheck, ABrokenAnswerEndsTheReadAndNeverLeavesHalfAStructureList)
{
    sgHabitation* replica = replicaPlanet();
    // Begins after the id and UID, where applyObjectState starts to read. The last bit promises a
    // structure list, which each case then writes in its own way.
    const auto header = [&](BitStream& out) {
        out.WriteBit(false);    // no high flags
        out.WriteBits(0, 8);    // no states
        out.WriteBit(true);     // structures follow
    };
    // The first list holds its 2049 records and is refused for its length. The second claims 5
    // records, 20 numbers, and holds 8. The third claims so many that multiplying the count by a
    // record's size would overflow 32 bits.
    const struct {
        uint32_t claimed, held;
    } lists[] = {{2049, 2049}, {5, 2}, {0xFFFFFFFF, 1}};
    for (const auto& list : lists) {
        BitStream out;
        header(out);
        out.Write(list.claimed);
        for (uint32_t i = 0; i < list.held * 4; ++i)
            out.Write(uint32_t(farm->ID));
        EXPECT_FALSE(applyObjectState(*replica, out)) << list.claimed;
        // The false above could also come from the data ending after the list; the total of 0 is
        // what shows that no part of the list was taken.
        EXPECT_EQ(replica->getStructureTotal(), 0u) << list.claimed;
    }

    objHabitation* host = hostPlanet(3);
    host->setFlag(objUser01, true);
    BitStream whole;
    // The replica has no structures and the host has 3, so this answer contains the list that the
    // cuts below run through.
    answer(*host, *replica, whole);
    const size_t start = whole.GetReadOffset(), end = whole.GetNumberOfBitsUsed();
    std::vector<unsigned char> bytes(whole.GetData(), whole.GetData() + whole.GetNumberOfBytesUsed());
    // Tries each bit from the first after the UID up to the last but one position, so an answer
    // that lacks a single bit has to be refused too.
    for (size_t cut = start; cut < end; ++cut) {
        // Emptied for each cut. Otherwise the 3 structures from an earlier cut would still be
        // there and pass for a list taken whole.
        replica->replaceStructures({});
        BitStream part(bytes.data(), bytes.size(), true);
        part.SetWriteOffset(cut); // the data ends here
        part.SetReadOffset(start);
        EXPECT_FALSE(applyObjectState(*replica, part)) << "cut at bit " << cut;
        const size_t count = replica->getStructureTotal();
        // Cuts inside the list must give 0. Cuts behind it may give 3, since the list was complete
        // by then even though the answer as a whole fails.
        EXPECT_TRUE(count == 0 || count == 3) << "cut at bit " << cut << ": " << count << " structures";
    }
}

TEST_F(ObjectCheck, OnlyTheOwnerOrAnEmpireThatSeesTheSystemIsAnswered)
{
    objHulled* ours = ship({0, 0, 0}, us);
    EXPECT_TRUE(mayCheckObject(*ours, us));
    EXPECT_FALSE(mayCheckObject(*ours, them)) << "they have nothing in the system";
    EXPECT_FALSE(mayCheckObject(*ours, nullptr));
    // Its parent is the galaxy itself, so there is no system through which another empire could
    // see it.
    Body* drifting = addBody(kindObject, {0, 0, 0}, nullptr, 1, galaxy);
    drifting->setOwner(us);
    EXPECT_FALSE(mayCheckObject(*drifting, them)) << "the galaxy is no system to see";
}

// --- Between managers on 127.0.0.1.

// What the rows planted by the tests saw: the UIDs of the digests the host got and of the answers the client got.
std::vector<uint32_t> digestsSeen, answersSeen;

// Takes the UID and leaves the rest of the digest unread. Nothing is sent back, so a test that
// plants this row sees just what the client sent.
bool countDigest(BitStream& in, empire*)
{
    digestsSeen.push_back(readCompactUint(in));
    return true;
}
bool countAnswer(BitStream& in, empire*)
{
    answersSeen.push_back(readCompactUint(in));
    return true;
}

class ObjectCheckNetwork : public MoverTest {
protected:
    void SetUp() override
    {
        MoverTest::SetUp();
        setenv("QUORVANE_TEST_UPNP_LOOPBACK", "1", 1);
        // Takes the registered rows out so that each test plants the ones it needs; TearDown puts
        // them back for the tests that follow.
        saved = forgetNetworkMessages();
        digestsSeen.clear();
        answersSeen.clear();
        // Host and client live in one process and read the same settings, so one assignment gives
        // both the same password. It is set before either of them opens.
        configSettings.sConnectionPassword = "group-secret";
        port = nettest::freeUdpPort();
        ASSERT_NE(port, 0);
        host.openServer(port);
        ASSERT_TRUE(host.server);
        clients.push_back(std::make_unique<NetworkManager>());
        ASSERT_TRUE(client().connectToServer("127.0.0.1", port));
        // Both ends are asked, because one of them can know of the connection before the other
        // does.
        ASSERT_TRUE(pumpUntil([&] { return client().connected && host.playerCount() == 1; }));
    }
    void TearDown() override
    {
        // Clients go first, then the host, and the saved rows return when both ends are closed.
        clients.clear();
        host.shutdown();
        restoreNetworkMessages(std::move(saved));
        MoverTest::TearDown();
    }
    NetworkManager& client() { return *clients.front(); }
    // Needs a connected player, since the result is dereferenced without a check. forEachPlayer
    // hands out a const player, so the guid is looked up again to get one the test can change.
    NetworkPlayer& player()
    {
        NetworkPlayer* found = nullptr;
        host.forEachPlayer([&](PeerGuid guid, const NetworkPlayer&) { found = host.findPlayer(guid); });
        return *found;
    }
    template <class Condition>
    bool pumpUntil(Condition&& condition)
    {
        return nettest::pumpUntil(host, clients, condition);
    }
    // Updates only the host (the client's queue stays as it is) until the condition holds.
    template <class Condition>
    bool pumpHostUntil(Condition&& condition)
    {
        return qvtest::waitUntil([&] {
            host.update();
            return condition();
        });
    }

    std::vector<NetworkMessageRow> saved;
    uint16_t port = 0;
    NetworkManager host;
    std::vector<std::unique_ptr<NetworkManager>> clients;
};

TEST_F(ObjectCheckNetwork, TwentyFiveQueuedChecksLeaveAsTenTenAndFive)
{
    registerNetworkMessage({objectCheckMessage, MessageSide::host, "ID_OBJECT_CHECK", "test",
                            MessageReliability::reliableOrdered, objectDigestChannel, MessagePriority::medium,
                            MessageSender::anyPlayer, countDigest});
    std::vector<Body*> bodies;
    for (int i = 0; i < 25; ++i) {
        bodies.push_back(addBody(kindObject, {float(i), 0, 0}));
        client().queueObjectCheck(bodies.back());
    }
    host.queueObjectCheck(bodies.front()); // a host queues nothing
    EXPECT_EQ(host.pendingObjectCheckCount(), 0u);
    // An update sends at most ten checks, so the queue shrinks from 25 to 15, 5 and 0 while the
    // host's total grows to 10, 20 and 25.
    for (size_t expected : {10u, 20u, 25u}) {
        client().update();
        EXPECT_EQ(client().pendingObjectCheckCount(), 25 - expected);
        client().peerLayer().update(); // what the update queued leaves now, before the next ten are queued
        ASSERT_TRUE(pumpHostUntil([&] { return digestsSeen.size() == expected; })) << digestsSeen.size();
    }
    std::set<uint32_t> uids(digestsSeen.begin(), digestsSeen.end());
    EXPECT_EQ(uids.size(), 25u) << "each object once";
}

TEST_F(ObjectCheckNetwork, AnObjectQueuedTwiceSendsOneDigestAndHoldsOneReference)
{
    registerNetworkMessage({objectCheckMessage, MessageSide::host, "ID_OBJECT_CHECK", "test",
                            MessageReliability::reliableOrdered, objectDigestChannel, MessagePriority::medium,
                            MessageSender::anyPlayer, countDigest});
    Body* body = addBody(kindObject, {0, 0, 0});
    const int before = body->getRefCount();
    client().queueObjectCheck(body);
    client().queueObjectCheck(body);
    // The queue holds one reference for as long as the object waits, and the second request adds
    // neither an entry nor a reference. The update that sends the digest gives the reference back.
    EXPECT_EQ(body->getRefCount(), before + 1);
    EXPECT_EQ(client().pendingObjectCheckCount(), 1u);
    client().update();
    EXPECT_EQ(client().pendingObjectCheckCount(), 0u);
    EXPECT_EQ(body->getRefCount(), before);
    client().peerLayer().update();
    ASSERT_TRUE(pumpHostUntil([&] { return digestsSeen.size() == 1; }));
    EXPECT_EQ(digestsSeen.front(), body->getUID());
}

TEST_F(ObjectCheckNetwork, AStrangersObjectInASystemThePlayerDoesNotSeeGetsNoAnswer)
{
    // The host's real row; the client's answers are only counted (both ends share this process's objects).
    registerObjectCheckMessages();
    // forgetNetworkMessages empties the table and returns its rows, so putting back those received
    // by the host leaves room for the counting row on the client's side.
    for (const NetworkMessageRow& row : forgetNetworkMessages())
        if (row.receiver == MessageSide::host)
            registerNetworkMessage(row);
    registerNetworkMessage({objectCheckMessage, MessageSide::client, "ID_OBJECT_CHECK", "test",
                            MessageReliability::unreliable, objectStateChannel, MessagePriority::medium,
                            MessageSender::host, countAnswer});
    GameEmpires empires;
    empire* red = empires.add(1, L"Red");
    empire* blue = empires.add(2, L"Blue");
    Body* theirs = addBody(kindObject, {0, 0, 0});
    theirs->setOwner(blue);
    Body* ours = addBody(kindObject, {5, 0, 0});
    ours->setOwner(red);
    player().empire = red;
    player().ready = true;
    // The other empire's object goes out in an update of its own, ahead of the player's. When the
    // answer for the player's object arrives, the host has already passed over the first digest,
    // so the test need not wait for a timeout.
    client().queueObjectCheck(theirs);
    client().update();
    client().queueObjectCheck(ours);
    ASSERT_TRUE(pumpUntil([&] { return !answersSeen.empty(); }));
    EXPECT_EQ(answersSeen, std::vector<uint32_t>{ours->getUID()});
    // The empires are local to this test and end before TearDown kills the bodies, which must not
    // keep pointers to them.
    theirs->setOwner(nullptr);
    ours->setOwner(nullptr);
}

} // namespace
