// Free flight: to a point along the braking curve, drifting without thrust, frames, interception of moving
// targets, formations and lost targets. Flights are checked against integrations written here from the physics.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/universe/mover_fixture.h"
#include "universe/internal/intercept.h"

using irr::core::vector3df;

namespace qvtest {
namespace {

// The braking-curve flight along one line, in doubles: `left` is the distance to the point, `speed` the speed
// toward it. Each tick the speed moves toward sqrt(2 gap a) by at most a dt, or falls by a dt once arrived.
struct LineFlight {
    double left, speed = 0, accel = 0;
    double radius, a;

    // The order matters: the place advances with the speed and acceleration of the step before,
    // and only then is the new gap steered for. With 1000 to go, a = 10, radius 1 and dt = 0.1,
    // the first step leaves `left` at 1000, wants sqrt(2 x 999 x 10) = 141, and is held to a speed
    // of 1. The second step moves 0.1 + 0.05, to 999.85.
    void step(double dt)
    {
        left -= speed * dt + accel * dt * dt / 2;
        const double gap = left - radius;
        double next = gap > 0 ? speed + std::clamp(std::sqrt(2 * gap * a) - speed, -a * dt, a * dt)
                              : std::max(speed - a * dt, 0.0);
        // Kept for the next step's dt^2 / 2 term, so it has to be taken before `speed` is
        // overwritten.
        accel = (next - speed) / dt;
        speed = next;
    }
};

class FlightTest : public MoverTest {};

TEST_F(FlightTest, FlightToAPointFollowsTheBrakingCurveAndArrives)
{
    struct Case {
        float distance, thrust, radius, dt;
    };
    for (const Case c : {Case{1000, 10, 1, 0.1f}, Case{250, 2, 5, 0.25f}, Case{40, 50, 1, 0.05f}}) {
        const vector3df start(10, 20, 30), direction = vector3df(3, -2, 6).normalize();
        Body* ship = addShip(start, c.thrust, c.radius);
        // A ship's `position` is relative to its system, while destinations and getPosition()
        // include the system's own place. That is why the goal adds it and `expected` below does
        // not.
        const vector3df goal = system->getPosition() + start + direction * c.distance;
        moverOf(ship).setDestination(goal);
        LineFlight model{c.distance, 0, 0, c.radius, c.thrust};
        // Without braking it would take 2 sqrt(L / a) at best; the curve arrives soon after.
        const float bestTime = 2 * std::sqrt(c.distance / c.thrust);
        // Twice the best time leaves room for the slow end of the curve: for 1000 at a = 10 the
        // best is 20 s, so about 400 ticks of 0.1 s are flown.
        const int steps = int(2 * bestTime / c.dt);
        for (int i = 0; i < steps; ++i) {
            tickMover(ship, c.dt);
            model.step(c.dt);
            const vector3df expected = start + direction * float(c.distance - model.left);
            // The bound grows with the distance because the mover works in floats and the model in
            // doubles, and their rounding differences add up over the flight.
            ASSERT_LE(ship->position.getDistanceFrom(expected), 1e-3f * c.distance) << "tick " << i;
            ASSERT_NEAR(ship->velocity.getLength(), model.speed, 1e-3 * c.thrust + 1e-4) << "tick " << i;
        }
        EXPECT_LE(ship->getPosition().getDistanceFrom(goal), c.radius + 0.01f * c.distance) << c.distance;
        EXPECT_LT(ship->velocity.getLength(), 0.05f * c.thrust) << c.distance;
        ship->kill(true);
    }
}

TEST_F(FlightTest, TheVelocityChangePerTickIsCappedAtTheAcceleration)
{
    // A gap of 100 with a = 1 wants sqrt(200); from rest a tick of 0.5 s reaches only a dt = 0.5.
    struct Case {
        float dt, thrust, mass, limit, expectedSpeed;
    };
    // The acceleration is thrust / mass, cut to the limit. Case three: 4 / 2 = 2, over 0.5 s gives
    // 1. Case four: 4 is cut to 0.5, giving 0.25. In case two a tick of 100 s would allow a change
    // of 100, so the curve's own sqrt(200) = 14.1 decides.
    for (const Case c : {Case{0.5f, 1, 1, 1e35f, 0.5f}, Case{100, 1, 1, 1e35f, std::sqrt(200.f)},
                         Case{0.5f, 4, 2, 1e35f, 1.0f}, Case{0.5f, 4, 1, 0.5f, 0.25f}}) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt << ", thrust " << c.thrust << ", mass " << c.mass
                                        << ", limit " << c.limit);
        Body* ship = addShip({0, 0, 0}, c.thrust);
        ship->setBaseMass(c.mass);
        moverOf(ship).setAccelerationLimit(c.limit);
        moverOf(ship).setDestination(system->getPosition() + vector3df(101, 0, 0));
        tickMover(ship, c.dt);
        EXPECT_NEAR(ship->velocity.X, c.expectedSpeed, 1e-4f) << c.dt << " " << c.thrust;
        // The stored acceleration is the change of speed actually made, divided by the tick. In
        // the 100 s case that is 0.141, well below the 1 that the thrust allows.
        EXPECT_NEAR(ship->acceleration.X, c.expectedSpeed / c.dt, 1e-4f);
        ship->kill(true);
    }
}

