// The arithmetic of adding to and consuming from a state.
#include "universe/object_state.h"

#include <cmath>

#include "universe/empire_link.h"
#include "universe/generic_object.h"
#include "universe/internal/record_copies.h"

namespace {
bool isCargo(const State& state) { return empireLink->canBeCargo(state.resource); }
float freeCargo(const generic_object& object) { return object.cargoCapacity - object.cargoUsed; }
constinit thread_local RecordCopies<State, 32> stateCopies;
} // namespace

State* seenState(const generic_object& owner, State* live)
{
    // Null also leaves here, so the copying below has a real state to read.
    if (!live || owner.tickedByThisThread())
        return live;
    return stateCopies.take(live, [live](State& copy) { copy = *live; });
}

State* liveState(State* state)
{
    const State* original = stateCopies.originalOf(state);
    return original ? const_cast<State*>(original) : state;
}

float State::getTotalFreeSpace(const generic_object* object) const
{
    float space = max - val;
    if (object && isCargo(*this))
        space += freeCargo(*object);
    return space;
}

void State::add(float amount, generic_object& object)
{
    // With max 100, val 90 and amount 30, room is 10 and the excess 20. If the resource can be
    // cargo and 15 is free, val becomes 100, inCargo grows by 15 and 5 is lost.
    const float room = max - val;
    if (room >= amount) {
        val += amount;
        return;
    }
    val = max;
    if (!isCargo(*this))
        return; // the rest is lost
    const float excess = amount - room;
    const float space = freeCargo(object);
    // A space that barely exceeds the excess counts as full, so cargoUsed lands exactly on the
    // capacity instead of a rounding error below it.
    if (space > excess * 1.0001f) {
        object.cargoUsed += excess;
        inCargo += excess;
    } else {
        object.cargoUsed = object.cargoCapacity;
        inCargo += space;
    }
}

void State::consume(float amount, generic_object& object)
{
    if (inCargo > 0) {
        // Taking 8 from inCargo 5 and val 10 fails this test: the cargo part drops to 0, the
        // remaining 3 comes from val, which ends at 7.
        if (inCargo > amount * 1.0001f) {
            object.cargoUsed -= amount;
            inCargo -= amount;
            return;
        }
        object.cargoUsed -= inCargo;
        amount -= inCargo;
        inCargo = 0;
        if (object.cargoUsed < 0.0001f)
            object.cargoUsed = 0;
    }
    val -= amount;
    // Clears the tiny remainder that float subtraction leaves, so an emptied state compares equal
    // to zero.
    if (std::fabs(val) < 0.0001f)
        val = 0;
}
