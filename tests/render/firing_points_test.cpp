// Firing and impact regions: which targets each kind accepts, the point it picks, its display segments, and the
// texts of the lines it refuses.
#include <gtest/gtest.h>

#include "foundation/random.h"
#include "render/resources/internal/firing_points.h"

using irr::core::vector3df;

namespace {

// Turns region lines into firing or impact regions and checks what those regions answer. A line
// names a kind, then gives comma-separated numbers: vectors and an angle in degrees, with a bank's
// further points after its angle. The tests ask a region for a point towards a target, which may
// be refused, or for a display segment by index; lines that cannot be read must throw. Picks among
// several places are random, so those tests repeat them and check the range, not one value.
std::unique_ptr<IFiringPoint> firing(const std::wstring& line)
{
    RegionList list;
    readFiringPoint(line, list);
    EXPECT_EQ(list.size(), 1u);
    // The region is moved out, so it outlives the list, which is destroyed on return.
    return std::move(list.front());
}

// Compares with a small tolerance, since directions are brought to unit length in floating point.
void expectNear(const vector3df& got, const vector3df& want)
{
    EXPECT_NEAR(got.X, want.X, 1e-5f);
    EXPECT_NEAR(got.Y, want.Y, 1e-5f);
    EXPECT_NEAR(got.Z, want.Z, 1e-5f);
}

struct ConeCase {
    const wchar_t* line;
    vector3df target;
    bool accepted;
};

TEST(FiringPoints, ConesAcceptTargetsWithinTheirAngle)
{
    // The angle is taken between the region's direction and the way from its centre to the target.
    // In the second row {100, 0, 10} minus {0, 0, 10} is {100, 0, 0}, square to +Z and outside 30
    // degrees. For {0.5, 0, 50} it is about 0.6 degrees, already too much for a cone of 0.
    const ConeCase cases[] = {
        {L"point, 0, 0, 10, 0, 0, 1, 30", {0, 0, 100}, true},
        {L"point, 0, 0, 10, 0, 0, 1, 30", {100, 0, 10}, false}, // 90 degrees off
        {L"point, 0, 0, 0, 0, 0, 1, 90", {100, 0, 1}, true},    // the facing half-space
        {L"point, 0, 0, 0, 0, 0, 1, 90", {100, 0, -1}, false},
        {L"point, 0, 0, 0, 0, 0, 1, 180", {0, 0, -100}, true},  // everything
        {L"point, 0, 0, 0, 0, 0, 1, 0", {0, 0, 50}, true},      // only straight along the direction
        {L"point, 0, 0, 0, 0, 0, 1, 0", {0.5f, 0, 50}, false},
        {L"point, 1, 2, 3, 0, 0, 1, 90", {1, 2, 3}, true},      // the centre itself: a cone of 90 or more
        {L"point, 1, 2, 3, 0, 0, 1, 60", {1, 2, 3}, false},
        {L"point, 0, 0, 0, 0, 0, 5, 30", {0, 0, 7}, true},      // the direction is made unit length
        {L"point, 0, 0, 0, 0, 0, 0, 180", {0, 0, 7}, false},    // a zero direction never passes
        {L"tri, 0, 0, 0, 1, 0, 0, 0, 1, 0, 60", {0.3f, 0.3f, 10}, true},
        {L"tri, 0, 0, 0, 0, 1, 0, 1, 0, 0, 60", {0.3f, 0.3f, 10}, false}, // the other vertex order faces away
        {L"line, -1, 0, 0, 1, 0, 0, 0, 1, 0, 45", {0, 10, 0}, true},
        {L"bank, 0, 0, 0, 1, 0, 0, 45, 5, 0, 0", {-10, 0, 0}, false},
    };
    for (const ConeCase& c : cases) {
        vector3df point;
        EXPECT_EQ(firing(c.line)->pickPoint(c.target, point), c.accepted) << c.line;
    }
}

TEST(FiringPoints, EachKindPicksAPointOfItsOwn)
{
    // A fixed seed makes the random picks below the same in each run.
    mtSeed(threadRandom(), 52);
    vector3df point;
    ASSERT_TRUE(firing(L"point, 0, 0, 10, 0, 0, 1, 30")->pickPoint({0, 0, 100}, point));
    expectNear(point, {0, 0, 10});

    const auto bank = firing(L"bank, 0, 0, 0, 1, 0, 0, 45, 5, 0, 0, 10, 0, 0");
    ASSERT_EQ(bank->getSegmentCount(), 3u);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(bank->pickPoint({100, 0, 0}, point));
        // Compared exactly, because a bank returns one of its given points and not a computed one.
        EXPECT_TRUE(point == vector3df(0, 0, 0) || point == vector3df(5, 0, 0) || point == vector3df(10, 0, 0));
        EXPECT_EQ(point.Y, 0.f);
    }
    const auto line = firing(L"line, -1, 0, 0, 1, 0, 0, 0, 1, 0, 90");
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(line->pickPoint({0, 10, 0}, point));
        EXPECT_GE(point.X, -1.f);
        EXPECT_LE(point.X, 1.f);
        EXPECT_EQ(point.Y, 0.f);
    }
    const auto tri = firing(L"tri, 0, 0, 0, 3, 0, 0, 0, 3, 0, 90");
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(tri->pickPoint({1, 1, 10}, point));
        // Centroid plus up to one of each corner's offset: near the triangle, in its plane.
        EXPECT_EQ(point.Z, 0.f);
        // The centroid is {1, 1, 0} and the corners' X offsets from it are -1, 2 and -1. With up
        // to one of each, X runs from 1 - 1 - 1 = -1 to 1 + 2 = 3.
        EXPECT_GE(point.X, -1.f);
        EXPECT_LE(point.X, 3.f);
    }
}