TEST_F(FlightTest, AMoverWithoutThrustDriftsAndLosesOneUnitOfSpeedPerSecond)
{
    // The value is the ship's thrust: 0 has none at all, while 1 has some that the zero limit
    // below takes away. Both must drift alike.
    for (const float limitless : {0.f, 1.f}) {
        SCOPED_TRACE(limitless > 0 ? "zero acceleration limit" : "no thrust");
        Body* ship = addShip({0, 0, 0}, limitless);
        if (limitless > 0)
            moverOf(ship).setAccelerationLimit(0); // a zero limit is as good as no thrust
        moverOf(ship).setDestination({-5000, 0, 0});
        ship->velocity.set(3, 0, 4);
        // The move uses the speed from before the tick, (3, 0, 4) x 0.5 = (1.5, 0, 2), and then
        // the speed falls from 5 to 4.5.
        tickMover(ship, 0.5f);
        EXPECT_NEAR(ship->velocity.getLength(), 4.5f, 1e-5f);
        EXPECT_EQ(ship->position, vector3df(1.5f, 0, 2));
        EXPECT_GT(ship->velocity.X, 0) << "it never turns toward its destination";
        // Ten seconds would take 10 off a speed of 4.5: the loss has to end at zero and not push
        // the ship backwards.
        tickMover(ship, 10);
        EXPECT_EQ(ship->velocity, vector3df(0, 0, 0));
        // One more tick, because the acceleration is only expected to be zero once there is no
        // speed left to lose.
        tickMover(ship, 1);
        EXPECT_EQ(ship->acceleration, vector3df(0, 0, 0));
        ship->kill(true);
    }
}

TEST_F(FlightTest, ATickOfZeroChangesNothing)
{
    // Acceleration is a change of speed over dt, so a tick of zero is where a division could
    // spread NaN. A moving ship with thrust and a distant destination would show any step taken.
    Body* ship = addShip({5, 6, 7}, 10);
    ship->velocity.set(1, 2, 3);
    moverOf(ship).setDestination({0, 0, 0});
    tickMover(ship, 0);
    EXPECT_EQ(ship->position, vector3df(5, 6, 7));
    EXPECT_EQ(ship->velocity, vector3df(1, 2, 3));
}

TEST_F(FlightTest, AFrameVelocityIsSteeredInAndKept)
{
    // At rest relative to a frame that moves at (5, 0, 0) on the destination: stays at the frame's velocity.
    Body* ship = addShip({0, 0, 0}, 10);
    // The second argument is the velocity of the frame that the destination belongs to. The ship
    // is already at the point, so braking toward plain rest would take a dt = 1 off its speed of
    // 5.
    moverOf(ship).setDestination(ship->getPosition(), {5, 0, 0});
    ship->velocity.set(5, 0, 0);
    tickMover(ship, 0.1f);
    EXPECT_EQ(ship->velocity, vector3df(5, 0, 0));
    EXPECT_EQ(moverOf(ship).getBaseVelocity(), vector3df(5, 0, 0));
}

