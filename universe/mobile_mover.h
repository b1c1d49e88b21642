// Free flight: to a point, to an object, or at an offset from one (formations); parking and orbiting.
#pragma once
#include <cstddef>
#include <cstring>
#include <memory>

#include <irrlicht/quaternion.h>

#include "foundation/class_pools.h"
#include "universe/generic_object.h"
#include "universe/mover.h"
#include "universe/orbit_mover.h"

namespace mobile_mover_detail {
// The object's motion and shape: position, rotation, velocity, acceleration and radius, declared one after the
// other in one section of plain floats, so they lie together from the position on; a coasting drift compares them
// with what it left in one go.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr std::size_t motionOffset = offsetof(generic_object, position);
static_assert(offsetof(generic_object, rotation) == motionOffset + 12 &&
                  offsetof(generic_object, velocity) == motionOffset + 24 &&
                  offsetof(generic_object, acceleration) == motionOffset + 36 &&
                  offsetof(generic_object, radius) == motionOffset + 48,
              "the motion fields lie together");
#pragma GCC diagnostic pop
constexpr std::size_t motionBytes = 52;

inline const unsigned char* motionOf(const generic_object& object)
{
    return reinterpret_cast<const unsigned char*>(&object) + motionOffset;
}
} // namespace mobile_mover_detail

// Its pool: 12500 blocks a pool, more pools as needed.
inline constinit PooledClass mobileMoverPool{"MobileMover", 12500, true};

// The mover of ships and stations, and of planets and stars on a moving orbit (parked, their sub-mover holding the
// orbit). Ticked by its object on the processing thread of the object's system; every operation below runs under
// that system's lock (orders, fleets, scripts, the network handler, the makers). Holds one reference on its target.
class MobileMover : public MoveHandler, public PoolAllocated<MobileMover, mobileMoverPool> {
public:
    // Idle: no thrust, no target, not parked, no acceleration limit to speak of.
    MobileMover() = default;
    ~MobileMover() override;

    int getKind() const override { return freeFlightKind; }
    bool avoidsCollisions() const override { return !(parked && orbit && orbit->active); } // as isOrbiting
    void tick(float dt, generic_object& object) override;
    irr::core::vector3df getDisplacement(float t, const generic_object& object) const override;
    // Turns the facing this mover shows toward the object's rotation at a rate the object's size allows (the frame
    // turns its own copy the same way, from the object's published motion).
    irr::core::vector3df getRotation(float t, const generic_object& object) override;
    // Smooth turns in flight, the orbit's spin while orbiting.
    ShownMotion::Turn shownTurn(float& spinRate) const override;
    bool canMove() const override { return thrust > 0; }
    float thrustForce() const override { return thrust; }
    ShownFlight shownFlight() const override;
    void save(SaveFileWriter& out) const override;

    // Fly to an absolute point (optionally steering in a frame moving at `velocity`). Drops the target and
    // leaves orbit; offset mode stays as it was, so with no target the next tick holds the object where it is.
    void setDestination(const irr::core::vector3df& point) override;
    void setDestination(const irr::core::vector3df& point, const irr::core::vector3df& velocity) override;
    // Fly to the object (null flies nowhere: the tick then holds the object at its destination).
    void setTarget(generic_object* object);
    // Keep station at the object's position plus `offset` (formations).
    void setTargetOffset(generic_object* object, const irr::core::vector3df& offset);

    // Parking drops the target and makes the orbit sub-mover on first use; unparking stops the orbit.
    void setParked(bool on);
    bool isParked() const { return parked; }
    // Starts an orbit about `centre`; null (or the object itself) stops orbiting.
    void orbitAround(generic_object* centre, generic_object& object);
    // Picks what a parked object orbits where it is: a planet or a far heavier body within reach, else a star.
    void autoPark(generic_object& object) override;
    bool isOrbiting() const override { return parked && orbit && orbit->active; }
    // What it orbits, or null while it is not orbiting an object.
    generic_object* getOrbitTarget() const { return isOrbiting() ? orbit->getCentre() : nullptr; }
    OrbitOtherMover* getOrbit() const { return orbit.get(); }

    float getThrust() const { return thrust; }
    // A change of thrust ends coasting (the published pace and steering change with it).
    void setThrust(float value)
    {
        thrust = value;
        endCoasting();
    }
    float getAccelerationLimit() const { return accelerationLimit; }
    void setAccelerationLimit(float limit)
    {
        accelerationLimit = limit;
        endCoasting();
    }
    generic_object* getTarget() const { return target.get(); }
    const irr::core::vector3df& getDestination() const { return destination; }
    const irr::core::vector3df& getBaseVelocity() const { return baseVelocity; }
    bool getOffsetMode() const { return offsetMode; }
    bool getFormationLatch() const { return formationLatch; }
    bool getFaceAim() const { return faceAim; }
    void setFaceAim(bool on) { faceAim = on; }

