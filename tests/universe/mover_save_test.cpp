// Mover records: byte-exact round trips, the layout, old versions, resolving targets after the tree is loaded,
// and the errors that damaged records raise.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "foundation/post_object_tree.h"
#include "foundation/save_file.h"
#include "tests/support/temp_home.h"
#include "tests/universe/mover_fixture.h"
#include "universe/internal/mover_save.h"

using irr::core::vector3df;

namespace qvtest {
namespace {

// Little-endian byte images, to spell records out by hand.
template <class T>
std::string bytesOf(T value)
{
    // Copies the value as it lies in memory, so 32767 as a uint16_t becomes FF 7F on a
    // little-endian machine.
    std::string out(sizeof(T), '\0');
    std::memcpy(out.data(), &value, sizeof(T));
    return out;
}
// The casts fix each field's width, whatever the type of the literal passed in; a wrong width
// would shift everything behind it in the record.
std::string u8(unsigned v) { return bytesOf(uint8_t(v)); }
std::string u16(unsigned v) { return bytesOf(uint16_t(v)); }
std::string u32(unsigned v) { return bytesOf(uint32_t(v)); }
std::string f32(float v) { return bytesOf(v); }
std::string vec(float x, float y, float z) { return f32(x) + f32(y) + f32(z); }
std::string floats(std::initializer_list<float> values)
{
    std::string out;
    for (float v : values)
        out += f32(v);
    return out;
}

// Tests go through real save files in a temporary home. saveBytes gives the record a mover writes,
// load turns a record spelled by hand into a mover, and errorOf gives the error that a bad one
// raises. Links to objects that are not registered yet wait in the post-load queue, so a test that
// needs them must create the objects and then call runPostLoadSteps.
class MoverSaveTest : public MoverTest {
protected:
    // Gives the path without an extension: the reader and writer take it like this, while the raw
    // streams open the same name with .qvs added.
    std::string at(const std::string& name) const { return (home.path() / name).string(); }

    std::string saveBytes(const MoveHandler& mover)
    {
        SaveFileWriter out(at("mover"));
        mover.save(out);
        // The file is read back only after the commit, and a failed commit fails the test.
        EXPECT_TRUE(out.commit());
        std::ifstream in(at("mover.qvs"), std::ios::binary);
        // Drops the eight header bytes, four of "$qvs" and four of version, so that records can be
        // compared alone.
        return std::string(std::istreambuf_iterator<char>(in), {}).substr(8);
    }

    // Reads one record of a file of `version`; the record must use every byte.
    std::unique_ptr<MoveHandler> load(const std::string& record, int32_t version = saveFileCurrentVersion)
    {
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the reader opens the file.
        std::ofstream(at("crafted.qvs"), std::ios::binary) << "$qvs" << bytesOf(version) << record;
        SaveFileReader in(at("crafted"));
        std::unique_ptr<MoveHandler> mover = readMover(in);
        EXPECT_EQ(in.bytesLeft(), 0u) << "the record was not read to its end";
        return mover;
    }

    // The SaveFileError a record raises, or {0, ""}.
    std::pair<int, std::string> errorOf(const std::string& record, int32_t version = saveFileCurrentVersion)
    {
        // Any mover that is read is discarded, and unlike load this does not ask whether bytes are
        // left over.
        try {
            std::ofstream(at("crafted.qvs"), std::ios::binary) << "$qvs" << bytesOf(version) << record;
            SaveFileReader in(at("crafted"));
            readMover(in);
        } catch (const SaveFileError& e) {
            return {e.code, e.message};
        }
        return {0, ""};
    }

