// How the script variable snapshot reads the universe types: script handles of Object and State point at the
// object and the state themselves. A snapshot reads without the system lock, as a log line may show a value that
// is being changed.
#include "script_universe/snapshot_readers.h"

#include "script/script_diagnostics.h"
#include "universe/generic_object.h"
#include "universe/object_state.h"

namespace {

std::wstring objectName(const void* object)
{
    return static_cast<const generic_object*>(object)->name;
}

void stateFigures(const void* handle, float& value, float& cargo, float& maximum, float& required)
{
    const State& state = *static_cast<const State*>(handle);
    value = state.val;
    cargo = state.inCargo;
    maximum = state.max;
    required = state.required;
}

}

void installUniverseSnapshotReaders()
{
    snapshotReaders.objectName = objectName;
    snapshotReaders.stateFigures = stateFigures;
}