TEST(FiringPoints, BanksKeepWholeTriplesOnly)
{
    // The kind, source, direction and angle take 8 parts, 5, 0, 0 make it 11, and the leftover 7,
    // 8 are no full point and are dropped.
    const auto bank = firing(L"bank, 0, 0, 0, 1, 0, 0, 45, 5, 0, 0, 7, 8"); // 13 parts: two points
    ASSERT_EQ(bank->getSegmentCount(), 2u);
    vector3df from, to;
    bank->getSegment(1, from, to);
    expectNear(from, {5, 0, 0});
    expectNear(to, {5.25f, 0, 0});
}

struct SegmentCase {
    const wchar_t* line;
    unsigned index;
    vector3df from, to;
};

TEST(FiringPoints, DisplaySegmentsShowCentresAndEdges)
{
    // Segment 0 runs from the centre 0.25 along the direction: the line from 0 to 2 has its centre
    // at X = 1. Higher indexes give the edges, moved 0.01 along the direction. A triangle has
    // segments 0 to 3, and an index beyond them, such as 7, gives segment 0 again.
    const SegmentCase cases[] = {
        {L"point, 1, 2, 3, 0, 0, 1, 30", 0, {1, 2, 3}, {1, 2, 3.25f}},
        {L"line, 0, 0, 0, 2, 0, 0, 0, 1, 0, 30", 0, {1, 0, 0}, {1, 0.25f, 0}},
        {L"line, 0, 0, 0, 2, 0, 0, 0, 1, 0, 30", 1, {0, 0.01f, 0}, {2, 0.01f, 0}},
        {L"tri, 0, 0, 0, 3, 0, 0, 0, 3, 0, 30", 0, {1, 1, 0}, {1, 1, 0.25f}},
        {L"tri, 0, 0, 0, 3, 0, 0, 0, 3, 0, 30", 1, {0, 0, 0.01f}, {3, 0, 0.01f}},  // A to B
        {L"tri, 0, 0, 0, 3, 0, 0, 0, 3, 0, 30", 2, {0, 3, 0.01f}, {3, 0, 0.01f}},  // C to B
        {L"tri, 0, 0, 0, 3, 0, 0, 0, 3, 0, 30", 3, {0, 0, 0.01f}, {0, 3, 0.01f}},  // A to C
        {L"tri, 0, 0, 0, 3, 0, 0, 0, 3, 0, 30", 7, {1, 1, 0}, {1, 1, 0.25f}},
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index);
        vector3df from, to;
        firing(c.line)->getSegment(c.index, from, to);
        expectNear(from, c.from);
        expectNear(to, c.to);
    }
}

// The impact flag chooses the reader, as the same faulty line is refused with a different text by
// each.
struct RefusedCase {
    const wchar_t* line;
    bool impact;
    const char* text;
};

TEST(FiringPoints, RefusedLinesSayWhyAndAddNothing)
{
    // Kinds are matched by exact case, so "Point" is unknown. A line of only blanks and commas
    // counts as empty.
    const RefusedCase cases[] = {
        {L" , ,", false, "Empty line"},
        {L"point, 0, 0, 0, 0, 0, 1", false,
         "Firing points need a source vector, direction vector, and max-degrees-from angle"},
        {L"point, 0, 0, 0, 0, 0, 1", true,
         "Impact points need a source vector, direction vector, and max-degrees-from angle"},
        {L"bank, 0, 0, 0, 1, 0, 0", false,
         "Firing banks need at least a source vector, direction vector, and max-degrees-from angle"},
        {L"line, 0, 0, 0, 1, 0, 0, 0, 1, 0", false,
         "Firing lines need a start vector, end vector, direction vector, and max-degrees-from angle"},
        {L"line, 0, 0, 0, 1, 0, 0, 0, 1, 0", true,
         "Impact lines need a start vector, end vector, direction vector, and max-degrees-from angle"},
        {L"tri, 0, 0, 0, 1, 0, 0, 0, 1, 0", false, "Firing tris need a 3 vertex vectors and max-degrees-from angle"},
        {L"Point, 0, 0, 0, 0, 0, 1, 30", false, "Unrecognized firing point type"},
        {L"Point, 0, 0, 0, 0, 0, 1, 30", true, "Unrecognized impact region type"},
    };
    for (const RefusedCase& c : cases) {
        RegionList list;
        try {
            c.impact ? readImpactRegion(c.line, list) : readFiringPoint(c.line, list);
            // Reached only when the reader did not throw. The wide text goes through PrintToString
            // so that it can be written to the narrow message.
            ADD_FAILURE() << "accepted: " << testing::PrintToString(std::wstring(c.line));
        } catch (const RegionLineError& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
        // Stands after the catch, so it also proves that a refused line left no half-made region
        // behind.
        EXPECT_TRUE(list.empty());
    }
}

TEST(FiringPoints, PickingWalksRoundTheRegionsUntilOneAccepts)
{
    RegionList regions;
    // Two narrow cones back to back. From the first centre the target {0, 0, -50} lies 180 degrees
    // off its direction, from the second straight ahead, so the second must answer wherever the
    // walk starts.
    readFiringPoint(L"point, 0, 0, 1, 0, 0, 1, 10", regions);
    readFiringPoint(L"point, 0, 0, -1, 0, 0, -1, 10", regions);
    vector3df point;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(pickRegionPoint(regions, {0, 0, -50}, point));
        expectNear(point, {0, 0, -1});
    }
    // {50, 0, 0} is about 91 degrees off both directions, so a full round ends with false. An
    // empty list gives false too.
    EXPECT_FALSE(pickRegionPoint(regions, {50, 0, 0}, point));
    EXPECT_FALSE(pickRegionPoint(RegionList{}, {0, 0, 1}, point));
}

} // namespace
