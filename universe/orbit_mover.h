// Orbit movers: an ellipse about a fixed point (`OrbitMover`) or about another object (`OrbitOtherMover`).
#pragma once
#include "foundation/class_pools.h"
#include "universe/generic_object.h"
#include "universe/mover.h"

// The ten floats that describe an orbit to a client, in this order (the 40-byte block of message 138 and of the
// creation record).
struct OrbitBlock {
    float discYaw, heightAxis, depthAxis, widthAxis, yearLength, radius, daysPerYear, yearPosition, sinYaw, cosYaw;
};
static_assert(sizeof(OrbitBlock) == 40, "the block travels as 40 bytes");

// What both orbit movers share: the ellipse, the year, and the turn of the object about its own axis. The fields
// are plain data because the makers, the loader, the network and the free-flight mover all fill them; only the
// disc yaw has a rule: change it through `setDiscYaw` so its sine and cosine stay current.
class OrbitMoverBase : public MoveHandler {
public:
    int getKind() const override { return orbitKind; }
    // Orders cannot move an object along an orbit.
    bool canMove() const override { return false; }

    // The orbit of a body of `mass` and `massRadius` at `radius`; an eccentricity below 1 counts as its inverse.
    void setOrbit(float radius, float mass, float massRadius, float yearPosition, float yaw, float pitch,
                  float eccentricity, float daysPerYear);
    void setDiscYaw(float yaw);
    // The offset from the orbit's centre t seconds after the current year position.
    irr::core::vector3df orbitOffset(float t) const;
    // A flat orbit that passes through `v` (relative to the centre) at year position 0.
    void setOrbitFromPoint(const irr::core::vector3df& v);

    // Spinning by its day while active.
    ShownMotion::Turn shownTurn(float& spinRate) const override;

    OrbitBlock getBlock() const;
    void setBlock(const OrbitBlock& block);

    bool active = false;   // the orbit moves the object
    float discYaw = 0;     // radians: turn of the ellipse about the vertical
    float heightAxis = 0;
    float depthAxis = 0;   // along the local z axis
    float widthAxis = 0;   // along the local x axis
    float yearLength = 0;  // seconds
    float radius = 0;
    float daysPerYear = 0; // turns of the object about its own axis per orbit
    float yearPosition = 0; // fraction of the year reached
    float sinYaw = 0, cosYaw = 1;

protected:
    // t / yearLength, or 0 for an orbit without a usable year (a zero length would make every position NaN).
    float yearFraction(float t) const;
    // The year advances by dt (nothing while inactive): false when inactive.
    bool advanceYear(float dt);
    // Velocity and acceleration from the placement now and dt ago (skipped for dt 0), and the yaw of the year.
    void finishTick(float dt, generic_object& object, const irr::core::vector3df& now,
                    const irr::core::vector3df& before) const;
    // The rotation to show t seconds ahead while active.
    irr::core::vector3df rotationAhead(float t, const generic_object& object) const;
};

// Its pool: 12500 blocks a pool, more pools as needed.
inline constinit PooledClass orbitMoverPool{"OrbitMover", 12500, true};

// An orbit about a fixed point in the parent's frame: comets and asteroids.
class OrbitMover : public OrbitMoverBase, public PoolAllocated<OrbitMover, orbitMoverPool> {
public:
    void tick(float dt, generic_object& object) override;
    irr::core::vector3df getDisplacement(float t, const generic_object& object) const override;
    irr::core::vector3df getFuturePosition(float t, const generic_object& object) const override;
    irr::core::vector3df getRotation(float t, const generic_object& object) override;
    void save(SaveFileWriter& out) const override;

    irr::core::vector3df centre;
};

// Its pool: 12500 blocks a pool, more pools as needed.
inline constinit PooledClass orbitOtherMoverPool{"OrbitOtherMover", 12500, true};

// An orbit about another object plus `offset`, or about the fixed point `offset` once that object is gone. The
// orbit sub-mover of the free-flight movers. Holds one reference on its centre object.
class OrbitOtherMover : public OrbitMoverBase, public PoolAllocated<OrbitOtherMover, orbitOtherMoverPool> {
public:
    // Active, with no centre object and a zero offset: the creator switches `active` as it needs.
    OrbitOtherMover() { active = true; }

    void tick(float dt, generic_object& object) override;
    irr::core::vector3df getDisplacement(float t, const generic_object& object) const override;
    irr::core::vector3df getFuturePosition(float t, const generic_object& object) const override;
    irr::core::vector3df getRotation(float t, const generic_object& object) override;
    void save(SaveFileWriter& out) const override;

    generic_object* getCentre() const { return centreObject.get(); }
    // Takes a reference to the new centre (null allowed) before releasing the old one.
    void setCentre(generic_object* centre) { centreObject.set(centre); }

    irr::core::vector3df offset;

private:
    // The object's stored position at orbit time t. `predict` asks the centre's mover where the centre will be
    // (drawing); the tick uses the centre where it stands.
    irr::core::vector3df placementAt(float t, const generic_object& object, bool predict) const;
    irr::core::vector3df centreStoredAt(float t, const generic_object& centre, bool predict) const;
    // The centre died: follow the orbit it had, or circle the point where the object is now.
    void loseCentre(const generic_object& centre);

    heldPointer centreObject;
};
