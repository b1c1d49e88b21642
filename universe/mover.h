// The mover an object carries: the operations the object, its system and the galaxy call. The movers themselves
// (free flight, orbits, the client replica) derive from it in their own files.
#pragma once
#include <irrlicht/vector3d.h>

#include "universe/shown_motion.h"

class generic_object;
class SaveFileWriter;

// Owned by its object (or, while the object is docked, by the carrier's record of it) and ticked by the object's
// tick on the processing thread of the object's system, under that system's lock. The drawing never calls it:
// the object's tick publishes what the frame needs (see ShownMotion and `shownTurn`).
class MoveHandler {
public:
    enum Kind { orbitKind = 1, freeFlightKind = 2 };

    // 1 for orbit movers, 2 for free-flight movers.
    virtual int getKind() const = 0;
    // Advances the object by dt seconds of game time: writes its position, velocity, acceleration and rotation.
    virtual void tick(float dt, generic_object& object) = 0;
    // The change of the object's stored position over the next t seconds.
    virtual irr::core::vector3df getDisplacement(float t, const generic_object& object) const;
    // The stored position after t seconds.
    virtual irr::core::vector3df getFuturePosition(float t, const generic_object& object) const;
    // The rotation to show t seconds ahead, in degrees; may advance what the mover shows.
    virtual irr::core::vector3df getRotation(float t, const generic_object& object);
    // How the drawing turns the object between ticks (for `spin`, `spinRate` gets the yaw rate in degrees per
    // second of game time): what `getRotation` does, told to the copy the frame reads (see ShownMotion).
    virtual ShownMotion::Turn shownTurn(float& spinRate) const
    {
        spinRate = 0;
        return ShownMotion::Turn::asStored;
    }
    // Whether orders can move the object.
    virtual bool canMove() const = 0;
    // A client's replica goes where its host's records put it: it never enters or leaves a system by itself.
    virtual bool followsHost() const { return false; }
    // The force that accelerates the object (its acceleration is this over its total mass); 0 when none does.
    virtual float thrustForce() const { return 0; }
    // What a tick publishes of the mover in one call: `shownTurn` with its spin rate, whether orders can move the
    // object and it is not orbiting, and the thrust force. Small enough to come back in registers. `tickPace`: the
    // thrust force over the object's total mass as the mover's last tick worked it out (the pace the object
    // publishes), or below 0 when that tick worked out none: only the object's tick, right after the mover's,
    // may take it.
    struct ShownFlight {
        float spinRate;
        float force;
        float tickPace;
        ShownMotion::Turn turn;
        bool steered;
    };
    virtual ShownFlight shownFlight() const;
    // Movers come from their class's pool: deleting gives the block back.
    virtual ~MoveHandler() = default;
    // Writes the mover record of the save file.
    virtual void save(SaveFileWriter& out) const = 0;

    // Free-flight movers only (the defaults do nothing): fly to a point, optionally in a moving frame.
    virtual void setDestination(const irr::core::vector3df& point) {}
    virtual void setDestination(const irr::core::vector3df& point, const irr::core::vector3df& frameVelocity) {}
    // Parked and moved by an active orbit: the object is not steered, so it avoids no collisions.
    virtual bool isOrbiting() const { return false; }
    // Whether the object's tick avoids collisions (in a system): a free-flight mover not orbiting. One call for the
    // tick, which asks it every time.
    // (The defaults of this and shownFlight are out of line: the tick calls them through the table, and a guess
    // at the base's body inlined there would cost every free-flight mover a test.)
    virtual bool avoidsCollisions() const;
    // A parked free-flight mover picks what to orbit where the object now is (after undocking).
    virtual void autoPark(generic_object& object) {}

    // Coasting (see ShownMotion; only a free-flight mover without thrust coasts): what the mover's last tick did
    // about it. A coast starts: the object's motion as the mover left it is a course the object may coast on, and
    // the object's tick publishes it as coasting. A coast goes on: the tick left the object on the course its last
    // publication describes, with nothing but the mover's own drift having changed it since, and the object's
    // tick, right after the mover's, leaves that publication standing.
    // Only the mover's own tick on its object sets these, and only for the object's tick right after: a mover that
    // comes back to an object (undocking) has its coast ended. One test tells both apart from a plain tick.
    bool coastStartsOrGoesOn() const { return coast & (coastStartsBit | coastGoesOnBit); }
    bool coastStarts() const { return coast & coastStartsBit; }
    bool coastGoesOn() const { return coast & coastGoesOnBit; }
    // A publication outside a tick (the object placed anew) ends coasting: the next tick publishes again.
    void endCoasting()
    {
        coast = 0;
        coastTicks = 0;
        coastsInLoop = false;
    }
    // Whether the object's system may step this coast in its own loop (see CoastingChildren): said by the object's
    // tick when the coast starts, for an object whose tick is the base tick and nothing more; every end of the
    // coast takes it back.
    bool coastsInSystemLoop() const { return coastsInLoop; }
    void letCoastInSystemLoop() { coastsInLoop = true; }

protected:
    enum : unsigned char { coastStartsBit = 2, coastGoesOnBit = 4 };
    unsigned char coast = 0;      // the last tick's: 0, or one of the bits above
    unsigned char coastTicks = 0; // ticks the object may still coast without publishing; 0: not coasting
    bool coastsInLoop = false;
};
