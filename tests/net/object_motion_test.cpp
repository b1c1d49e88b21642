// Object motion over the network: the record's bits, the packets cut at their size, the pass over every other
// system with its relief for objects at rest, and a client's reader (stale packets, cut packets, unknown objects,
// parent switches, the system lock held while a replica takes its sample); one pass from a host to a client on
// 127.0.0.1.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/game_speed.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/bit_stream.h"
#include "foundation/thread_data.h"
#include "foundation/wire_encodings.h"
#include "net/NetworkManager.h"
#include "net/internal/object_motion.h"
#include "tests/empire/empire_fixture.h"
#include "tests/net/loopback.h"
#include "tests/universe/fake_owner.h"
#include "tests/universe/mover_fixture.h"
#include "universe/fake_mobile_mover.h"

using irr::core::vector3df;

namespace {

// Keeps a copy of every packet a pass sends.
class CapturedPackets final : public MotionPacketSink {
public:
    void sendMotionPacket(const BitStream& packet) override
    {
        // The byte count is rounded up, so a packet that ends inside a byte is padded, as a
        // received one would be.
        packets.emplace_back(packet.GetData(), packet.GetData() + packet.GetNumberOfBytesUsed());
    }
    std::vector<std::vector<unsigned char>> packets;
};

// Takes visibility out of the tests: with this viewer a pass leaves no system out for being
// unseen.
class SeesEverything : public qvtest::FakeOwner {
public:
    bool seesEverything() const override { return true; }
};

// What follows the 8-bit id: a 16-bit count and two 64-bit doubles. With the id that is 152 bits,
// or 19 bytes, the size of a packet without records.
struct PacketHead {
    uint16_t count = 0;
    double clock = 0, speed = 0;
};

PacketHead headOf(const std::vector<unsigned char>& bytes)
{
    BitStream in(bytes.data(), bytes.size(), false);
    PacketHead head;
    uint8_t id = 0;
    EXPECT_TRUE(in.ReadBits(id, 8) && id == motionMessage);
    EXPECT_TRUE(in.Read(head.count) && in.Read(head.clock) && in.Read(head.speed));
    return head;
}

// The UIDs a packet's records name, read as the wire lays them out (every parent of these tests is a system below
// 4000 in radius, so a moving record carries 48 bits of position).
// Each record of a packet: its UID, and whether it carries a place (the moving form).
std::vector<std::pair<unsigned, bool>> recordForms(const std::vector<unsigned char>& bytes)
{
    BitStream in(bytes.data(), bytes.size(), false);
    // Skips the head: 8 bits of id, 16 of count, and 64 each for clock and speed.
    in.SetReadOffset(8 + 16 + 64 + 64);
    std::vector<std::pair<unsigned, bool>> records;
    for (unsigned i = 0; i < headOf(bytes).count; ++i) {
        uint32_t uid = 0;
        EXPECT_TRUE(readCompactUint(in, uid));
        const bool placed = in.ReadBit();
        records.emplace_back(uid, placed);
        if (placed) {
            // A set bit means that the packet names a parent here. Its UID may overwrite uid
            // because the record's own was stored just above.
            if (in.ReadBit())
                readCompactUint(in, uid);
            // Three 16-bit coordinates and three 8-bit angles. A parent with the longer position
            // form would put this skip out of step with the records.
            in.SetReadOffset(in.GetReadOffset() + 48 + 24);
        }
        // The two flags that end both forms of a record: under attack, and globally visible.
        in.SetReadOffset(in.GetReadOffset() + 2);
    }
    return records;
}

std::vector<unsigned> recordUIDs(const std::vector<unsigned char>& bytes)
{
    std::vector<unsigned> uids;
    for (const auto& [uid, placed] : recordForms(bytes))
        uids.push_back(uid);
    return uids;
}

// A motion packet written by hand, field by field, for the reader.
class HandPacket {
public:
    // The count is written as given and not worked out from the records, which lets a test claim
    // more records than the packet holds.
    HandPacket(double clock, uint16_t count, double speed = 1.0)
    {
        out.WriteBits(motionMessage, 8);
        out.Write(count);
        out.Write(clock);
        out.Write(speed);
    }
    // The short form: the UID, a 0 for not moving, and the two flags. For a UID below 32768 that
    // is 16 + 1 + 2 = 19 bits.
    HandPacket& resting(unsigned uid, bool underAttack = false, bool global = false)
    {
        writeCompactUint(out, uid);
        out.Write0();
        return finalBits(underAttack, global);
    }
    // `parentUID` 0: the packet's last parent. `range` is the parent's radius plus the object's.
    HandPacket& moving(unsigned uid, unsigned parentUID, const vector3df& at, float range,
                       const vector3df& angles = {})
    {
        writeCompactUint(out, uid);
        out.Write1();
        out.WriteBit(parentUID != 0);
        if (parentUID)
            writeCompactUint(out, parentUID);
        // The range must be the one the reader works out from the parent and the object, or the
        // same 16 bits stand for another place. In these tests it is 80 + 1 = 81.
        for (const float v : {at.X, at.Y, at.Z})
            writeQuantU16(out, v, -range, range);
        // 8 bits over 360 degrees make steps of about 1.4 degrees, so 45 degrees is stored as 31
        // and comes back as 43.8.
        for (const float a : {angles.X, angles.Y, angles.Z})
            writeQuantU8(out, a, 0, 360);
        return finalBits(false, false);
    }
    // Appends raw bits, for records that stop in the middle of a field.
    HandPacket& bits(uint64_t value, unsigned count)
    {
        out.WriteBits(value, count);
        return *this;
    }
    // Read as a message of exactly the bits written (a received one is padded to whole bytes with zero bits,
    // which a cut record would otherwise read as its last flags).
    bool read() const
    {
        BitStream bytes(out.GetData(), out.GetNumberOfBytesUsed(), false);
        BitStream in;
        for (size_t i = 0; i < out.GetNumberOfBitsUsed(); ++i)
            in.WriteBit(bytes.ReadBit());
        // The reader starts after the message id, so the 8 bits are skipped here.
        in.SetReadOffset(8);
        return readMotionPacket(in, nullptr);
    }

private:
    HandPacket& finalBits(bool underAttack, bool global)
    {
        out.WriteBit(underAttack);
        out.WriteBit(global);
        return *this;
    }
    BitStream out;
};

// Remembers the objects the reader asks to have checked, and what locks the thread held meanwhile.
class CheckRecorder : public NetworkLink {
public:
    void requestObjectSync(generic_object* object) override
    {
        // Runs inside the reader's call, which is the one moment when the lock and the home system
        // can be observed. With several requests, the two fields keep what the last one saw.
        asked.push_back(object);
        SystemLockable* system = object->enclosingSystem();
        // An object outside any system counts as not locked.
        lockHeld = system && system->lock.heldByCurrentThread();
        homeSystem = threadData().homeSystem;
    }
    std::vector<generic_object*> asked;
    bool lockHeld = false;
    SystemLockable* homeSystem = nullptr;
};

class ObjectMotion : public qvtest::MoverTest {
protected:
    void SetUp() override
    {
        MoverTest::SetUp();
        // The reader's last clock and its count of applied records outlive a test. Without the
        // reset, a packet with clock 1 would be dropped as older than one from an earlier test.
        resetMotionReader();
        // With both settings off the packet limit is 1250 bytes; the size test switches them
        // itself.
        configSettings.bSmallPackets = configSettings.bLargePackets = false;
        // A second system with a radius of 80, used wherever an object changes its parent. It
        // belongs to the galaxy, so TearDown has nothing to delete here.
        other = new solarSystem();
        other->radius = 80;
        other->position = {-1000, 0, 0};
        other->setParent(galaxy);
    }
    void TearDown() override
    {
        configSettings.bSmallPackets = configSettings.bLargePackets = false;
        resetMotionReader();
        // A packet that was read sets the game's speed to the host's, so it is put back for the
        // next test.
        setGameSpeed(1.0);
        appState.realSpeedFactor.store(-1.0);
        // The player's empire is held by players, which is destroyed with the fixture, so the
        // global must let go of it first.
        if (players)
            setPlayerEmpire(nullptr);
        MoverTest::TearDown();
    }

