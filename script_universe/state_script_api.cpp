// The `State` script type: one named state of an object, its four values bound directly.
#include "script_universe/internal/object_api.h"

#include <cstddef>

#include "empire/state_natives.h"
#include "script_universe/internal/object_natives.h"
#include "universe/object_state.h"

using namespace AngelScript;

namespace {
float getAvailable(const State* state) { return state->getAvailable(); }

// A copy of another thread's state (see seenState) changes the state it was taken from, under the lock that guards
// the object's states, and shows the result; any other state is changed as it is.
void changeSeen(void (*change)(State*, float, generic_object*), State* state, float amount, generic_object* object)
{
    State* live = liveState(state);
    if (live == state || !object) {
        change(state, amount, object);
        return;
    }
    const ScriptHandle release(object);
    object->addRef(); // the one `change` gives up
    const HeldStateLock hold(object);
    change(live, amount, object);
    *state = *live;
}

void add(State* state, float amount, generic_object* object) { changeSeen(stateAdd, state, amount, object); }
void consume(State* state, float amount, generic_object* object) { changeSeen(stateConsume, state, amount, object); }

float totalFreeSpace(const State* state, generic_object* object)
{
    State* live = liveState(const_cast<State*>(state));
    if (live == state || !object)
        return stateTotalFreeSpace(state, object);
    const ScriptHandle release(object);
    object->addRef();
    const HeldStateLock hold(object);
    return stateTotalFreeSpace(live, object);
}
} // namespace

// A handle points at the state inside its object (or at the calling thread's copy of it, for an object another
// processing thread ticks) and keeps nothing alive: scripts use it at once.
void registerStateType(const UniverseRegistrar& r)
{
    r.type("State", asOBJ_REF | asOBJ_NOCOUNT);
    r.engine->RegisterObjectProperty("State", "float val", int(offsetof(State, val)));
    r.engine->RegisterObjectProperty("State", "float max", int(offsetof(State, max)));
    r.engine->RegisterObjectProperty("State", "float required", int(offsetof(State, required)));
    r.engine->RegisterObjectProperty("State", "float inCargo", int(offsetof(State, inCargo)));
    r.methods("State", {
                           onBoth("float getAvailable() const", asFUNCTION(getAvailable)),
                           onBoth("float getFreeSpace() const", asFUNCTION(stateFreeSpace)),
                       });
}

// Each of these takes the object handle it is given and releases it.
void registerStateObjectMethods(const UniverseRegistrar& r)
{
    r.methods("State", {
                           onBoth("float getTotalFreeSpace(Object@) const", asFUNCTION(totalFreeSpace)),
                           serverOnly("void add(float, Object@)", asFUNCTION(add)),
                           serverOnly("void consume(float, Object@)", asFUNCTION(consume)),
                       });
}