    TempHome home;
    SaveLoadScope scope; // each test's post-load steps are its own
};

TEST_F(MoverSaveTest, AMobileMoverRecordIsLaidOutFieldByField)
{
    MobileMover mover;
    mover.setThrust(2);
    mover.setFaceAim(true);
    mover.setDestination({1, 2, 3}, {4, 5, 6});
    // In order: kind 2, thrust, acceleration limit (never set here, so its default of 1e35), aim
    // byte, mode 1 for a destination, two vectors, and the parked byte.
    EXPECT_EQ(saveBytes(mover), u8(2) + f32(2) + f32(1e35f) + u8(1) + u8(1) + vec(1, 2, 3) + vec(4, 5, 6) + u8(0));

    Body* target = addBody(kindPlanet, {});
    mover.setTargetOffset(target, {7, 8, 9});
    mover.setParked(true);
    // Parking has created the sub-mover, so the pointer can be used without a check.
    OrbitOtherMover& orbit = *mover.getOrbit();
    orbit.setOrbit(10, 2, 4, 0.5f, 0.25f, 0, 1, 3);
    orbit.offset.set(1, 1, 1);
    // A year position of 0.5 is stored as 0.5 * 65535 = 32767.5, cut to 32767. The year length is
    // derived by setOrbit, so it is taken from the orbit itself.
    const std::string orbitRecord = floats({0.25f, 10, 10, 0, 3, orbit.yearLength}) + u16(32767);
    // Parking dropped the target: the record goes back to a destination, here the offset left behind.
    EXPECT_EQ(saveBytes(mover), u8(2) + f32(2) + f32(1e35f) + u8(1) + u8(1) + vec(7, 8, 9) + vec(0, 0, 0) + u8(1) +
                                    u8(3) + orbitRecord + u32(0) + u8(0) + vec(1, 1, 1));
}

TEST_F(MoverSaveTest, EveryKindOfMoverRoundTripsByteForByte)
{
    Body* planet = addBody(kindPlanet, {}, nullptr, 30);
    Body* leader = addShip({100, 0, 0}, 5);
    // Factories instead of movers, because the formation case needs a second, fresh mover after
    // its first has been moved into a ship.
    std::vector<std::pair<const char*, std::function<std::unique_ptr<MoveHandler>()>>> makers = {
        {"flying to a point in a frame", [] {
             auto m = std::make_unique<MobileMover>();
             m->setThrust(12.5f);
             m->setAccelerationLimit(3);
             m->setDestination({-4, 5.5f, 1e6f}, {0.25f, 0, -9});
             return m;
         }},
        {"flying to a target", [&] {
             auto m = std::make_unique<MobileMover>();
             m->setThrust(1);
             m->setTarget(leader);
             return m;
         }},
        {"in formation, latched", [&] {
             auto m = std::make_unique<MobileMover>();
             m->setThrust(2);
             m->setTargetOffset(leader, {10, 0, -10});
             return m;
         }},
        {"parked in orbit", [&] {
             auto m = std::make_unique<MobileMover>();
             m->setParked(true);
             Body* ship = addBody(kindHulled, {40, 3, 5});
             m->orbitAround(planet, *ship);
             // 0.123 has no exact 16-bit form: 0.123 * 65535 is about 8060.8, stored as 8060.
             // Loading and saving again must give 8060 once more and not drift downwards.
             m->getOrbit()->yearPosition = 0.123f;
             return m;
         }},
        {"an orbit about a point", [] {
             auto m = std::make_unique<OrbitMover>();
             m->setOrbit(300, 2, 4, 1.0f / 3, 2, 0.4f, 0.8f, 7);
             m->centre.set(1, 2, 3);
             return m;
         }},
        {"an idle orbit about another object's place", [] {
             auto m = std::make_unique<OrbitOtherMover>();
             m->setOrbit(30, 1, 1, 0.999f, 0, 0, 1, 0);
             m->active = false;
             m->offset.set(5, 6, 7);
             return m;
         }},
    };
    for (const auto& [what, make] : makers) {
        SCOPED_TRACE(what);
        // Only the formation case enters here: the cast leaves out plain orbits, and offset mode
        // leaves out the other mobile movers.
        std::unique_ptr<MoveHandler> original = make();
        if (auto* m = dynamic_cast<MobileMover*>(original.get()); m && m->getOffsetMode()) {
            // Latch the formation the way the tick does.
            Body* wing = addBody(kindHulled, {110, 0, -10}, std::move(original));
            // The wing is at (110, 0, -10), which is the leader's (100, 0, 0) plus the offset (10,
            // 0, -10). It is already in its place, so a single tick is enough to latch.
            tickMover(wing, 0.1f);
            ASSERT_TRUE(moverOf(wing).getFormationLatch());
            // The first mover now belongs to the wing, so the common checks below need a new one.
            original = make();
            const std::string latched = saveBytes(*wing->getMover());
            // The mode follows the kind, two floats and the aim byte, at index 10. Its value 14 is
            // 2 for a target, 4 for an offset and 8 for the latch.
            EXPECT_EQ(latched[1 + 4 + 4 + 1], char(14)) << "mode: target, offset, latched";
            EXPECT_EQ(saveBytes(*load(latched)), latched) << what;
        }
        const std::string first = saveBytes(*original);
        std::unique_ptr<MoveHandler> loaded = load(first);
        runPostLoadSteps();
        ASSERT_NE(loaded, nullptr) << what;
        EXPECT_EQ(loaded->getKind(), original->getKind()) << what;
        const std::string second = saveBytes(*loaded);
        EXPECT_EQ(second, first) << what;
        // A second generation shows whether values settle after one load or keep changing with
        // each save.
        std::unique_ptr<MoveHandler> again = load(second);
        runPostLoadSteps();
        EXPECT_EQ(saveBytes(*again), first) << what << ": saved again";
    }
}

TEST_F(MoverSaveTest, LoadedLinksReachTheirObjects)
{
    // The target and the orbit centre are loaded after the mover: post-load steps attach them.
    const std::string record = u8(2) + f32(1) + f32(1e35f) + u8(0) + u8(14) + u32(9001) + vec(5, 0, 0) + u8(1) +
                               u8(3) + floats({0, 20, 20, 0, 0, 100}) + u16(0) + u32(9002) + u8(0) + vec(0, 0, 0);
    std::unique_ptr<MoveHandler> loaded = load(record);
    auto& mover = dynamic_cast<MobileMover&>(*loaded);
    EXPECT_EQ(mover.getTarget(), nullptr);
    // One step waits for the target 9001 and one for the orbit centre 9002; neither is registered
    // yet.
    EXPECT_EQ(postLoadStepCount(), 2u);
    // The UID is passed in explicitly, because the queued steps look for exactly the numbers in
    // the record.
    Body* leader = new Body(kindHulled, nullptr, 9001);
    leader->setParent(system);
    Body* planet = new Body(kindPlanet, nullptr, 9002);
    planet->setParent(system);
    runPostLoadSteps();
    EXPECT_EQ(mover.getTarget(), leader);
    EXPECT_TRUE(mover.getOffsetMode());
    EXPECT_EQ(mover.getDestination(), vector3df(5, 0, 0));
    EXPECT_TRUE(mover.getFormationLatch()) << "kept from the file";
    EXPECT_EQ(mover.getOrbit()->getCentre(), planet);
    EXPECT_TRUE(mover.isParked());
    // The orbit's active byte is 0 in the record, so the ship is parked without orbiting.
    EXPECT_FALSE(mover.isOrbiting());

    // A target already registered is attached at once.
    std::unique_ptr<MoveHandler> direct = load(u8(2) + f32(1) + f32(1e35f) + u8(0) + u8(2) + u32(9001) + u8(0));
    // No post-load steps run in between: the leader is registered by now, so reading alone finds
    // it.
    EXPECT_EQ(dynamic_cast<MobileMover&>(*direct).getTarget(), leader);
}

TEST_F(MoverSaveTest, ATargetThatNeverLoadsLeavesTheShipIdleWhereItIs)
{
    Body* ship = addBody(kindHulled, {50, 60, 70},
                         load(u8(2) + f32(1) + f32(1e35f) + u8(0) + u8(2) + u32(777) + u8(0)));
    // Nothing with UID 777 exists, so the step runs and finds no target.
    runPostLoadSteps();
    ship->velocity.set(0, 0, 0);
    tickMover(ship, 0.1f);
    EXPECT_EQ(moverOf(ship).getTarget(), nullptr);
    // getPosition is absolute: (50, 60, 70) in a system at (1000, 0, 0) gives (1050, 60, 70). The
    // tick must put this in place of a destination the record never held.
    EXPECT_EQ(moverOf(ship).getDestination(), ship->getPosition()) << "not the system's centre";
}

TEST_F(MoverSaveTest, AYearPositionKeepsOnlyItsFraction)
{
    // Whole turns are dropped and negative positions wrap: -0.25 and 2.75 both leave 0.75, and
    // 0.75 * 65535 = 49151.25 is stored as 49151. A full turn of 1.0 becomes 0.
    for (const auto& [position, stored] : {std::pair{1.0f, 0u}, {0.5f, 32767u}, {-0.25f, 49151u}, {2.75f, 49151u}}) {
        OrbitMover orbit;
        orbit.yearPosition = position;
        const std::string record = saveBytes(orbit);
        // Skips the kind byte and six floats to reach the two bytes of the year position.
        EXPECT_EQ(record.substr(1 + 24, 2), u16(stored)) << position;
    }
}

TEST_F(MoverSaveTest, OldVersionsReadTheirOwnLayouts)
{
    const std::string eight = floats({0.5f, 1, 2, 3, 40, 50, 6, 0.75f}); // discYaw .. yearPosition, old order
    // Each record holds exactly the fields of its version. Since load demands that every byte is
    // used, a field read in the wrong version fails even when the check would pass.
    struct Case {
        const char* what;
        int32_t version;
        std::string record;
        std::function<void(MoveHandler&)> check;
    };
    // For checks on what both orbit kinds share; a mover that is no orbit makes the reference cast
    // throw.
    const auto orbitOf = [](MoveHandler& m) -> OrbitMoverBase& { return dynamic_cast<OrbitMoverBase&>(m); };
    const Case cases[] = {
        {"v20 orbit: no active byte, no centre", 20, u16(1) + u8(0) + eight,
         [&](MoveHandler& m) {
             auto& o = dynamic_cast<OrbitMover&>(m);
             EXPECT_TRUE(o.active);
             EXPECT_EQ(o.centre, vector3df());
             EXPECT_EQ(o.depthAxis, 2);
             EXPECT_EQ(o.yearPosition, 0.75f);
             EXPECT_FLOAT_EQ(o.cosYaw, std::cos(0.5f));
         }},
        {"v21 orbit: the active byte", 21, u16(1) + u8(0) + eight + u8(0),
         [&](MoveHandler& m) { EXPECT_FALSE(orbitOf(m).active); }},
        {"v20 orbit about an object: active byte, no offset", 20, u16(1) + u8(1) + eight + u32(0) + u8(0),
         [&](MoveHandler& m) { EXPECT_FALSE(dynamic_cast<OrbitOtherMover&>(m).active); }},
        {"v19 orbit about an object: no active byte", 19, u16(3) + eight + u32(0),
         [&](MoveHandler& m) { EXPECT_TRUE(orbitOf(m).active); }},
        {"v35 orbit about an object: the offset", 35, u16(3) + eight + u32(0) + u8(1) + vec(1, 2, 3),
         [&](MoveHandler& m) { EXPECT_EQ(dynamic_cast<OrbitOtherMover&>(m).offset, vector3df(1, 2, 3)); }},
        {"v35 mobile: three floats, no aim byte", 35,
         u16(2) + floats({4, 99, 8}) + u8(1) + vec(1, 1, 1) + vec(0, 0, 0) + u8(0),
         [&](MoveHandler& m) {
             // The middle float, 99, belongs to the old layout only. It must be skipped, so
             // neither getter may return it.
             auto& mm = dynamic_cast<MobileMover&>(m);
             EXPECT_EQ(mm.getThrust(), 4);
             EXPECT_EQ(mm.getAccelerationLimit(), 8);
         }},
        {"v23 mobile: no parked byte", 23, u16(2) + floats({4, 99, 8}) + u8(1) + vec(1, 1, 1) + vec(0, 0, 0),
         [&](MoveHandler& m) { EXPECT_FALSE(dynamic_cast<MobileMover&>(m).isParked()); }},
        {"v42 mobile: the aim byte", 42, u16(2) + floats({4, 8}) + u8(1) + u8(1) + vec(1, 1, 1) + vec(0, 0, 0) + u8(0),
         [&](MoveHandler& m) { EXPECT_TRUE(dynamic_cast<MobileMover&>(m).getFaceAim()); }},
        {"v44 parked mobile with an old orbit record", 44,
         u16(2) + floats({4, 8}) + u8(0) + u8(1) + vec(1, 1, 1) + vec(0, 0, 0) + u8(1) + u16(1) + u8(1) + eight +
             u32(0) + u8(1) + vec(0, 0, 0),
         [&](MoveHandler& m) { EXPECT_TRUE(dynamic_cast<MobileMover&>(m).isOrbiting()); }},
        {"v45 one-byte kind, compact orbit", 45, u8(1) + floats({0, 9, 9, 0, 0, 10}) + u16(65535) + u8(1) + vec(0, 0, 0),
         [&](MoveHandler& m) { EXPECT_EQ(orbitOf(m).yearPosition, 1.0f); }},
    };
    // Up to version 44 the kind takes two bytes, from 45 on one. The stored 65535 of the last case
    // reads as exactly 1.0, a value that saving would turn into 0.
    for (const Case& c : cases) {
        std::unique_ptr<MoveHandler> mover = load(c.record, c.version);
        ASSERT_NE(mover, nullptr) << c.what;
        c.check(*mover);
    }
    EXPECT_EQ(load(u8(9)), nullptr) << "an unknown kind has no mover";
    // 0x0700 has a low byte of 0, which is no mover kind; both bytes are still consumed, or load
    // would report a remainder.
    EXPECT_EQ(load(u16(0x0700), 44), nullptr) << "only the low byte of an old kind counts";
}

TEST_F(MoverSaveTest, ParkedRecordsOfAnotherKindAreReadAndDropped)
{
    // The sub-record is a mobile mover whose own target would be resolved later: it goes, and its step with it.
    const std::string inner = u8(2) + f32(1) + f32(1) + u8(0) + u8(2) + u32(4242) + u8(0);
    std::unique_ptr<MoveHandler> loaded =
        load(u8(2) + f32(1) + f32(1) + u8(0) + u8(1) + vec(0, 0, 0) + vec(0, 0, 0) + u8(1) + inner);
    // An unregistered target normally queues a step. The sub-mover holding it has been destroyed,
    // so a step left behind would later work on a dead object.
    EXPECT_EQ(postLoadStepCount(), 0u);
    auto& mover = dynamic_cast<MobileMover&>(*loaded);
    EXPECT_TRUE(mover.isParked());
    // The record's own sub-mover was dropped, so a new, inactive orbit has to take its place.
    ASSERT_NE(mover.getOrbit(), nullptr) << "a parked mover always has its sub-mover";
    EXPECT_FALSE(mover.isOrbiting());
}

TEST_F(MoverSaveTest, DamagedRecordsFailWithTheirError)
{
    // Everything before the mode byte, so that each case can go on with the mode it wants.
    const std::string mobileHead = u8(2) + f32(1) + f32(1) + u8(0);
    struct Case {
        const char* what;
        int32_t version;
        std::string record;
        int code;
        std::string message;
    };
    std::string deep;
    // Every round ends with parked set to 1, which makes the next round its sub-record. The data
    // stops after the last one, yet the expected error is an invalid state and not an early end:
    // the reader must give up on the depth first.
    for (int i = 0; i < 1000; ++i)
        deep += mobileHead + u8(1) + vec(0, 0, 0) + vec(0, 0, 0) + u8(1);
    const Case cases[] = {
        {"mode 0", 52, mobileHead + u8(0), 5, "Invalid mobile mover state"},
        {"mode with only the offset bit", 52, mobileHead + u8(4) + u32(1), 5, "Invalid mobile mover state"},
        {"old orbit type 2", 44, u16(1) + u8(2), 5, "Invalid Orbit Type"},
        {"parked records nested without end", 52, deep, 5, "Invalid mobile mover state"},
    };
    for (const Case& c : cases) {
        const auto [code, message] = errorOf(c.record, c.version);
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }
    // Records that failed halfway must not leave steps for movers that no longer exist.
    EXPECT_EQ(postLoadStepCount(), 0u);
}

TEST_F(MoverSaveTest, EveryTruncatedRecordFailsAsUnexpectedEOF)
{
    MobileMover mover;
    mover.setThrust(3);
    Body* planet = addBody(kindPlanet, {}, nullptr, 30);
    Body* ship = addBody(kindHulled, {40, 0, 0});
    mover.setParked(true);
    // Orbiting fills in the sub-record with its centre, so the cuts also fall inside nested data.
    mover.orbitAround(planet, *ship);
    OrbitMover orbit;
    for (const std::string& full : {saveBytes(mover), saveBytes(orbit)}) {
        // Starts with an empty record and stops one byte before the full one, so a cut falls
        // within and between all the fields.
        for (size_t length = 0; length < full.size(); ++length) {
            SCOPED_TRACE(testing::Message() << "cut at " << length << " of " << full.size());
            const auto [code, message] = errorOf(full.substr(0, length));
            ASSERT_EQ(code, 4);
            ASSERT_EQ(message, "Unexpected EOF");
        }
    }
    EXPECT_EQ(postLoadStepCount(), 0u) << "a failed record queues nothing";
}

} // namespace
} // namespace qvtest
