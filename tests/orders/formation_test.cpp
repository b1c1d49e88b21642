// Fleet formations: the slots they give, that no two members share one, and how members are sent there.
#include <gtest/gtest.h>

#include <cmath>

#include "orders/fleet_ai.h"
#include "orders/fleet_formation.h"
#include "tests/orders/orders_fixture.h"
#include "universe/mobile_mover.h"

using namespace qvtest;
using irr::core::vector3df;

namespace {

const vector3df alongX(1, 0, 0), alongZ(0, 0, 1);

vector3df offsetOf(const fleet_formation& formation, unsigned index, const vector3df& facing)
{
    // A refused slot is recorded as a failure but does not stop the test; the caller then gets the
    // zero vector.
    vector3df offset;
    EXPECT_TRUE(formation.offsetOf(index, facing, offset));
    return offset;
}

struct SlotCase {
    const char* name;
    int type;
    unsigned members;
    unsigned index;
    vector3df expected; // for facing +x and spacing 10 (all radii 1)
};

// Facing +x with spacing s = 10: the sideways step A = (0, 0, 10), the layer step B = (0, -10, 0).
TEST(Formations, SlotsFollowTheLayoutOfEachKind)
{
    const float r15 = 15 * std::sqrt(3.f) / 2; // 15 sin 60 and the like
    // In walls and boxes the commander takes cell 0, so member i takes cell i + 1. A wall of 3 is
    // four ships in a 2 by 2 square: member 2 is cell 3, row 1, column 1, at (-10, 0, 10). A box
    // of 7 fills 2 by 2 by 2, and member 6 is its last cell. Escort rings hold 12, 30 degrees
    // apart: member 2 sits at 60 degrees, so Z is 15 cos 60 = 7.5. Member 12 opens a ring of
    // radius 30, and member 24 returns to radius 15 one layer down.
    const SlotCase cases[] = {
        {"wall of 3: member 0 beside the commander", FF_Wall, 3, 0, {0, 0, 10}},
        {"wall of 3: member 1 one row behind", FF_Wall, 3, 1, {-10, 0, 0}},
        {"wall of 3: member 2 behind at +A", FF_Wall, 3, 2, {-10, 0, 10}},
        {"box of 7: member 0 beside the commander", FF_Box, 7, 0, {0, 0, 10}},
        {"box of 7: member 6 in layer 1, row 1, column 1", FF_Box, 7, 6, {-10, -10, 10}},
        {"wedge: member 0 one spacing behind, half a layer up", FF_Wedge, 0, 0, {-10, -5, 0}},
        {"wedge: member 1 at -A", FF_Wedge, 0, 1, {-10, -5, -10}},
        {"wedge: member 3 in the second layer", FF_Wedge, 0, 3, {-10, 5, 0}},
        {"wedge: member 6 starts the second group", FF_Wedge, 0, 6, {-20, 0, 0}},
        {"escort of 12: member 0 ahead", FF_Escort, 12, 0, {1 + 0, 0, 15}},
        {"escort of 12: member 2 at 60 degrees", FF_Escort, 12, 2, {1 - r15, 0, 7.5f}},
        {"escort of 40: member 12 starts the second ring", FF_Escort, 40, 12, {1 + 0, 0, 30}},
        {"escort of 40: member 24 a layer below", FF_Escort, 40, 24, {1, -10, 15}},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto formation = createFormation(c.type);
        EXPECT_EQ(formation->getType(), c.type);
        // The wedge cases pass 0 here and still get their slots, since a wedge places by index
        // alone.
        formation->setMemberCount(c.members);
        formation->setMemberSize(1);
        const vector3df got = offsetOf(*formation, c.index, alongX);
        EXPECT_NEAR(got.X, c.expected.X, 1e-3f);
        EXPECT_NEAR(got.Y, c.expected.Y, 1e-3f);
        EXPECT_NEAR(got.Z, c.expected.Z, 1e-3f);
    }
}

TEST(Formations, SpacingGrowsWithTheLargestShipButNeverBelowTen)
{
    // Once a size is set, the spacing is four times it but at least 10: size 1 gives 4, raised to
    // 10; size 2.5 gives exactly 10; size 6 gives 24.
    auto wall = createFormation(FF_Wall);
    EXPECT_EQ(wall->getSpacing(), 4.f) << "until the first fleet tick";
    wall->setMemberSize(1);
    EXPECT_EQ(wall->getSpacing(), 10.f);
    wall->setMemberSize(2.5f);
    EXPECT_EQ(wall->getSpacing(), 10.f) << "exactly 10";
    wall->setMemberSize(6);
    EXPECT_EQ(wall->getSpacing(), 24.f);
    auto escort = createFormation(FF_Escort);
    escort->setMemberCount(3);
    // Size 20 would make the spacing 80, yet member 0 stays 15 from the commander's line.
    escort->setMemberSize(20);
    EXPECT_EQ(offsetOf(*escort, 0, alongX).Z, 15.f) << "rings keep their 15 whatever the spacing";
}

TEST(Formations, OnlyTheWedgePlacesBeforeItKnowsItsMembers)
{
    vector3df offset;
    for (int type : {FF_Wall, FF_Box, FF_Escort}) {
        SCOPED_TRACE(type);
        // No member count has been set yet, so these three must refuse; a count set to zero is
        // refused in the same way below.
        auto formation = createFormation(type);
        EXPECT_FALSE(formation->offsetOf(0, alongX, offset));
    }
    auto escort = createFormation(FF_Escort);
    escort->setMemberCount(0);
    EXPECT_FALSE(escort->offsetOf(0, alongX, offset)) << "no members: not ready";
    EXPECT_TRUE(createFormation(FF_Wedge)->offsetOf(0, alongX, offset));
}

// The slots of fleets of 1 to 40 members, level and facing along z, where the original layer step vanished.
TEST(Formations, NoTwoMembersShareASpot)
{
    for (int type : {FF_Wall, FF_Box, FF_Escort, FF_Wedge}) {
        // The third facing is a unit vector as well (0.36 + 0.64 = 1), so the steps are also tried
        // off the axes.
        for (const vector3df& facing : {alongX, alongZ, vector3df(0.6f, 0, 0.8f)}) {
            // Forty members carry an escort past its 24 to a layer and a wedge through several of
            // its groups of six, so clashes between layers and groups would show.
            for (unsigned members = 1; members <= 40; ++members) {
                SCOPED_TRACE(testing::Message() << "type " << type << ", " << members << " members, facing "
                                                << facing.X << "," << facing.Z);
                auto formation = createFormation(type);
                formation->setMemberCount(members);
                formation->setMemberSize(1);
                std::vector<vector3df> spots{{0, 0, 0}}; // the commander's
                if (type == FF_Escort)
                    spots.clear(); // escorts circle the commander and leave its own place free
                for (unsigned i = 0; i < members; ++i) {
                    const vector3df spot = offsetOf(*formation, i, facing);
                    // Each spot is compared with those before it, so every pair is checked once.
                    // The limit is a distance of 1, not mere inequality, so that rounding cannot
                    // hide a clash; the first one ends the test.
                    for (const vector3df& taken : spots)
                        ASSERT_GT(spot.getDistanceFrom(taken), 1.f) << "member " << i;
                    spots.push_back(spot);
                }
            }
        }
    }
}

class FormationPlacing : public OrdersTest {};

// A mover that cannot fly freely and keeps the last place it was sent to.
class RecordingMover : public DriftMover {
public:
    RecordingMover() : DriftMover(false) {}
    void setDestination(const vector3df& point, const vector3df& frameVelocity) override
    {
        // The point is only kept, not passed on to the base class, so the body does not steer for
        // it.
        sentTo = point;
        frame = frameVelocity;
    }
    vector3df sentTo, frame;
};

TEST_F(FormationPlacing, MembersFollowTheCommanderOrAreSentToItsPlace)
{
    objHulled* leader = ship({0, 0, 0}, us);
    // A moving leader gives the recorded frame velocity below a value that differs from zero.
    leader->velocity.set(3, 0, 0);
    // The fleet is built on the ship's present handler and then takes its place as the ship's
    // handler.
    auto* fleet = new FleetAI(&aiOf(leader));
    leader->setObjectAI(fleet);
    fleet_formation& wall = *fleet->getFormationObject();
    // No fleet tick runs here to fill these in, and a wall without a member count gives no slots.
    wall.setMemberCount(2);
    wall.setMemberSize(1);
    objHulled* flier = ship({-30, 0, 0}, us);
    auto recording = std::make_unique<RecordingMover>();
    // The reference is taken before ownership moves to the body; the mover itself stays where it
    // is, so it remains valid while the body keeps it.
    RecordingMover& sent = *recording;
    Body* bound = addBody(kindHulled, {30, 0, 0}, std::move(recording));
    wall.placeMember(flier, 0, fleet);
    EXPECT_EQ(moverOf(flier).getTarget(), leader);
    EXPECT_TRUE(moverOf(flier).getOffsetMode());
    EXPECT_EQ(moverOf(flier).getDestination(), vector3df(0, 0, 10)) << "the offset from the commander";
    // Index 0 is a valid slot, as the flier has just shown, so the commander is skipped for who it
    // is and not for its index.
    wall.placeMember(leader, 0, fleet);
    EXPECT_FALSE(moverOf(leader).getOffsetMode()) << "the commander is never placed";
    // A member without a free-flight mover is only told where its place is now, in the commander's frame.
    wall.placeMember(bound, 1, fleet);
    // The flier keeps an offset that moves with its target, but this mover gets a fixed point: the
    // leader's position plus slot 1, (-10, 0, 0). The leader's velocity goes along as the frame.
    EXPECT_EQ(sent.sentTo, leader->getPosition() + vector3df(-10, 0, 0));
    EXPECT_EQ(sent.frame, vector3df(3, 0, 0));
}

} // namespace
