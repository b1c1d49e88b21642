// Named resource states of an object: an amount with a maximum, a requirement and a part held as cargo.
#pragma once

class cargoData;
class generic_object;

// One state of an object, kept in the object's states by name (script type `State`). Changed under the object's
// system lock.
struct State {
    float val = 0;      // the current amount
    float max = 0;      // the maximum
    float required = 0; // the amount reserved or needed
    float inCargo = 0;  // the part of the amount stored in the object's cargo space
    const cargoData* resource = nullptr; // the resource descriptor; null only without an empire library

    // val + inCargo - required.
    float getAvailable() const { return val + inCargo - required; }
    // max - val.
    float getFreeSpace() const { return max - val; }
    // max - val, plus the object's free cargo space when the resource can be cargo (null object: max - val).
    float getTotalFreeSpace(const generic_object* object) const;

    // Fills up to max; the excess of a cargo resource goes to the object's cargo while it has room, the rest is
    // lost.
    void add(float amount, generic_object& object);
    // Takes from cargo first, then from val. val may become negative: callers check availability first.
    void consume(float amount, generic_object& object);
};

// The state a script on this thread may keep a handle to, under the lock that guards `owner`'s states: `live`
// itself when this thread ticks `owner` (or no system at all), else a copy kept by this thread, which the owner's
// own thread never writes (the last 32 copies a thread took stay as taken). Null for null.
State* seenState(const generic_object& owner, State* live);
// The state a copy from `seenState` was taken from (read or changed only under its owner's lock); `state` itself
// when it is no copy.
State* liveState(State* state);