TEST_F(FlightTest, TargetsAreReachedAtTheirRadiusAndSystemsAtPartOfIt)
{
    // Gap = distance - own radius - the target's radius (x 0.85 for a system).
    struct Case {
        bool toSystem;
        float distance, targetRadius;
        bool arrived;
    };
    // The pairs sit on either side of a gap of zero, with an own radius of 1: 50 - 1 - 49 = 0 has
    // arrived and 48.9 leaves 0.1. For the system, 86 - 1 - 85 = 0 has arrived and 86.2 leaves
    // 0.2.
    for (const Case c : {Case{false, 50, 49, true}, Case{false, 50, 48.9f, false}, Case{true, 86, 100, true},
                         Case{true, 86.2f, 100, false}}) {
        generic_object* target = system;
        Body* ship = nullptr;
        if (c.toSystem) {
            system->radius = c.targetRadius;
            // A ship bound for the system itself flies outside it, as a child of the galaxy, so
            // its place is given in the galaxy's coordinates.
            ship = addShip(system->position - vector3df(c.distance, 0, 0), 10, 1, galaxy);
        } else {
            target = addBody(kindPlanet, {c.distance, 0, 0}, nullptr, c.targetRadius);
            ship = addShip({0, 0, 0}, 10, 1);
        }
        moverOf(ship).setTarget(target);
        tickMover(ship, 0.1f);
        // The ship starts at rest with its target along +x, so a single tick tells the cases
        // apart: with a gap left X becomes positive, and without one it stays exactly 0.
        EXPECT_EQ(ship->velocity.X == 0, c.arrived) << c.toSystem << " " << c.distance;
        ship->kill(true);
        // The system belongs to the fixture and later cases need it, so only the added planet is
        // removed.
        if (!c.toSystem)
            target->kill(true);
    }
}

// The smallest non-negative root of the intercept polynomial by scanning for a change of sign: no closed form.
double scanForIntercept(const vector3df& dP, const vector3df& dV, const vector3df& A, double a)
{
    // The squared distance to the target after t, |dP + dV t + A t^2 / 2|^2, less (a t^2 / 4)^2,
    // the square of what a ship covers from rest when it speeds up for half of t and brakes for
    // the other half, and less a further a t^2 / 4.
    const auto p = [&](double t) {
        const double c4 = A.getLengthSQ() / 4.0 - a * a / 16, c3 = A.dotProduct(dV),
                     c2 = A.dotProduct(dP) + dV.getLengthSQ() - a / 4, c1 = 2.0 * dV.dotProduct(dP),
                     c0 = dP.getLengthSQ();
        return (((c4 * t + c3) * t + c2) * t + c1) * t + c0;
    };
    // p(0) is the squared distance, so the scan starts above zero and the first change of sign is
    // the earliest crossing it can see. Two roots within one step of 0.01 would go unnoticed.
    for (double t = 0; t < 500; t += 0.01) {
        if ((p(t) > 0) != (p(t + 0.01) > 0)) {
            double lo = t, hi = t + 0.01;
            // Bisection: the conditional picks the end to move. A midpoint with the sign of p(lo)
            // replaces lo, any other replaces hi, so the crossing stays between them.
            for (int i = 0; i < 60; ++i)
                ((p(lo) > 0) == (p((lo + hi) / 2) > 0) ? lo : hi) = (lo + hi) / 2;
            return lo;
        }
    }
    // Zero stands for no crossing within 500 s. Callers either assert against it or take it as no
    // lead.
    return 0;
}

