// How the script variable snapshot reads the universe types: script handles of Object and State point at the
// object and the state themselves. A snapshot reads without the system lock, as a log line may show a value that
// is being changed. Events are not shown yet.
#include "script_universe/internal/snapshot_readers.h"

#include "script/script_links.h"
#include "universe/generic_object.h"
#include "universe/object_state.h"

namespace {

class UniverseSnapshotLink : public ScriptSnapshotLink {
public:
    bool showsObjects() const override { return true; }
    std::wstring objectName(const generic_object& object) const override { return object.name; }
    bool stateFigures(const State& state, float& value, float& cargo, float& maximum, float& required) const override
    {
        value = state.val;
        cargo = state.inCargo;
        maximum = state.max;
        required = state.required;
        return true;
    }
};

} // namespace

void installUniverseSnapshotReaders()
{
    static UniverseSnapshotLink link;
    scriptSnapshotLink.install(&link);
}