    // A record alone in a fresh packet: its bits, or none when nothing was written.
    std::optional<size_t> recordBits(const generic_object& object)
    {
        BitStream out;
        CapturedPackets sink;
        MotionPacket packet{out, sink, motionPacketLimit()};
        startMotionPacket(packet);
        // Measured after the head, so the result is the length of the record alone.
        const size_t before = out.GetNumberOfBitsUsed();
        if (!writeObjectMotion(packet, object)) {
            EXPECT_EQ(out.GetNumberOfBitsUsed(), before) << "nothing is left of a record not written";
            return std::nullopt;
        }
        return out.GetNumberOfBitsUsed() - before;
    }

    // A moving ship's record alone in a packet: the packet, and the bit where the record's position starts.
    size_t movingRecord(generic_object& ship, std::vector<unsigned char>& bytes)
    {
        BitStream out;
        CapturedPackets sink;
        MotionPacket packet{out, sink, motionPacketLimit()};
        startMotionPacket(packet);
        EXPECT_TRUE(writeObjectMotion(packet, ship));
        bytes.assign(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
        // Counted back from the end: 2 flags, 24 bits of angles and 48 of position. Counting from
        // the front would depend on the lengths of the two references. It holds for parents whose
        // position form is the 48-bit one.
        return out.GetNumberOfBitsUsed() - 2 - 24 - 48;
    }

    qvtest::Body* movingShip(const vector3df& at, float radius = 1, generic_object* parent = nullptr)
    {
        qvtest::Body* ship = addShip(at, 1, radius, parent);
        // Far above the speed of 0.1 below which a ship counts as at rest.
        ship->velocity = {3, 0, 0};
        return ship;
    }

    qvtest::Body* replica(const vector3df& at, generic_object* parent = nullptr)
    {
        auto mover = std::make_unique<FakeMobileMover>();
        // The plain pointer is taken before the mover goes into the body, because snapshot needs
        // the body that is created with it.
        FakeMobileMover* m = mover.get();
        qvtest::Body* body = addBody(kindHulled, at, std::move(mover), 1, parent);
        m->snapshot(*body);
        return body;
    }
    static FakeMobileMover& replicaMover(generic_object* object)
    {
        // A cast to a reference, so an object with another kind of mover throws here instead of
        // giving a null pointer.
        return dynamic_cast<FakeMobileMover&>(*object->getMover());
    }

    // The time is handed in, so the tests can step over the two-second refresh without waiting.
    // motionPass stays the same between calls and remembers what it sent.
    std::vector<std::vector<unsigned char>> pass(unsigned phase, uint32_t nowMs,
                                                 std::vector<const ObjectOwner*> viewers)
    {
        CapturedPackets sink;
        motionPass.run(*galaxy, phase, viewers, sink, nowMs);
        return sink.packets;
    }

    std::vector<unsigned> passUIDs(unsigned phase, uint32_t nowMs)
    {
        std::vector<unsigned> uids;
        // Joins the packets of a pass in the order they were sent, so the expected lists also fix
        // the order of the objects.
        for (const auto& packet : pass(phase, nowMs, {&viewer}))
            for (const unsigned uid : recordUIDs(packet))
                uids.push_back(uid);
        return uids;
    }

    empire* addPlayerEmpire()
    {
        players.emplace();
        empire* e = players->add(1, L"Aurora", true);
        setPlayerEmpire(e);
        return e;
    }

    solarSystem* other = nullptr;
    SeesEverything viewer;
    // gtest builds a fresh fixture per test, so every test begins with a pass that has sent
    // nothing yet.
    MotionPass motionPass;
    std::optional<qvtest::GameEmpires> players; // goes after the objects (the fixture's teardown kills them)
};

TEST_F(ObjectMotion, ARecordTakesTheBitsOfWhatItCarries)
{
    qvtest::Body* planet = addBody(kindPlanet, {40, 0, 0}, nullptr, 5);
    // Keeps its velocity of 3 while in orbit. Its record still has 19 bits, which shows that the
    // orbit, and not the speed, makes it count as at rest.
    qvtest::Body* orbiting = movingShip({50, 0, 0});
    moverOf(orbiting).setParked(true);
    moverOf(orbiting).orbitAround(planet, *orbiting);
    ASSERT_TRUE(moverOf(orbiting).isOrbiting());
    solarSystem* vast = new solarSystem();
    // Past the radius of 4000 up to which the 48-bit position is used. The long form takes 32 + 3
    // * 16 = 80 bits.
    vast->radius = 5000;
    vast->setParent(galaxy);

    struct Case {
        const char* what;
        generic_object* object;
        // Empty means that no record is written at all, as for the comet and for a moving ship
        // without a parent.
        std::optional<size_t> bits;
    } cases[] = {
        // 16 bits of reference, the moving bit 0 and the two final bits.
        {"a ship at rest", addShip({10, 0, 0}, 1), 19},
        {"a UID of 32768 or more", new qvtest::Body(kindHulled, std::make_unique<MobileMover>(), 40000), 33 + 1 + 2},
        {"a ship held in an orbit", orbiting, 19},
        {"a ship crawling below 0.1", [&] {
             qvtest::Body* ship = addShip({0, 0, 0}, 1);
             ship->velocity = {0.09f, 0, 0};
             return ship;
         }(), 19},
        {"a planet without a free-flight mover", planet, 19},
        // + the moving and parent bits, the parent's reference, 48 bits of position and 24 of angles.
        {"a moving ship", movingShip({10, 0, 0}), 16 + 1 + 1 + 16 + 48 + 24 + 2},
        // A vast parent: the position as a 32-bit length and three 16-bit directions.
        {"a moving ship in a vast system", movingShip({10, 0, 0}, 1, vast), 16 + 1 + 1 + 16 + 80 + 24 + 2},
        {"a comet", addBody(kindOddity, {5, 0, 0}), std::nullopt},
        {"a moving ship with no parent", [&] {
             auto* ship = new qvtest::Body(kindHulled, std::make_unique<MobileMover>());
             ship->velocity = {3, 0, 0};
             return ship;
         }(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(recordBits(*c.object), c.bits);
    }
    for (const Case& c : cases)
        if (!c.object->getParent())
            c.object->kill(true); // the fixture's galaxy kills only what it holds
}

TEST_F(ObjectMotion, ThePacketNamesAParentOnlyWhenItChanges)
{
    qvtest::Body* first = movingShip({10, 0, 0});
    qvtest::Body* second = movingShip({20, 0, 0});
    qvtest::Body* elsewhere = movingShip({20, 0, 0}, 1, other);
    BitStream out;
    CapturedPackets sink;
    MotionPacket packet{out, sink, motionPacketLimit()};
    startMotionPacket(packet);
    const size_t full = 16 + 1 + 1 + 16 + 48 + 24 + 2;
    // The packet remembers just the parent named last. The second ship shares it and saves the
    // 16-bit reference, 92 bits instead of 108. After the ship in the other system, the first one
    // has to name its parent again.
    for (const auto& [ship, bits] : {std::pair{first, full}, {second, full - 16}, {elsewhere, full}, {first, full}}) {
        const size_t before = out.GetNumberOfBitsUsed();
        ASSERT_TRUE(writeObjectMotion(packet, *ship));
        EXPECT_EQ(out.GetNumberOfBitsUsed() - before, bits) << ship->getUID();
    }
}

TEST_F(ObjectMotion, AnglesAndPositionsTravelOverTheirRanges)
{
    // The system's radius is 80, the ship's 2: positions range over -82 .. 82.
    struct Case {
        // A coordinate becomes (x + 82) / 164 * 65535 with the fraction cut off, so 0 gives 32767
        // and 500 is held at 65535. An angle is first brought into 0 to 360: -450 becomes 270, and
        // 270 / 360 * 255 = 191.25 is stored as 191. What is not a number is written as 0.
        const char* what;
        vector3df position, rotation;
        uint16_t x;
        uint8_t pitch, yaw;
    } cases[] = {
        {"-90 degrees is 270", {0, 0, 0}, {-90, 0, 0}, 32767, 191, 0},
        {"720 degrees is 0", {0, 0, 0}, {0, 720, 0}, 32767, 0, 0},
        {"-450 degrees is 270", {0, 0, 0}, {-450, 0, 0}, 32767, 191, 0},
        {"359 degrees", {0, 0, 0}, {0, 359, 0}, 32767, 0, 254},
        {"at the parent's radius plus the object's", {82, 0, 0}, {}, 65535, 0, 0},
        {"beyond it", {500, 0, 0}, {}, 65535, 0, 0},
        {"at its negative", {-82, 0, 0}, {}, 0, 0, 0},
        {"not a number", {std::numeric_limits<float>::quiet_NaN(), 0, 0}, {NAN, 0, 0}, 32767, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qvtest::Body* ship = movingShip({0, 0, 0}, 2);
        ship->position = c.position;
        ship->rotation = c.rotation;
        std::vector<unsigned char> bytes;
        const size_t position = movingRecord(*ship, bytes);
        BitStream in(bytes.data(), bytes.size(), false);
        in.SetReadOffset(position);
        uint16_t x = 0, y = 0, z = 0;
        uint8_t pitch = 0, yaw = 0;
        // The bytes after the coordinates are rotation X and Y. The third angle is not read, as no
        // case sets it.
        ASSERT_TRUE(in.Read(x) && in.Read(y) && in.Read(z) && in.ReadBits(pitch, 8) && in.ReadBits(yaw, 8));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(pitch, c.pitch);
        EXPECT_EQ(yaw, c.yaw);
        // Removed after its case, so that one ship at a time is in the system.
        ship->kill(true);
    }
}

TEST_F(ObjectMotion, APacketLeavesOnceItPassesItsSize)
{
    // 1,000 ships at rest: 19 bits each, 2,375 bytes in all.
    for (int i = 0; i < 1000; ++i)
        addShip({float(i % 50), float(i / 50), 0}, 1);
    struct Case {
        bool small, large;
        size_t limit, packets;
    } cases[] = {{false, false, 1250, 2}, {true, false, 750, 4}, {false, true, 1650, 2}, {true, true, 750, 4}};
    // The small setting wins when both are on. At 1250 bytes, 518 records make 9994 bits and still
    // fit under 10000; record 519 brings the packet to 10013 bits, 1252 bytes, and it leaves. The
    // other 481 go into the second packet.
    uint32_t now = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        configSettings.bSmallPackets = c.small;
        configSettings.bLargePackets = c.large;
        now += MotionPass::restRefreshMs; // every ship at rest is due again
        // The fixture's system is the first in the galaxy, which makes it one of those that phase
        // 2 takes.
        const auto packets = pass(2, now, {&viewer});
        ASSERT_EQ(packets.size(), c.packets);
        unsigned records = 0;
        for (size_t i = 0; i < packets.size(); ++i) {
            const size_t bytes = packets[i].size();
            // The last packet carries what is left over and may be of any size, so the bounds
            // apply to those before it.
            if (i + 1 < packets.size()) {
                EXPECT_GT(bytes, c.limit) << "cut as soon as it passed its size";
                // A record of 19 bits adds at most 3 bytes to the rounded size, so a packet that
                // is larger held on to one record too many.
                EXPECT_LE(bytes, c.limit + 3) << "not a record later";
            }
            const PacketHead head = headOf(packets[i]);
            // 152 bits of head and 19 for each record, rounded up to whole bytes.
            EXPECT_EQ(bytes, (8 + 16 + 128 + head.count * 19u + 7) / 8) << "the count patched in is the records'";
            records += head.count;
        }
        EXPECT_EQ(records, 1000u);
    }
}

TEST_F(ObjectMotion, APassEndsWithAPacketEvenWithoutRecords)
{
    addShip({10, 0, 0}, 1);
    setGameTime(12.5);
    setGameSpeed(2.0);
    // An empty list of viewers and a list with a null viewer must both count as nobody looking.
    for (const std::vector<const ObjectOwner*>& viewers : {std::vector<const ObjectOwner*>{},
                                                          std::vector<const ObjectOwner*>{nullptr}}) {
        const auto packets = pass(2, 0, viewers);
        ASSERT_EQ(packets.size(), 1u) << "nobody sees the system";
        // The head alone, 152 bits. It is sent anyway, so clock and speed reach the clients even
        // when there is nothing to report.
        EXPECT_EQ(packets[0].size(), 19u);
        const PacketHead head = headOf(packets[0]);
        EXPECT_EQ(head.count, 0);
        EXPECT_DOUBLE_EQ(head.clock, 12.5);
        EXPECT_DOUBLE_EQ(head.speed, 2.0);
    }
}

TEST_F(ObjectMotion, EachPhaseTakesEveryOtherSystemAndBothTakeDeepSpace)
{
    // Systems in the galaxy's order: the fixture's, `other`, then two more.
    std::vector<generic_object*> systems{system, other};
    for (int i = 0; i < 2; ++i) {
        auto* more = new solarSystem();
        more->position = {0, 2000.f * float(i + 1), 0};
        more->setParent(galaxy);
        systems.push_back(more);
    }
    std::vector<unsigned> ships;
    for (generic_object* s : systems)
        ships.push_back(addShip({1, 0, 0}, 1, 1, s)->getUID());
    // Its parent is the galaxy, which both phases visit. Being at rest, it is sent by whichever
    // comes first and then waits for the refresh.
    const unsigned drifting = addShip({0, 0, 5000}, 1, 1, galaxy)->getUID();
    EXPECT_EQ(passUIDs(1, 0), (std::vector<unsigned>{ships[1], ships[3], drifting}));
    EXPECT_EQ(passUIDs(2, 0), (std::vector<unsigned>{ships[0], ships[2]})) << "deep space was sent a moment ago";
    EXPECT_EQ(passUIDs(2, MotionPass::restRefreshMs), (std::vector<unsigned>{ships[0], ships[2], drifting}));
}

TEST_F(ObjectMotion, AnObjectAtRestIsSentWhenItStopsAndThenEveryTwoSeconds)
{
    qvtest::Body* resting = addShip({10, 0, 0}, 1);
    qvtest::Body* moving = movingShip({20, 0, 0});
    qvtest::Body* stopping = movingShip({30, 0, 0});
    qvtest::Body* attacked = addShip({40, 0, 0}, 1);
    const unsigned r = resting->getUID(), m = moving->getUID(), s = stopping->getUID(), a = attacked->getUID();
    // The two seconds run from an object's own last record. The ship that stops at 504 is next due
    // at 2504. The attacked one is sent at once at 1008, because its flag changed, and is
    // therefore due at 3008 and not at 2000.
    struct Step {
        uint32_t ms;
        std::function<void()> change;
        std::vector<unsigned> sent;
    } steps[] = {
        {0, [] {}, {r, m, s, a}},
        {252, [] {}, {m, s}},
        {504, [&] { stopping->velocity = {}; }, {m, s}},
        {756, [] {}, {m}},
        {1008, [&] { attacked->setUnderAttack(true); }, {m, a}},
        {1260, [] {}, {m}},
        {1999, [] {}, {m}},
        {2000, [] {}, {r, m}},
        {2504, [] {}, {m, s}},
        {3008, [] {}, {m, a}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.ms);
        step.change();
        EXPECT_EQ(passUIDs(2, step.ms), step.sent);
    }
}

// A client that lost the last records of a flight would keep the ship where they left it: a free flyer's first two
// records at rest, after it stops or when it stands in another parent, carry its place; later ones are bare.
TEST_F(ObjectMotion, AFreeFlyersFirstTwoRecordsAtRestCarryItsPlace)
{
    qvtest::Body* ship = movingShip({30, 0, 0});
    const unsigned s = ship->getUID();
    using Records = std::vector<std::pair<unsigned, bool>>;
    // Stopping at 252 starts the count of two placed records: the second is the refresh at 2252,
    // and from 4252 on they are bare. The new parent at 6504 is reported at once, ahead of the
    // refresh due at 8252, and the count starts over.
    struct Step {
        uint32_t ms;
        std::function<void()> change;
        Records sent;
    } steps[] = {
        {0, [] {}, {{s, true}}},
        {252, [&] { ship->velocity = {}; }, {{s, true}}}, // at rest, placed
        {504, [] {}, {}},
        {2252, [] {}, {{s, true}}}, // the refresh, placed
        {4252, [] {}, {{s, false}}},
        {6252, [] {}, {{s, false}}},
        {6504, [&] { ship->setParent(other); }, {{s, true}}}, // a new parent: placed again, on the next refresh too
        {8504, [] {}, {{s, true}}},
        {10504, [] {}, {{s, false}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.ms);
        step.change();
        Records sent;
        // Runs both phases because the ship moves from a system that phase 2 takes to one that
        // phase 1 takes. As the lists are joined, a ship sent by both would show up as well.
        for (const unsigned phase : {1u, 2u})
            for (const auto& packet : pass(phase, step.ms, {&viewer}))
                for (const auto& record : recordForms(packet))
                    sent.push_back(record);
        EXPECT_EQ(sent, step.sent);
    }
}

TEST_F(ObjectMotion, AMovedReplicaTakesTheSampleAndItsNewParent)
{
    qvtest::Body* ship = replica({5, 5, 5});
    // Put into an orbit first, since a flight sample has to end it; a replica still in orbit would
    // not follow the sample.
    replicaMover(ship).startOrbit(OrbitBlock{}, {}, nullptr);
    setGameTime(3.0);
    ASSERT_TRUE(HandPacket(4.0, 1, 1.5).moving(ship->getUID(), other->getUID(), {10, -20, 30}, 81, {0, 45, 0}).read());
    EXPECT_EQ(ship->getParent(), other);
    EXPECT_LE(ship->position.getDistanceFrom({10, -20, 30}), 0.01f) << "a new parent places the replica at once";
    EXPECT_FALSE(replicaMover(ship).isOrbiting());
    EXPECT_DOUBLE_EQ(gameSpeed(), 1.5) << "the host's speed";
    // Set to the packet's clock so that the tick reaches the end of the sample. The position is
    // cleared to prove that the tick writes it.
    ship->time = 4.0;
    ship->position = {};
    replicaMover(ship).tick(0.05f, *ship);
    EXPECT_LE(ship->position.getDistanceFrom({10, -20, 30}), 0.01f) << "the sample's end position";
    // 45 degrees arrive as 31 steps of 360 / 255, about 43.8, so the expected angle is the rounded
    // one.
    EXPECT_NEAR(ship->rotation.Y, 31 / 255.f * 360, 0.05f);

    // In the same system: the mover takes the sample, the replica's stored position waits for its tick.
    ASSERT_TRUE(HandPacket(5.0, 1).moving(ship->getUID(), other->getUID(), {-40, 0, 0}, 81).read());
    EXPECT_EQ(ship->getParent(), other);
    // Still the old place: without a change of parent the reader hands the sample to the mover,
    // and the next tick moves the ship.
    EXPECT_LE(ship->position.getDistanceFrom({10, -20, 30}), 0.01f);
    ship->time = 5.0;
    replicaMover(ship).tick(0.05f, *ship);
    EXPECT_LE(ship->position.getDistanceFrom({-40, 0, 0}), 0.01f);
}

TEST_F(ObjectMotion, AnOlderPacketIsDroppedWhole)
{
    qvtest::Body* ship = replica({5, 5, 5});
    // An equal clock must pass, since game time need not advance between two packets. The value
    // that is no number needs a check of its own: it compares false with everything, so a plain
    // test for an older clock would let it through.
    struct Case {
        const char* what;
        double clock;
        bool applied;
    } cases[] = {
        {"the same clock", 10, true},
        {"an older clock", 9.5, false},
        {"no number", std::numeric_limits<double>::quiet_NaN(), false},
        {"a newer clock", 11, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Brings both the clock and the count back to zero ground, so each case stands on its own
        // first packet with clock 10.
        resetMotionReader();
        ASSERT_TRUE(HandPacket(10, 1).resting(ship->getUID(), false).read());
        EXPECT_EQ(HandPacket(c.clock, 2).resting(ship->getUID(), true).resting(ship->getUID(), true).read(),
                  c.applied);
        EXPECT_EQ(ship->isUnderAttack(), c.applied);
        // The first packet gives 1 record and the second 2 more, so a packet that is dropped
        // leaves the count at 1.
        EXPECT_EQ(motionRecordsApplied(), c.applied ? 3u : 1u) << "no record of a dropped packet";
    }
}

TEST_F(ObjectMotion, RecordsOfObjectsTheClientCannotMoveAreSkippedAndTheNextOneApplies)
{
    qvtest::Body* ship = replica({5, 5, 5});
    qvtest::Body* comet = addBody(kindOddity, {1, 1, 1});
    // The unknown object's record names the parent that the replica's record then leaves out.
    ASSERT_TRUE(HandPacket(1, 4)
                    .moving(60000, other->getUID(), {1, 2, 3}, 81)
                    .resting(comet->getUID(), true, true)
                    .resting(other->getUID(), true, false)
                    .moving(ship->getUID(), 0, {7, 8, 9}, 81)
                    .read());
    EXPECT_FALSE(comet->isUnderAttack());
    EXPECT_FALSE(other->isUnderAttack());
    EXPECT_TRUE(other->getFlag(objGlobalVisibility)) << "a system keeps its own flags";
    EXPECT_EQ(ship->getParent(), other);
    EXPECT_LE(ship->position.getDistanceFrom({7, 8, 9}), 0.01f);
    // One of four: skipped records are read to their end to find the next one, but they do not
    // count as applied.
    EXPECT_EQ(motionRecordsApplied(), 1u);

    // An object with another mover takes the two bits and keeps its motion.
    qvtest::Body* hosted = addShip({3, 3, 3}, 1);
    ASSERT_TRUE(HandPacket(2, 1).moving(hosted->getUID(), other->getUID(), {70, 0, 0}, 81).read());
    EXPECT_EQ(hosted->getParent(), system);
    EXPECT_EQ(hosted->position, vector3df(3, 3, 3));
}

TEST_F(ObjectMotion, ACutPacketEndsWhereItIsCutAndKeepsWhatCameBefore)
{
    qvtest::Body* first = replica({5, 5, 5});
    qvtest::Body* second = replica({6, 6, 6});
    struct Case {
        const char* what;
        // Receives the packet after one complete record. The head claims 3, so the reader goes on
        // until the data or its knowledge of the layout runs out.
        std::function<void(HandPacket&)> cut; // what follows the first record
    } cases[] = {
        {"a count beyond the records", [](HandPacket&) {}},
        {"a reference cut", [](HandPacket& p) { p.bits(0, 9); }},
        {"a record without its last flag", [&](HandPacket& p) { p.bits(second->getUID(), 16).bits(0, 1).bits(1, 1); }},
        {"a moving record cut in its position", [&](HandPacket& p) {
             p.bits(second->getUID(), 16).bits(1, 1).bits(1, 1).bits(other->getUID(), 16).bits(0, 40);
         }},
        // Its position's form depends on the parent: nothing after it can be read.
        {"a parent this client does not know",
         [&](HandPacket& p) { p.moving(second->getUID(), 61000, {}, 81).resting(second->getUID(), true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetMotionReader();
        // The complete record sets this flag in every case, so it is cleared to show that the
        // current packet set it again.
        first->setUnderAttack(false);
        second->setUnderAttack(false);
        HandPacket packet(1, 3);
        packet.resting(first->getUID(), true);
        c.cut(packet);
        // True even though the packet is cut: the records before the cut stand, unlike a packet
        // with an older clock, which returns false and changes nothing.
        EXPECT_TRUE(packet.read());
        EXPECT_TRUE(first->isUnderAttack()) << "applied before the cut";
        // In the case without the last flag, the attack bit had already arrived as 1. It must not
        // be applied until the whole record is read.
        EXPECT_FALSE(second->isUnderAttack());
    }
}

TEST_F(ObjectMotion, EveryHundredAndSeventySeventhRecordOfThePlayersOwnAsksForACheckUnderTheSystemLock)
{
    empire* mine = addPlayerEmpire();
    qvtest::Body* own = replica({5, 5, 5});
    qvtest::Body* foreign = replica({6, 6, 6});
    own->setOwner(mine);
    CheckRecorder checks;
    networkLink.install(&checks);
    // 354 records, two full rounds of 177. The first round ends on the foreign ship and asks for
    // nothing; the second ends on the player's own, which gives the single request.
    HandPacket packet(1, 176 + 1 + 177);
    for (int i = 0; i < 176; ++i)
        packet.resting(own->getUID());
    packet.resting(foreign->getUID()); // the 177th: not the player's, the count starts again
    for (int i = 0; i < 177; ++i)
        packet.resting(own->getUID());
    ASSERT_TRUE(packet.read());
    EXPECT_EQ(checks.asked, std::vector<generic_object*>{own});
    EXPECT_TRUE(checks.lockHeld) << "the replica's system is locked while it takes its sample";
    EXPECT_EQ(checks.homeSystem, static_cast<SystemLockable*>(system));
    EXPECT_EQ(threadData().homeSystem, nullptr) << "the home system is given back with the lock";
    EXPECT_EQ(system->SystemLockable::lock.depthOfCurrentThread(), 0);
    own->setOwner(nullptr);
}

// One host and one client on 127.0.0.1: the host's phase reaches the client's reader.
TEST_F(ObjectMotion, AHostsPhaseReachesAReadyPlayer)
{
    registerMotionMessages();
    const uint16_t port = nettest::freeUdpPort();
    ASSERT_NE(port, 0);
    configSettings.sConnectionPassword = "motion";
    NetworkManager host;
    host.openServer(port);
    ASSERT_TRUE(host.server);
    std::vector<std::unique_ptr<NetworkManager>> clients;
    clients.push_back(std::make_unique<NetworkManager>());
    NetworkManager& client = *clients.back();
    ASSERT_TRUE(client.connectToServer("127.0.0.1", port));
    // Waits for both ends, because the phase below goes to the players the host knows.
    ASSERT_TRUE(nettest::pumpUntil(host, clients, [&] { return client.connected && host.playerCount() == 1; }));

    empire* seer = addPlayerEmpire();
    // Makes the fixture's system visible to the player's empire, so the pass does not leave it
    // out.
    seer->seeAll = true;
    // Host and client share this process, so the same object is written by the host and found
    // again by the client's reader.
    qvtest::Body* ship = replica({5, 5, 5});
    PeerGuid guid = unassignedGuid;
    host.forEachPlayer([&](PeerGuid g, const NetworkPlayer&) { guid = g; });
    host.getPlayer(guid).ready = true;
    // Set for this one call and cleared before the managers are pumped, so the updates below run
    // without a current galaxy.
    universeState.currentGalaxy = galaxy;
    // Phase 2, because the ship's system is the first one in the galaxy.
    host.sendMotionPhase(2, 1);
    universeState.currentGalaxy = nullptr;
    const bool arrived =
        nettest::pumpUntil(host, clients, [&] { return motionRecordsApplied() > 0; });
    EXPECT_TRUE(arrived) << "the record of " << ship->getUID() << " never arrived";
    client.shutdown();
    host.shutdown();
}

} // namespace
