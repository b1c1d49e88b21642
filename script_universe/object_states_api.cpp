// The named states of `Object`: get-or-create, lookups and the four values at once, and the client engine's filter
// that shows another empire's states only when their resource is always visible.
#include "script_universe/internal/object_api.h"

#include <atomic>

#include "empire/resources.h"
#include "foundation/log.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "script_universe/internal/object_natives.h"
#include "script_universe/object_commands.h"
#include "universe/object_state.h"

using namespace AngelScript;

namespace {

// Every lookup holds the lock that guards the object's state list, so that no thread reads the list while another
// adds to it; the states themselves never move. A script on a processing thread reads the states of an object
// another thread ticks from a copy taken under that lock: the handle outlives the lock, and that thread goes on
// changing the state itself.
State* getOrCreate(generic_object* object, const ScriptString& name)
{
    return guardNative<State*>(nullptr, [&] {
        HeldStateLock hold(object);
        return seenState(*object, &object->getOrCreateState(lookupName(name)));
    });
}

State* find(generic_object* object, const ScriptString& name)
{
    HeldStateLock hold(object);
    return seenState(*object, object->findState(lookupName(name)));
}

bool copyValues(const State& state, float& val, float& max, float& required, float& inCargo)
{
    val = state.val;
    max = state.max;
    required = state.required;
    inCargo = state.inCargo;
    return true;
}

bool getStateVals(generic_object* object, const ScriptString& name, float& val, float& max, float& required,
                  float& inCargo)
{
    HeldStateLock hold(object);
    const State* state = object->findState(lookupName(name));
    return state && copyValues(*state, val, max, required, inCargo);
}

bool hasState(generic_object* object, const ScriptString& name) { return find(object, name) != nullptr; }

void storeValues(generic_object* object, const std::wstring& name, float val, float max, float required,
                 float inCargo)
{
    HeldStateLock hold(object);
    State& state = object->getOrCreateState(name);
    state.val = val;
    state.max = max;
    state.required = required;
    state.inCargo = inCargo;
}

void setStateVals(generic_object* object, const ScriptString& name, float val, float max, float required,
                  float inCargo)
{
    guardNative([&] { storeValues(object, lookupName(name), val, max, required, inCargo); });
}

unsigned getStateCount(generic_object* object)
{
    HeldStateLock hold(object);
    return unsigned(object->getStates().size());
}

State* getStateN(generic_object* object, unsigned index)
{
    HeldStateLock hold(object);
    const auto& states = object->getStates();
    if (index >= states.size()) {
        setScriptException("Accessed storage out-of-bounds");
        return nullptr;
    }
    return seenState(*object, states[index].value);
}

ScriptString* getStateName(generic_object* object, unsigned index)
{
    return guardNative<ScriptString*>(nullptr, [&]() -> ScriptString* {
        HeldStateLock hold(object);
        const auto& states = object->getStates();
        if (index >= states.size()) {
            setScriptException("Accessed storage out-of-bounds");
            return nullptr;
        }
        return newScriptString(states[index].name);
    });
}

// --- The client engine: another empire's state shows only when its resource is always visible.

bool mayRead(const generic_object* object, const State& state)
{
    return isOwnObject(object) || (state.resource && state.resource->alwaysVisible);
}

std::atomic<bool> getStateWarned{false};

State* clientGetState(generic_object* object, const ScriptString& name)
{
    if (!getStateWarned.exchange(true))
        logPrint("Warning: Using Object@.getState(string@ state) from client/gui scripts is thread unsafe and "
                 "deprecated. Please use Object@.getStateVals(string@ state, float& val, float& max, float& "
                 "required, float& inCargo).\n");
    State* state = find(object, name);
    return state && mayRead(object, *state) ? state : nullptr;
}

bool clientGetStateVals(generic_object* object, const ScriptString& name, float& val, float& max, float& required,
                        float& inCargo)
{
    HeldStateLock hold(object);
    const State* state = object->findState(lookupName(name));
    return state && mayRead(object, *state) && copyValues(*state, val, max, required, inCargo);
}

bool clientHasState(generic_object* object, const ScriptString& name)
{
    HeldStateLock hold(object);
    const State* state = object->findState(lookupName(name));
    return state && mayRead(object, *state);
}

// Players may set only their own objects' states of a settable resource: a command, which a network client also
// shows at once.
void clientSetStateVals(generic_object* object, const ScriptString& name, float val, float max, float required,
                        float inCargo)
{
    guardNative([&] {
        std::wstring stateName = name.wide();
        if (getResourceDescriptor(stateName)->isSetting && isOwnObject(object))
            submit(StateValuesCommand(object->getUID(), std::move(stateName), val, max, required, inCargo));
    });
}

} // namespace

void registerObjectStateMethods(const UniverseRegistrar& r)
{
    const char* valsDecl = "bool getStateVals(const string &, float&,float&,float&,float&) const";
    const char* setDecl = "void setStateVals(const string &, float,float,float,float) const";
    r.methods("Object", {
                            serverOnly("State@ getState(const string &)", asFUNCTION(getOrCreate)),
                            clientVariant("const State@ getState(const string &) const", asFUNCTION(find),
                                          asFUNCTION(clientGetState)),
                            serverOnly("State@ findState(const string &)", asFUNCTION(find)),
                            clientVariant(valsDecl, asFUNCTION(getStateVals), asFUNCTION(clientGetStateVals)),
                            clientVariant("bool hasState(const string &) const", asFUNCTION(hasState),
                                          asFUNCTION(clientHasState)),
                            clientVariant(setDecl, asFUNCTION(setStateVals), asFUNCTION(clientSetStateVals)),
                            onBoth("uint getStateCount() const", asFUNCTION(getStateCount)),
                            // The server's form and the client's differ only in what the script may do with the
                            // state; one engine can hold only one of them.
                            serverOnly("State@ getStateN(uint) const", asFUNCTION(getStateN)),
                            clientOnly("const State@ getStateN(uint) const", asFUNCTION(getStateN)),
                            onBoth("string@ getStateName(uint) const", asFUNCTION(getStateName)),
                        });
}
