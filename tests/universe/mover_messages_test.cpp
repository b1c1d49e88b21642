// Orbit changes of message 138: the wire layout with its byte order, round trips, damaged messages, and how a
// client applies them to its replicas.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "foundation/bit_stream.h"
#include "tests/universe/mover_fixture.h"
#include "universe/docking.h"
#include "universe/fake_mobile_mover.h"
#include "universe/mover_messages.h"
#include "universe/object_names.h"
#include "universe/internal/object_update_message.h"
#include "app/network_messages.h"
#include "foundation/wire_encodings.h"

using irr::core::vector3df;

namespace qvtest {
namespace {

// These tests drive orbit changes from a mover to the wire and back. The fixture sets up one
// OrbitOtherMover with a centre, the writers turn it into a BitStream, and the results are
// compared byte by byte, read into an OrbitChange, or applied to a FakeMobileMover that stands in
// for a client's replica. Blocks are compared as raw memory, so a round trip must keep every bit
// of every float. The last test sends the same bytes through the message table, which has to be
// registered before anything is dispatched.
bool sameBlock(const OrbitBlock& a, const OrbitBlock& b) { return std::memcmp(&a, &b, sizeof(OrbitBlock)) == 0; }

// Puts the first byte highest, so 3F 80 00 00 gives 0x3F800000, the bits of 1.0f. Each byte is
// widened before its shift, which keeps a high bit out of a signed int.
uint32_t bigEndianAt(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

class MoverMessageTest : public MoverTest {
protected:
    void SetUp() override
    {
        MoverTest::SetUp();
        // Nearly all the values differ from each other, so two fields swapped on the wire would
        // show up in the comparisons.
        orbit.setOrbit(120, 2, 4, 0.3f, 1.25f, 0.2f, 3, 5);
        orbit.offset.set(-1, 2.5f, 8);
        centre = addBody(kindPlanet, {}, nullptr, 40);
        orbit.setCentre(centre);
    }
    void TearDown() override
    {
        // The orbit is a member of the fixture and outlives TearDown, so it lets go of its centre
        // before the base class takes the universe apart.
        orbit.setCentre(nullptr);
        MoverTest::TearDown();
    }

    static std::vector<unsigned char> bytesOf(const BitStream& s)
    {
        // Takes the used bytes only; the stream's buffer may be larger than what was written.
        return {s.GetData(), s.GetData() + s.GetNumberOfBytesUsed()};
    }

    OrbitOtherMover orbit;
    Body* centre = nullptr;
};

TEST_F(MoverMessageTest, AnOrbitStartTravelsInNetworkByteOrder)
{
    BitStream out;
    writeOrbitStarted(out, 0x1234, orbit);
    const std::vector<unsigned char> bytes = bytesOf(out);
    // 138, the UID in 16 bits, sub-code 3, the 40-byte block, the 12-byte offset, the centre in 16 bits.
    ASSERT_EQ(bytes.size(), 4u + 40 + 12 + 2);
    EXPECT_EQ(bytes[0], 138);
    EXPECT_EQ(bytes[1], 0x12);
    EXPECT_EQ(bytes[2], 0x34);
    EXPECT_EQ(bytes[3], 3);
    // The block is reversed whole: its last float (cosYaw) comes first, each big-endian.
    EXPECT_EQ(bigEndianAt(&bytes[4]), std::bit_cast<uint32_t>(orbit.cosYaw));
    // The 58 bytes divide into the head at 0, the block at 4 to 43, the offset at 44 to 55 and the
    // centre at 56. Reversal puts the block's first float, discYaw, at 40.
    EXPECT_EQ(bigEndianAt(&bytes[8]), std::bit_cast<uint32_t>(orbit.sinYaw));
    EXPECT_EQ(bigEndianAt(&bytes[40]), std::bit_cast<uint32_t>(orbit.discYaw));
    // The offset is reversed like the block, so Z leads at 44 and X ends at 52.
    EXPECT_EQ(bigEndianAt(&bytes[44]), std::bit_cast<uint32_t>(orbit.offset.Z));
    EXPECT_EQ(bigEndianAt(&bytes[52]), std::bit_cast<uint32_t>(orbit.offset.X));
    EXPECT_EQ(bytes[56] << 8 | bytes[57], int(centre->getUID()));
}

TEST_F(MoverMessageTest, OrbitChangesRoundTrip)
{
    // The values lie on both sides of 0x8000 and near the top of 32 bits. A small UID takes two
    // bytes, as the layout test shows, while 0xfffffffe cannot fit in two, so the reader must find
    // the width by itself.
    for (const uint32_t uid : {1u, 0x7fffu, 0x8000u, 0xfffffffeu}) {
        SCOPED_TRACE(testing::Message() << "uid " << uid);
        BitStream out;
        writeOrbitStarted(out, uid, orbit);
        // Both messages share one stream: the stop can be read only if reading the start consumed
        // exactly its own bytes.
        writeOrbitStopped(out, uid);
        BitStream in(out.GetData(), out.GetNumberOfBytesUsed(), false);
        OrbitChange started, stopped;
        ASSERT_TRUE(readOrbitChange(in, started)) << uid;
        EXPECT_EQ(started.objectUID, uid);
        EXPECT_EQ(started.subCode, orbitStartedCode);
        EXPECT_TRUE(sameBlock(started.block, orbit.getBlock()));
        EXPECT_EQ(started.offset, orbit.offset);
        EXPECT_EQ(started.centreUID, centre->getUID());
        ASSERT_TRUE(readOrbitChange(in, stopped)) << uid;
        EXPECT_EQ(stopped.objectUID, uid);
        EXPECT_EQ(stopped.subCode, orbitStoppedCode);
    }
}

TEST_F(MoverMessageTest, ShortOrForeignMessagesAreDropped)
{
    BitStream started, stopped;
    writeOrbitStarted(started, 77, orbit);
    writeOrbitStopped(stopped, 77);
    for (const BitStream* message : {&started, &stopped}) {
        // Runs from an empty message to one byte short; the full length is left out because it is
        // valid.
        for (size_t length = 0; length < message->GetNumberOfBytesUsed(); ++length) {
            BitStream in(message->GetData(), length, false);
            OrbitChange change;
            ASSERT_FALSE(readOrbitChange(in, change)) << "cut at " << length;
        }
    }
    // The first message has the wrong message number, the second the right number with a sub-code
    // that is not an orbit change.
    for (const std::vector<unsigned char>& foreign :
         {std::vector<unsigned char>{137, 0, 77, 4}, std::vector<unsigned char>{138, 0, 77, 2}}) {
        SCOPED_TRACE(testing::Message() << "first byte " << int(foreign[0]));
        BitStream in(foreign.data(), foreign.size(), false);
        OrbitChange change;
        EXPECT_FALSE(readOrbitChange(in, change));
    }
}

TEST_F(MoverMessageTest, AClientStartsAndStopsTheOrbitOfItsReplica)
{
    auto replicaMover = std::make_unique<FakeMobileMover>();
    // Taken before the pointer is moved into the ship, which then owns the mover; the reference
    // stays good because the mover itself does not move.
    FakeMobileMover& replica = *replicaMover;
    Body* ship = addBody(kindHulled, {10, 0, 0}, std::move(replicaMover));
    OrbitChange change{ship->getUID(), orbitStartedCode, orbit.getBlock(), orbit.offset, centre->getUID()};
    ASSERT_TRUE(applyOrbitChange(change));
    EXPECT_TRUE(replica.isOrbiting());
    EXPECT_EQ(replica.getOrbit().getCentre(), centre);
    EXPECT_EQ(replica.getOrbit().offset, orbit.offset);
    EXPECT_TRUE(sameBlock(change.block, replica.getOrbit().getBlock()));

    // The block, offset and centre UID of the start are still in the change; a stop must ignore
    // them and clear the centre.
    change.subCode = orbitStoppedCode;
    ASSERT_TRUE(applyOrbitChange(change));
    EXPECT_FALSE(replica.isOrbiting());
    EXPECT_EQ(replica.getOrbit().getCentre(), nullptr);

    // A centre the client does not know: the orbit runs about the offset.
    change = {ship->getUID(), orbitStartedCode, orbit.getBlock(), orbit.offset, 99999};
    ASSERT_TRUE(applyOrbitChange(change));
    EXPECT_EQ(replica.getOrbit().getCentre(), nullptr);
    EXPECT_TRUE(replica.isOrbiting());

    EXPECT_FALSE(applyOrbitChange({99999, orbitStoppedCode, {}, {}, 0})) << "unknown object";
    Body* server = addShip({0, 0, 0}, 1);
    EXPECT_FALSE(applyOrbitChange({server->getUID(), orbitStoppedCode, {}, {}, 0})) << "no replica mover";
}

TEST_F(MoverMessageTest, ADockedReplicaIsReachedThroughItsCarrier)
{
    Body* carrier = addBody(kindHulled, {0, 0, 0}, nullptr, 20);
    carrier->bayCapacity = 1000;
    auto replicaMover = std::make_unique<FakeMobileMover>();
    FakeMobileMover& replica = *replicaMover;
    Body* ship = addBody(kindHulled, {30, 0, 0}, std::move(replicaMover));
    ASSERT_TRUE(dockObject(carrier, ship));
    // Docking hands the mover to the carrier, so the lookup through the ship alone would find
    // nothing.
    ASSERT_EQ(ship->getMover(), nullptr);
    ASSERT_TRUE(applyOrbitChange({ship->getUID(), orbitStartedCode, orbit.getBlock(), orbit.offset, 0}));
    EXPECT_TRUE(replica.isOrbiting());
}

// The client's row of message 138 takes the orbit changes and the host's renames; the rest is dropped whole.
TEST_F(MoverMessageTest, TheClientsObjectUpdatesGoThroughTheMessageTable)
{
    registerObjectUpdateMessage();
    auto replicaMover = std::make_unique<FakeMobileMover>();
    FakeMobileMover& replica = *replicaMover;
    Body* ship = addBody(kindHulled, {10, 0, 0}, std::move(replicaMover));
    // Delivers at most the given number of bytes and never more than were written, so 99 or 999
    // means the whole message.
    auto deliver = [](const BitStream& message, size_t bytes) {
        BitStream in(message.GetData(), std::min(bytes, message.GetNumberOfBytesUsed()), true);
        return dispatchNetworkMessage(in, MessageSide::client, nullptr);
    };

    BitStream started, rename, owner;
    writeOrbitStarted(started, ship->getUID(), orbit);
    rename.WriteBits(objectUpdateMessage, 8);
    writeCompactUint(rename, ship->getUID());
    rename.WriteBits(objectNameCode, 8);
    writeWideString(rename, L"Wanderer", 255);
    owner.WriteBits(objectUpdateMessage, 8);
    writeCompactUint(owner, ship->getUID());
    owner.WriteBits(0, 8);
    owner.WriteBits(1, 8);

    // The state is checked only after all the cuts, so a prefix that was refused but partly
    // applied would still be caught.
    for (size_t cut = 0; cut < rename.GetNumberOfBytesUsed(); ++cut)
        EXPECT_FALSE(deliver(rename, cut)) << cut;
    for (size_t cut = 0; cut < started.GetNumberOfBytesUsed(); ++cut)
        EXPECT_FALSE(deliver(started, cut)) << cut;
    EXPECT_FALSE(deliver(owner, 99)) << "no empire link: no owner to give";
    EXPECT_FALSE(replica.isOrbiting());
    EXPECT_EQ(readObjectName(*ship), L"");

    EXPECT_TRUE(deliver(started, 999));
    EXPECT_TRUE(replica.isOrbiting());
    EXPECT_TRUE(deliver(rename, 999));
    EXPECT_EQ(readObjectName(*ship), L"Wanderer");
    // The very bytes the client side has just accepted are refused on the host side.
    BitStream in(rename.GetData(), rename.GetNumberOfBytesUsed(), true);
    EXPECT_FALSE(dispatchNetworkMessage(in, MessageSide::host, nullptr)) << "no client sends it";
}

} // namespace
} // namespace qvtest
