// The mover of client replicas: follows the server's motion samples, or the orbit the server announced.
#pragma once
#include <memory>

#include <irrlicht/quaternion.h>

#include "universe/generic_object.h"
#include "universe/mover.h"
#include "universe/orbit_mover.h"

// No physics: moves its object along the line between the last two samples (and a little past the newest), or
// lets its orbit sub-mover move it while the server reports an orbit. Keeps the reported destination, target and
// thrust for the scripts and the destination overlay. From the general heap, one per replica ship or planet.
// Samples and orbit changes arrive on the thread of the network receive loop (under the object's lock for the
// orbit); ticks run on the client's processing threads; drawing reads slots 3 and 4.
class FakeMobileMover : public MoveHandler {
public:
    // Interpolating, with an inactive orbit sub-mover and every sample at zero.
    FakeMobileMover();
    ~FakeMobileMover() override;

    int getKind() const override { return freeFlightKind; }
    bool avoidsCollisions() const override { return !isOrbiting(); }
    void tick(float dt, generic_object& object) override;
    irr::core::vector3df getDisplacement(float t, const generic_object& object) const override;
    irr::core::vector3df getFuturePosition(float t, const generic_object& object) const override;
    irr::core::vector3df getRotation(float t, const generic_object& object) override;
    // The orbit's spin while orbiting; between samples the rotation each tick sets.
    ShownMotion::Turn shownTurn(float& spinRate) const override;
    bool canMove() const override { return thrust > 0; }
    bool followsHost() const override { return true; }
    // Replicas are never saved.
    void save(SaveFileWriter& out) const override {}
    bool isOrbiting() const override { return orbit->active; }

    // Both samples become the object's present motion.
    void snapshot(const generic_object& object);
    // The reported destination (the frame velocity is not shown); drops the target.
    void setDestination(const irr::core::vector3df& point, const irr::core::vector3df& velocity) override;
    void setDestination(const irr::core::vector3df& point) override;
    void setTarget(generic_object* object);

    // A new motion sample: position, rotation in degrees, game time. Interpolation starts from where the object is
    // now (from the sample itself before the first tick, so a new replica appears at its first sample at once).
    void applyUpdate(const irr::core::vector3df& position, const irr::core::vector3df& rotation, double time);
    // The server's orbit: the block, the offset and the centre (null allowed; a reference is taken).
    void startOrbit(const OrbitBlock& block, const irr::core::vector3df& offset, generic_object* centre);
    // Back to interpolation; the centre reference goes.
    void stopOrbit();

    float getThrust() const { return thrust; }
    // 1 when the server says the object can move, 0 when not.
    void setThrust(float value) { thrust = value; }
    generic_object* getTarget() const { return target.get(); }
    const irr::core::vector3df& getDestination() const { return destination; }
    bool getHasDestination() const { return hasDestination; }
    bool getOffsetMode() const { return offsetMode; }
    OrbitOtherMover& getOrbit() const { return *orbit; }

private:
    irr::core::vector3df positionAt(double x) const;
    irr::core::quaternion rotationAt(double x) const;

    const generic_object* object = nullptr; // the owner, known from the first tick; no reference
    irr::core::vector3df endPosition, endVelocity, endAcceleration;
    irr::core::quaternion endFacing;
    double endTime = 0;
    irr::core::vector3df startPosition, startVelocity, startAcceleration;
    irr::core::quaternion startFacing;
    double startTime = 0;
    heldPointer target;
    bool offsetMode = false;
    irr::core::vector3df destination;
    float thrust = 0;
    bool hasDestination = false;
    std::unique_ptr<OrbitOtherMover> orbit;
};

// A sample at the current game time when `mover` is a replica mover; nothing for any other mover.
void applyUpdateIfReplica(MoveHandler* mover, const irr::core::vector3df& position,
                          const irr::core::vector3df& rotation);
