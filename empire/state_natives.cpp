// The State natives: the resource rules for scripts, which hand an object handle they give up.
#include "empire/state_natives.h"

#include "empire/resources.h"
#include "script/script_exception.h"
#include "universe/object_registry.h"
#include "universe/object_state.h"

namespace {

// Drops the script's reference when the native is done with the object.
struct HandleRelease {
    generic_object* object;
    ~HandleRelease()
    {
        if (object)
            releaseObject(object);
    }
};

// Refuses a null object with the script exception `nullText`; otherwise the change runs on the object.
template <class Change>
void changeState(generic_object* object, const char* nullText, Change change)
{
    HandleRelease release{object};
    if (!object) {
        setScriptException(nullText);
        return;
    }
    change(*object);
}

} // namespace

void stateConsume(State* state, float amount, generic_object* object)
{
    changeState(object, "Null Object@ when consuming a resource",
                [&](generic_object& o) { removeStateAmount(o, *state, amount); });
}

void stateAdd(State* state, float amount, generic_object* object)
{
    changeState(object, "Null Object@ when adding a resource",
                [&](generic_object& o) { addStateAmount(*state, o, amount); });
}

float stateTotalFreeSpace(const State* state, generic_object* object)
{
    HandleRelease release{object};
    return state->getTotalFreeSpace(object);
}

float stateFreeSpace(const State* state) { return state->getFreeSpace(); }