TEST_F(FlightTest, InterceptTimeIsTheFirstRootOfThePursuitPolynomial)
{
    struct Case {
        vector3df dP, targetVelocity, targetAcceleration;
        float a;
    };
    const Case cases[] = {
        {{500, 0, 0}, {0, 0, 20}, {0, 0, 0}, 10},
        {{-300, 40, 120}, {15, -3, 2}, {0, 0, 0}, 4},
        {{800, 0, 0}, {-30, 0, 0}, {0.5f, 0, 0}, 6},
        {{200, 0, 50}, {0, 5, 0}, {0, -1, 1}, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        Body* target = addBody(kindHulled, c.dP, std::make_unique<DriftMover>(true));
        target->velocity = c.targetVelocity;
        target->acceleration = c.targetAcceleration;
        Body* ship = addShip({0, 0, 0}, c.a);
        // The ship rests at the origin, so the target's place and velocity serve directly as the
        // relative ones.
        const double expected = scanForIntercept(c.dP, c.targetVelocity, c.targetAcceleration, c.a);
        ASSERT_GT(expected, 0);
        EXPECT_NEAR(interceptTime(*ship, *target, c.a), expected, 1e-3 * expected) << c.dP.X;
        ship->kill(true);
        target->kill(true);
    }
}

TEST_F(FlightTest, InterceptTimeIsZeroForTargetsThatCannotMoveOrOrbit)
{
    // This target has a velocity, yet its mover says that it cannot move: the zero must come from
    // that answer and not from a lack of speed.
    Body* still = addBody(kindHulled, {500, 0, 0}, std::make_unique<DriftMover>(false));
    still->velocity.set(0, 0, 20);
    Body* bare = addBody(kindPlanet, {500, 0, 0});
    auto orbiting = std::make_unique<MobileMover>();
    orbiting->setThrust(1);
    // Parking comes first because it creates the orbit that getOrbit() returns. A mover that was
    // never parked returns null there.
    orbiting->setParked(true);
    orbiting->getOrbit()->active = true;
    Body* parked = addBody(kindHulled, {500, 0, 0}, std::move(orbiting));
    Body* ship = addShip({0, 0, 0}, 10);
    for (generic_object* target : {static_cast<generic_object*>(still), static_cast<generic_object*>(bare),
                                   static_cast<generic_object*>(parked)}) {
        SCOPED_TRACE(target == still ? "still" : target == bare ? "bare" : "parked");
        EXPECT_EQ(interceptTime(*ship, *target, 10), 0);
    }
}

TEST_F(FlightTest, AMovingTargetIsLedByItsMotionOverTheInterceptTime)
{
    // Lead only for intercept times in (0, 60), cut to 15 s.
    struct Case {
        vector3df at, velocity;
        float a;
    };
    // The crossings lie near 15.3 s, 174 s and 30.6 s. The first and third are cut to 15, so the
    // first aims at (500, 0, 300). The second is past 60, and the ship aims at the target's
    // present place.
    for (const Case& c : {Case{{500, 0, 0}, {0, 0, 20}, 10}, Case{{3000, 0, 0}, {0, 0, 40}, 1},
                         Case{{400, 0, 0}, {0, 0, 8}, 2}}) {
        Body* target = addBody(kindHulled, c.at, std::make_unique<DriftMover>(true));
        target->velocity = c.velocity;
        Body* ship = addShip({0, 0, 0}, c.a);
        moverOf(ship).setTarget(target);
        const double t = scanForIntercept(c.at, c.velocity, {}, c.a);
        const double lead = t > 0 && t < 60 ? std::min(t, 15.0) : 0;
        const vector3df aimed = c.at + c.velocity * float(lead);
        tickMover(ship, 0.1f);
        // From rest the first tick gains a dt along the led line.
        const vector3df expected = vector3df(aimed).normalize() * (c.a * 0.1f);
        EXPECT_LE(ship->velocity.getDistanceFrom(expected), 1e-4f * c.a) << c.at.X << " lead " << lead;
        ship->kill(true);
        target->kill(true);
    }
}

TEST_F(FlightTest, AShipCatchesAMovingTargetAndStaysWithIt)
{
    Body* target = addBody(kindHulled, {600, 0, 0}, std::make_unique<DriftMover>(true), 10);
    target->velocity.set(0, 0, 25);
    Body* ship = addShip({0, 0, 0}, 10, 2);
    moverOf(ship).setTarget(target);
    const float dt = 0.1f;
    int caughtAt = -1;
    for (int i = 0; i < 1200; ++i) {
        // The target moves first, so the ship steers by where the target is in this tick.
        tickMover(target, dt);
        tickMover(ship, dt);
        // 12 is the sum of the two radii, 10 and 2, which makes this the gap between the surfaces.
        const float gap = ship->position.getDistanceFrom(target->position) - 12;
        if (caughtAt < 0 && gap <= 1)
            caughtAt = i;
        if (caughtAt >= 0) {
            ASSERT_LE(gap, 15) << "fell behind at tick " << i;
        }
    }
    ASSERT_GE(caughtAt, 0);
    // Accelerating all the way would need at least sqrt(2 x 588 / 10) s to cover the first 588 units.
    EXPECT_GE(caughtAt * dt, std::sqrt(2 * 588 / 10.f));
    EXPECT_LT(caughtAt * dt, 40);
}

TEST_F(FlightTest, AFormationLatchesAndThenMatchesTheLeaderWhateverTheDistance)
{
    Body* leader = addShip({0, 0, 0}, 5, 10);
    leader->velocity.set(3, 0, 0);
    leader->acceleration.set(0, 1, 0);
    leader->rotation.set(10, 20, 30);
    Body* wing = addShip({1000, 0, 0}, 5, 1);
    moverOf(wing).setTargetOffset(leader, {50, 0, 0});
    tickMover(wing, 0.1f);
    // 950 from the formation point, within 1 + 2000: latched; speed max(min(a, dist), dist / 30) toward it.
    EXPECT_TRUE(moverOf(wing).getFormationLatch());
    // The distance of 950 gives 950 / 30 = 31.67, more than the acceleration of 5. Taken toward -x
    // on top of the leader's own 3, that is -28.67.
    EXPECT_LE(wing->velocity.getDistanceFrom({3 - 950.f / 30, 0, 0}), 1e-3f);
    EXPECT_EQ(wing->acceleration, leader->acceleration);
    EXPECT_EQ(wing->rotation, leader->rotation);

    leader->position.set(-10000, 0, 0); // far behind now: the latch holds
    tickMover(wing, 0.1f);
    EXPECT_TRUE(moverOf(wing).getFormationLatch());
    // The formation point is now near -9950, about 10950 away and far past the 2001 that a new
    // latch would allow. The speed is about 10950 / 30 = 365 toward it, less the leader's 3.
    EXPECT_LT(wing->velocity.X, -300);

    wing->position = leader->position + vector3df(50.5f, 0, 0); // within its own radius of the point
    wing->velocity.set(0, 0, 0);
    wing->acceleration.set(0, 0, 0);
    tickMover(wing, 0.1f);
    // Within its radius the wing adds no closing speed and takes on the leader's velocity in one
    // tick, without the cap on acceleration.
    EXPECT_EQ(wing->velocity, leader->velocity);
}

TEST_F(FlightTest, AFarFormationFliesWhereTheLeaderFlies)
{
    Body* leader = addShip({0, 0, 0}, 5, 10);
    moverOf(leader).setDestination(system->getPosition() + vector3df(0, 0, 9000));
    Body* wing = addShip({5000, 0, 0}, 5, 1);
    moverOf(wing).setTargetOffset(leader, {100, 0, 0});
    tickMover(wing, 0.1f);
    // The wing is 4900 from its formation point, beyond 1 + 2000, so it flies as a free ship.
    EXPECT_FALSE(moverOf(wing).getFormationLatch());
    // Aim: the leader's destination plus the offset.
    const vector3df toAim = system->getPosition() + vector3df(100, 0, 9000) - wing->getPosition();
    // Only directions are compared: the first tick from rest gives a speed far below that of the
    // curve.
    EXPECT_LE((vector3df(wing->velocity).normalize() - vector3df(toAim).normalize()).getLength(), 1e-4f);
}

TEST_F(FlightTest, OffsetModeWithoutATargetHoldsTheObjectWhereItIs)
{
    Body* leader = addShip({0, 0, 0}, 5);
    Body* wing = addShip({300, 0, 0}, 5);
    moverOf(wing).setTargetOffset(leader, {10, 0, 0});
    moverOf(wing).setDestination({7, 7, 7}); // drops the target, keeps offset mode
    tickMover(wing, 0.1f);
    EXPECT_FALSE(moverOf(wing).getOffsetMode());
    // The point (7, 7, 7) is given up as well: the tick that finds offset mode without a target
    // replaces the destination with the ship's own place.
    EXPECT_EQ(moverOf(wing).getDestination(), wing->getPosition());
}

TEST_F(FlightTest, ALostTargetIsDroppedAndTheShipStopsWhereItIs)
{
    Body* target = addShip({500, 0, 0}, 5);
    Body* ship = addShip({0, 0, 0}, 5);
    moverOf(ship).setTargetOffset(target, {1, 2, 3});
    tickMover(ship, 0.1f);
    target->kill(true);
    // Read before the tick, because the ship is already moving: the destination becomes the place
    // where it noticed the loss, not where that tick carries it.
    const vector3df before = ship->getPosition();
    tickMover(ship, 0.1f);
    EXPECT_EQ(moverOf(ship).getTarget(), nullptr);
    EXPECT_FALSE(moverOf(ship).getOffsetMode());
    EXPECT_FALSE(moverOf(ship).getFormationLatch());
    EXPECT_EQ(moverOf(ship).getDestination(), before);
}

TEST_F(FlightTest, RotationFollowsTheThrustOrTheAimLine)
{
    for (const bool faceAim : {false, true}) {
        SCOPED_TRACE(faceAim ? "facing its aim" : "not facing its aim");
        Body* ship = addShip({0, 0, 0}, 10);
        moverOf(ship).setFaceAim(faceAim);
        ship->velocity.set(0, 0, -5); // the thrust goes mostly sideways to turn toward +x
        moverOf(ship).setDestination(system->getPosition() + vector3df(1000, 0, 0));
        tickMover(ship, 0.1f);
        if (faceAim) {
            // Facing along -(aim line): yaw atan2(-1000, 0) = -90 brought to 270.
            EXPECT_NEAR(ship->rotation.Y, 270, 0.05f);
        } else {
            // Acceleration times the tick is the velocity change that the thrust made, and the
            // ship faces against it. The expected yaw is atan2's raw value between -180 and 180,
            // with no full turn added as for the aim line.
            const vector3df change = ship->acceleration * 0.1f;
            EXPECT_NEAR(ship->rotation.Y, std::atan2(-change.X, -change.Z) * irr::core::RADTODEG, 1e-3f);
        }
        EXPECT_NEAR(ship->rotation.X, 0, 1e-3f);
        ship->kill(true);
    }
}

TEST_F(FlightTest, EulerFromDirectionKeepsAnglesInAFullTurn)
{
    struct Case {
        vector3df direction, expected;
    };
    // Angles that come out negative gain a full turn: yaw atan2(-1, 0) = -90 becomes 270, and
    // straight up gives a pitch of 270 rather than -90. A zero angle must stay 0, since 360 would
    // fail the distance check.
    for (const Case& c : {Case{{0, 0, 1}, {0, 0, 0}}, Case{{1, 0, 0}, {0, 90, 0}}, Case{{-1, 0, 0}, {0, 270, 0}},
                         Case{{0, 1, 0}, {270, 0, 0}}, Case{{0, -1, 0}, {90, 0, 0}}}) {
        const vector3df got = eulerFromDirection(c.direction);
        EXPECT_LE(got.getDistanceFrom(c.expected), 1e-3f) << c.direction.X << c.direction.Y << c.direction.Z;
    }
}

TEST_F(FlightTest, TheShownFacingTurnsTowardTheRotationAndSettles)
{
    Body* ship = addShip({0, 0, 0}, 10, 2);
    ship->rotation.set(0, 90, 0);
    MobileMover& mover = moverOf(ship);
    const irr::core::quaternion goal(ship->rotation * irr::core::DEGTORAD);
    float previous = irr::core::quaternion().dotProduct(goal);
    for (int frame = 0; frame < 40; ++frame) {
        // No tick runs here, so the object's clock is moved by hand: the shown facing turns with
        // that time.
        ship->time += 0.1;
        const vector3df shown = mover.getRotation(0, *ship);
        // A quaternion and its negative are the same rotation, so the sign of the product is
        // dropped. Otherwise a change of sign would look like a turn away from the goal.
        const float closeness = std::fabs(irr::core::quaternion(shown * irr::core::DEGTORAD).dotProduct(goal));
        ASSERT_GE(closeness, previous - 1e-5f) << "frame " << frame;
        previous = closeness;
    }
    // The product is the cosine of half the angle between the two: 0.999 means within about 5
    // degrees after 4 s.
    EXPECT_GT(previous, 0.999f);
}

} // namespace
} // namespace qvtest
