// The script_universe library's registration.
#include "script_universe/script_universe_library.h"

#include "script/script_registrars.h"
#include "script_universe/internal/homeworld_natives.h"
#include "script_universe/internal/object_script_api.h"
#include "script_universe/internal/snapshot_readers.h"
#include "script_universe/object_commands.h"
#include "script_universe/queue_commands.h"

void registerScriptUniverseLibrary()
{
    addEngineRegistrar(ScriptPhase::objectTypes, registerObjectScriptAPI);
    // Last, so that whatever the full interfaces register is theirs.
    addScriptRegistrar(ScriptPhase::members, registerHomeworldNatives);
    installUniverseSnapshotReaders();
    registerObjectCommands();
    registerQueueCommands();
}