    // A coast's step, in the mover's tick (the drift) and in the system's loop over its coasting children (see
    // CoastingChildren), which share it so that both move the object by the very same arithmetic.
    // Whether the tick would be a drift whose coast goes on: none of what the tick tests before the drift applies
    // (an orbit or its end, a lost target, thrust), and the drift's own test holds. Changes nothing.
    bool driftGoesOnCoasting(float dt, const generic_object& object) const
    {
        generic_object* t = target.get();
        return dt != 0 && !MobileMover::isOrbiting() && !wasOrbiting && (!t || (t->isValid() && t->getParent())) &&
               (thrust <= 0 || accelerationLimit <= 0) && coastGoesOnFrom(dt, object);
    }
    // The drift's test: a coast armed for more than this step, the object's motion and shape as the coast left them.
    bool coastGoesOnFrom(float dt, const generic_object& object) const
    {
        static_assert(sizeof(CoastMark) == mobile_mover_detail::motionBytes,
                      "the mark holds the motion fields as they lie");
        return coastTicks > 0 && coastLeft > dt &&
               std::memcmp(mobile_mover_detail::motionOf(object), &coastMark, mobile_mover_detail::motionBytes) == 0;
    }
    // Where the coast's step takes the object: its position and velocity after `dt`.
    static void coastMotion(float dt, const generic_object& object, irr::core::vector3df& position,
                            irr::core::vector3df& velocity)
    {
        // The step of driftStep, the velocity moved on by the deceleration it publishes.
        position = object.position + object.velocity * dt + object.acceleration * (dt * dt / 2);
        velocity = object.velocity + object.acceleration * dt;
    }
    // Takes the step coastMotion worked out, as the tick's drift does when its coast goes on.
    void goOnCoasting(float dt, generic_object& object, const irr::core::vector3df& position,
                      const irr::core::vector3df& velocity)
    {
        tickPace = -1;
        object.position = coastMark.position = position;
        object.velocity = coastMark.velocity = velocity;
        coastLeft -= dt;
        --coastTicks;
        coast = coastGoesOnBit;
    }

private:
    friend class MoverRecordReader;

    // Where the tick steers: a point and, when it flies at an object, that object.
    struct Aim {
        irr::core::vector3df point;
        generic_object* object = nullptr;
        generic_object::SeenMotion seen{}; // the object's motion as this tick reads it
    };

    // Only while orbiting (the tick asks first): true when the orbit moved the object.
    bool tickOrbit(float dt, generic_object& object);
    void endOrbitAfterTick(generic_object& object);
    void dropLostTarget(generic_object& object);
    void drift(float dt, generic_object& object);
    void driftStep(float dt, generic_object& object);
    void startCoasting(float dt, const generic_object& object, float speed);
    bool findAim(generic_object& object, float a, Aim& aim);
    void keepFormation(generic_object& object, const generic_object::SeenMotion& leader,
                       const irr::core::vector3df& leaderRotation, const irr::core::vector3df& toPoint,
                       float distance, float a) const;
    void steer(float dt, generic_object& object, float a, const Aim& aim);
    void approach(float dt, generic_object& object, float a, const irr::core::vector3df& toAim,
                  const irr::core::vector3df& aimLine, float gap) const;
    void brake(float dt, generic_object& object, float maxDeltaV);
    void orient(generic_object& object, const irr::core::vector3df& change, const irr::core::vector3df& aimLine) const;
    // A new destination or target ends an orbit, unless the object has no thrust to leave it with.
    void leaveOrbit();
    void changeTarget(generic_object* object);
    OrbitOtherMover& ensureOrbit();

    irr::core::vector3df destination;   // absolute; in offset mode the offset from the target
    irr::core::vector3df baseVelocity;  // velocity of the frame the mover steers in (no target only)
    ShownFacing shown;                  // what `getRotation` shows
    heldPointer target;
    float thrust = 0;                   // acceleration = thrust / the object's total mass
    float accelerationLimit = 1e35f;
    bool offsetMode = false;
    bool parked = false;
    std::unique_ptr<OrbitOtherMover> orbit; // made on first parking, kept for the mover's life
    bool faceAim = false;               // show the aim line rather than the thrust
    bool wasOrbiting = false;           // the last tick was the orbit's
    bool formationLatch = false;        // offset mode: came close once, now holds formation whatever happens
    float tickPace = -1;                // thrust over mass as the last tick worked it out; -1: it worked out none
    // Coasting (see drift): the seconds of game time the object may still coast (until it stops, or the bound on
    // the drift between its own steps and its publication), and its motion and shape as the last drift left them.
    struct CoastMark {
        irr::core::vector3df position, rotation, velocity, acceleration;
        float radius;
    };
    float coastLeft = 0;
    CoastMark coastMark;
};

// Whether `object` may orbit `candidate`: not when the candidate's chain of orbit centres leads back to the object
// or runs to 5 links or more.
bool canOrbitAround(const generic_object* candidate, const generic_object* object);

// The player's "turn ships" setting, inverted: set, ships face their aim line instead of their thrust. Read by every
// processing thread; the start-up code and the options window set it.
void setFakeRotation(bool on);
bool fakeRotationEnabled();

// Euler angles in degrees (each in [0, 360), roll 0) that face along `v`.
irr::core::vector3df eulerFromDirection(const irr::core::vector3df& v);
