// The map-script runner.
#include "universe/map_script_runner.h"

#include <angelscript.h>

#include <optional>

#include "foundation/log.h"
#include "foundation/save_file.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_files.h"
#include "script/script_limits.h"
#include "script/script_runs.h"
#include "script/script_state.h"
#include "universe/galaxy.h"
#include "universe/object_makers.h"
#include "universe/universe_state.h"

using namespace AngelScript;

namespace {

void makeCurrentGalaxy()
{
    universeState.currentGalaxy = createGalaxy();
    universeState.currentGalaxy->addRef(); // the session's reference, dropped when it destroys the galaxy
}

// A map name comes from the command line or a peer: like an #include, it must not lead out of the data folders.
asIScriptFunction* findMakeMap(const std::string& path)
{
    if (!scriptState.serverEngine)
        return nullptr;
    const std::string file = endsWithNoCase(path, ".as") ? path : path + ".as";
    const std::optional<std::string> inside = pathInsideDataFolders(file);
    if (!inside) {
        logError("Map Error: The map \"%s\" lies outside the data folders\n", file.c_str());
        return nullptr;
    }
    loadScriptFile(scriptState.serverEngine, *inside, "map");
    bindAllImports();
    asIScriptModule* module = scriptState.serverEngine->GetModule("map", asGM_ONLY_IF_EXISTS);
    asIScriptFunction* makeMap = module ? module->GetFunctionByDecl("void makeMap(Galaxy@)") : nullptr;
    // The loader said what was wrong with the file (missing, or its errors by line); this says what it costs. A
    // file that is missing or does not build leaves no function behind.
    if (!module || module->GetFunctionCount() == 0)
        logError("Map Error: The map script \"%s\" could not be loaded or built\n", file.c_str());
    else if (!makeMap)
        logError("Map Error: Map script \"%s\" does not contain a 'void makeMap(Galaxy@)' function\n", file.c_str());
    return makeMap;
}

// A map that loops, recurses or makes objects without end is stopped with the reason, and the map has failed.
bool executeMakeMap(asIScriptContext* context)
{
    ScriptRunLimit limit(context, mapScriptTimeLimit);
    const int result = runScript(context);
    context->Unprepare();
    if (result == asEXECUTION_FINISHED)
        return true;
    if (limit.exceeded())
        logError("Map Error: The map script was stopped: %s\n", limit.why().c_str());
    logError("Map Error: Error executing map script\n");
    return false;
}

// The map's "void createEnvironment(vector, vector)" with the corners of the box around every system: where a map
// puts its gas. A map without one, or no map module (a loaded game), adds nothing.
void runCreateEnvironment(const irr::core::vector3df& minCorner, const irr::core::vector3df& maxCorner)
{
    asIScriptModule* map = scriptState.serverEngine ? scriptState.serverEngine->GetModule("map", asGM_ONLY_IF_EXISTS) : nullptr;
    asIScriptFunction* environment = map ? map->GetFunctionByDecl("void createEnvironment(vector, vector)") : nullptr;
    if (!environment)
        return;
    SpareContext spare(true);
    asIScriptContext* context = spare.get();
    if (!context || context->Prepare(environment) != asSUCCESS) {
        logError("AS ERROR: Unable to prepare 'createEnvironment' in map script\n");
        return;
    }
    irr::core::vector3df corners[2] = {minCorner, maxCorner};
    context->SetArgObject(0, &corners[0]); // value arguments: the context copies them
    context->SetArgObject(1, &corners[1]);
    ScriptRunLimit limit(context, mapScriptTimeLimit);
    if (runScript(context) != asEXECUTION_FINISHED && limit.exceeded())
        logError("Map Error: createEnvironment was stopped: %s\n", limit.why().c_str());
    context->Unprepare();
}

} // namespace

void installMapEnvironmentHook() { universeState.galaxyEnvironmentHook = runCreateEnvironment; }

bool runMapScript(const std::string& path)
{
    makeCurrentGalaxy();
    asIScriptFunction* makeMap = findMakeMap(path);
    if (!makeMap)
        return false;
    SpareContext spare(true);
    asIScriptContext* context = spare.get();
    const int prepared = context ? context->Prepare(makeMap) : asERROR;
    if (prepared == asNO_FUNCTION) {
        logError("Map Error: Map script does not contain a 'void makeMap(Galaxy@)' function\n");
        return false;
    }
    if (prepared != asSUCCESS) {
        logError("Map Error: Unable to run map script\n");
        return false;
    }
    context->SetArgObject(0, universeState.currentGalaxy); // a handle argument: the context adds the call's reference
    return executeMakeMap(context);
}
