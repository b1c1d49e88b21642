// The `State` script type: one named state of an object, its four values bound directly.
#include "script_universe/internal/object_api.h"

#include <cstddef>

#include "empire/state_natives.h"
#include "universe/object_state.h"

using namespace AngelScript;

namespace {
float getAvailable(const State* state) { return state->getAvailable(); }
} // namespace

// A handle points at the state inside its object and keeps nothing alive: scripts use it at once.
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
                           onBoth("float getTotalFreeSpace(Object@) const", asFUNCTION(stateTotalFreeSpace)),
                           serverOnly("void add(float, Object@)", asFUNCTION(stateAdd)),
                           serverOnly("void consume(float, Object@)", asFUNCTION(stateConsume)),
                       });
}
