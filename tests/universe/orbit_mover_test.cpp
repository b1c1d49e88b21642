// The orbit movers: the ellipse over a year, the year's wrap, centres in the same or another frame, lost centres,
// and the prediction the drawing code reads.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/universe/mover_fixture.h"

using irr::core::vector3df;

namespace qvtest {
namespace {

// Ticks orbit movers on test bodies and compares the resulting place, velocity and rotation with
// values worked out from the orbit's own axes and year. `setOrbit` turns radius, eccentricity and
// angles into axes and a year length; a tick then moves the year position on and places the body
// from it. Tests keep a reference to a mover before handing its ownership to the body, so they can
// read the orbit's state afterwards. A tick of zero puts a body on its orbit without moving the
// year on, which several tests use as their starting point.
constexpr float pi = std::numbers::pi_v<float>;

class OrbitTest : public MoverTest {
protected:
    // An eccentric, tilted, turned orbit: radius 100, eccentricity 0.5 (counts as 2), pitch 0.3, yaw 0.7.
    static void tiltedOrbit(OrbitMoverBase& orbit, float yearPosition = 0)
    {
        // The last four arguments are the yaw 0.7, the pitch 0.3, the eccentricity 0.5 and three
        // days per year; the one before them is the place in the year, a fraction from 0 to 1.
        orbit.setOrbit(100, 2, 4, yearPosition, 0.7f, 0.3f, 0.5f, 3);
        // An OrbitMover that is not active leaves its body where it is.
        orbit.active = true;
    }
};

TEST_F(OrbitTest, SetOrbitGivesTheYearAndTheAxes)
{
    OrbitMover orbit;
    tiltedOrbit(orbit);
    // g = |100 x (2 x 0.5 + 0.5)| / 4 = 37.5; year = 4 g sqrt(g) / 2.
    EXPECT_NEAR(orbit.yearLength, 2 * 37.5f * std::sqrt(37.5f), 1e-2f);
    EXPECT_FLOAT_EQ(orbit.depthAxis, 100);
    // The eccentricity of 0.5 stretches the radius to 100 x 2 = 200, and the pitch splits that
    // into about 191.1 of width and 59.1 of height. The depth axis keeps the plain radius.
    EXPECT_FLOAT_EQ(orbit.widthAxis, std::cos(0.3f) * 200);
    EXPECT_FLOAT_EQ(orbit.heightAxis, std::sin(0.3f) * 200);
    EXPECT_FLOAT_EQ(orbit.sinYaw, std::sin(0.7f));
    EXPECT_FLOAT_EQ(orbit.cosYaw, std::cos(0.7f));
}

TEST_F(OrbitTest, AnOrbitMoverTracesItsEllipseOverAYear)
{
    auto mover = std::make_unique<OrbitMover>();
    tiltedOrbit(*mover);
    mover->centre.set(10, 20, 30);
    OrbitMover& orbit = *mover;
    Body* comet = addBody(kindOddity, {}, std::move(mover));
    // The year comes to about 459.3, so each tick lasts about 0.92 and moves the year position on
    // by 0.002.
    const float year = orbit.yearLength, dt = year / 500;
    tickMover(comet, 0); // places it at the start of the year
    const vector3df start = comet->position;
    for (int i = 1; i <= 500; ++i) {
        SCOPED_TRACE(testing::Message() << "tick " << i);
        const vector3df before = comet->position;
        tickMover(comet, dt);
        // Undo the disc's turn: the local point must lie on the ellipse with the width and depth axes, its height
        // following the depth.
        const vector3df p = comet->position - orbit.centre;
        // The yaw turns a local point into X = cos x - sin z and Z = sin x + cos z; the transposed
        // turn used here recovers x and z.
        const float x = std::cos(0.7f) * p.X + std::sin(0.7f) * p.Z, z = -std::sin(0.7f) * p.X + std::cos(0.7f) * p.Z;
        ASSERT_NEAR((x / orbit.widthAxis) * (x / orbit.widthAxis) + (z / orbit.depthAxis) * (z / orbit.depthAxis), 1,
                    1e-3f) << "tick " << i;
        ASSERT_NEAR(p.Y, z / orbit.depthAxis * orbit.heightAxis, 1e-2f);
        // The velocity is the displacement over the tick divided by its length, not the tangent of
        // the ellipse, so the place before the tick is needed to check it.
        ASSERT_LE(comet->velocity.getDistanceFrom((comet->position - before) / dt), 1e-3f * comet->velocity.getLength());
        // Both ends of the range are accepted: after 500 rounded additions the position may end
        // just short of 1 or already be wrapped to just above 0.
        ASSERT_GE(orbit.yearPosition, 0);
        ASSERT_LE(orbit.yearPosition, 1);
        // The rotation follows the place in the year and is not reduced to one turn: with three
        // days per year it reads 540 degrees at half a year.
        ASSERT_NEAR(comet->rotation.Y, orbit.yearPosition * 360 * 3, 1e-3f);
    }
    EXPECT_LE(comet->position.getDistanceFrom(start), 0.2f) << "back after one year";
}

TEST_F(OrbitTest, ATickOfZeroPlacesWithoutTouchingTheMotion)
{
    auto mover = std::make_unique<OrbitMover>();
    tiltedOrbit(*mover, 0.5f);
    Body* comet = addBody(kindOddity, {1, 2, 3}, std::move(mover));
    comet->velocity.set(7, 8, 9);
    comet->acceleration.set(1, 1, 1);
    // The body jumps from {1, 2, 3} to its orbit. With no time passed there is nothing to divide
    // that jump by, so velocity and acceleration must keep the values set above.
    tickMover(comet, 0);
    EXPECT_NE(comet->position, vector3df(1, 2, 3));
    EXPECT_EQ(comet->velocity, vector3df(7, 8, 9));
    EXPECT_EQ(comet->acceleration, vector3df(1, 1, 1));
    EXPECT_NEAR(comet->rotation.Y, 0.5f * 360 * 3, 1e-3f);
}

TEST_F(OrbitTest, TheYearWrapsIntoItsRangeAndAnEmptyYearStaysFinite)
{
    struct Case {
        float yearLength, start, dt, expected;
    };
    // Traced: 0.9 + 2/10 = 1.1 wraps to 0.1; 0.5 + 37/10 = 4.2 drops four whole years to 0.2; -0.3
    // + 1/10 = -0.2 stays negative, as the wrap does not lift it; a year of length 0 leaves 0.4
    // unmoved.
    for (const Case c : {Case{10, 0.9f, 2, 0.1f}, Case{10, 0.5f, 37, 0.2f}, Case{10, -0.3f, 1, -0.2f},
                         Case{0, 0.4f, 1, 0.4f}}) {
        auto mover = std::make_unique<OrbitMover>();
        mover->active = true;
        // The fields are set directly because `setOrbit` would work out a year length of its own.
        mover->yearLength = c.yearLength;
        mover->radius = mover->widthAxis = mover->depthAxis = 50;
        mover->yearPosition = c.start;
        OrbitMover& orbit = *mover;
        Body* comet = addBody(kindOddity, {}, std::move(mover));
        tickMover(comet, c.dt);
        EXPECT_NEAR(orbit.yearPosition, c.expected, 1e-5f) << c.start << " + " << c.dt;
        EXPECT_TRUE(std::isfinite(comet->position.X) && std::isfinite(comet->velocity.X)) << c.yearLength;
        comet->kill(true);
    }
}

TEST_F(OrbitTest, AnInactiveOrbitLeavesTheObjectAndPredictsItStill)
{
    auto mover = std::make_unique<OrbitMover>();
    tiltedOrbit(*mover);
    mover->active = false;
    Body* comet = addBody(kindOddity, {4, 5, 6}, std::move(mover));
    comet->rotation.set(1, 2, 3);
    tickMover(comet, 1);
    EXPECT_EQ(comet->position, vector3df(4, 5, 6));
    // The prediction for any time is the present place, matching the tick, which does not move an
    // inactive orbit either.
    EXPECT_EQ(comet->getMover()->getFuturePosition(3, *comet), vector3df(4, 5, 6));
    EXPECT_EQ(comet->getMover()->getDisplacement(3, *comet), vector3df());
    EXPECT_EQ(comet->getMover()->getRotation(3, *comet), vector3df(1, 2, 3));
}

TEST_F(OrbitTest, PredictionMatchesWhereTheTickWillPutTheObject)
{
    // A moon about a planet that itself orbits: the prediction asks the planet's mover too.
    auto planetMover = std::make_unique<OrbitMover>();
    tiltedOrbit(*planetMover);
    Body* planet = addBody(kindPlanet, {}, std::move(planetMover));
    auto moonMover = std::make_unique<OrbitOtherMover>();
    // Eccentricity 1 and no angles give a flat circle of radius 20, starting a tenth into its
    // year, with two days per year.
    moonMover->setOrbit(20, 2, 4, 0.1f, 0, 0, 1, 2);
    moonMover->offset.set(0, 5, 0);
    moonMover->setCentre(planet);
    Body* moon = addBody(kindPlanet, {}, std::move(moonMover));
    tickMover(planet, 0);
    tickMover(moon, 0);
    const float t = 0.75f;
    const vector3df before = moon->position;
    // All three predictions are taken before either body ticks, since they look ahead from the
    // present state of both movers.
    const vector3df predicted = moon->getMover()->getFuturePosition(t, *moon);
    const vector3df displacement = moon->getMover()->getDisplacement(t, *moon);
    const vector3df turned = moon->getMover()->getRotation(t, *moon);
    // The planet has to tick first, because the moon is placed around the planet's current
    // position. In the other order the moon would circle the place the planet has just left and
    // miss the prediction.
    tickMover(planet, t);
    tickMover(moon, t);
    EXPECT_LE(predicted.getDistanceFrom(moon->position), 1e-3f);
    EXPECT_LE((before + displacement).getDistanceFrom(predicted), 1e-3f);
    EXPECT_NEAR(turned.Y, moon->rotation.Y, 1e-3f);
}

TEST_F(OrbitTest, ACentreInAnotherFrameIsFollowedInAbsoluteTerms)
{
    Body* anchor = addBody(kindPlanet, {30, 0, 0}, nullptr, 10);
    auto mover = std::make_unique<OrbitOtherMover>();
    mover->setOrbit(20, 2, 4, 0, 0, 0, 1, 0);
    mover->setCentre(anchor);
    OrbitOtherMover& orbit = *mover;
    // The visitor hangs directly under the galaxy while the anchor sits in the system, so their
    // `position` values belong to different frames and only `getPosition()` can compare them.
    Body* visitor = addBody(kindHulled, {0, 0, 0}, std::move(mover), 1, galaxy);
    tickMover(visitor, 0.5f);
    const vector3df expected = anchor->getPosition() + orbit.orbitOffset(0);
    EXPECT_LE(visitor->getPosition().getDistanceFrom(expected), 1e-3f);
    // The prediction is given in the visitor's own frame, hence the comparison with `position`
    // here and not with the absolute place.
    EXPECT_LE(visitor->getMover()->getFuturePosition(0, *visitor).getDistanceFrom(visitor->position), 1e-3f);
}

TEST_F(OrbitTest, ALostCentreLeavesTheObjectCirclingWhereItWas)
{
    Body* planet = addBody(kindPlanet, {100, 0, 0}, nullptr, 10);
    auto mover = std::make_unique<OrbitOtherMover>();
    mover->setOrbit(20, 2, 4, 0.3f, 0, 0, 1, 0);
    mover->offset.set(1, 2, 3);
    mover->setCentre(planet);
    OrbitOtherMover& orbit = *mover;
    Body* moon = addBody(kindPlanet, {}, std::move(mover));
    tickMover(moon, 0.1f);
    // Copied before the kill, as the planet must not be read afterwards.
    const vector3df centreAt = planet->position;
    // Worked out while the mover still holds its first orbit: the place in the year it would reach
    // one more tick of 0.1 later.
    const float positionAfterNextTick = orbit.yearPosition + 0.1f / orbit.yearLength;
    planet->kill(true);
    tickMover(moon, 0.1f);
    EXPECT_EQ(orbit.getCentre(), nullptr);
    // Where the old orbit would have put it now: the centre where it died, the orbit offset, the offset.
    OrbitOtherMover reference;
    reference.setOrbit(20, 2, 4, positionAfterNextTick, 0, 0, 1, 0);
    EXPECT_LE(moon->position.getDistanceFrom(centreAt + reference.orbitOffset(0) + vector3df(1, 2, 3)), 1e-3f);
    // From now on it circles the fixed point `offset` at the same distance.
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(testing::Message() << "tick " << i);
        tickMover(moon, 1);
        // The new circle's radius is the distance of the last place, without the offset, from the
        // frame's origin. With the centre at 100 and the old radius 20 it lies between 80 and 120.
        ASSERT_NEAR((moon->position - orbit.offset).getLength(), (centreAt + reference.orbitOffset(0)).getLength(),
                    1e-2f);
    }
}

TEST_F(OrbitTest, ALostCentreOnAnOrbitHandsItsOrbitOn)
{
    auto centreMover = std::make_unique<OrbitMover>();
    tiltedOrbit(*centreMover, 0.6f);
    const OrbitMover& centreOrbit = *centreMover;
    Body* planet = addBody(kindPlanet, {}, std::move(centreMover));
    auto mover = std::make_unique<OrbitOtherMover>();
    mover->setOrbit(10, 2, 4, 0, 0, 0, 1, 4);
    mover->setCentre(planet);
    OrbitOtherMover& orbit = *mover;
    const float ownYear = orbit.yearLength;
    Body* moon = addBody(kindPlanet, {}, std::move(mover));
    planet->setFlag(objValid, false); // dead, but its mover still there to read
    tickMover(moon, 0.01f);
    planet->setFlag(objValid, true);  // so that its kill can run
    EXPECT_EQ(orbit.getCentre(), nullptr);
    EXPECT_FLOAT_EQ(orbit.yearLength, centreOrbit.yearLength);
    EXPECT_FLOAT_EQ(orbit.radius, 100);
    EXPECT_FLOAT_EQ(orbit.widthAxis, centreOrbit.widthAxis);
    EXPECT_FLOAT_EQ(orbit.discYaw, 0.7f);
    // The number of days grows with the year, so the moon keeps turning at the same speed: days
    // divided by year length is the same before and after.
    EXPECT_NEAR(orbit.daysPerYear, 4 * centreOrbit.yearLength / ownYear, 1e-3f);
    // Spread by at most own radius / (centre radius^2 x pi) around the centre's place in the year.
    EXPECT_NEAR(orbit.yearPosition, 0.6f, 10 / (100 * 100 * pi) + 1e-6f);
    EXPECT_TRUE(std::isfinite(moon->position.X));
}

TEST_F(OrbitTest, ARingOfOrbitCentresPredictsWithoutEndlessRecursion)
{
    auto first = std::make_unique<OrbitOtherMover>();
    auto second = std::make_unique<OrbitOtherMover>();
    first->setOrbit(10, 2, 4, 0, 0, 0, 1, 0);
    second->setOrbit(10, 2, 4, 0, 0, 0, 1, 0);
    OrbitOtherMover& a = *first;
    OrbitOtherMover& b = *second;
    Body* one = addBody(kindPlanet, {}, std::move(first));
    Body* two = addBody(kindPlanet, {5, 0, 0}, std::move(second));
    a.setCentre(two);
    b.setCentre(one);
    // Each mover's prediction asks the other's, so a result that comes back at all and is finite
    // is what counts; the test asks for no particular place.
    EXPECT_TRUE(std::isfinite(one->getMover()->getFuturePosition(1, *one).X));
    // The ring holds references both ways: break it so both can go.
    a.setCentre(nullptr);
    b.setCentre(nullptr);
}

} // namespace
} // namespace qvtest
