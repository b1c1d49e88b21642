// Building script files into modules, binding their imports, and discarding them at a session's end.
#include "script/script_files.h"

#include <angelscript.h>

#include <set>
#include <vector>

#include "foundation/log.h"
#include "foundation/paths.h"
#include "script/internal/script_source.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_limits.h"
#include "script/script_state.h"

using namespace AngelScript;

namespace {

struct ModuleRecord {
    asIScriptEngine* engine;
    std::string name;
};

// Written by the one loading thread (the loader, the map-script runner or the test mode), never by two at once.
std::vector<ModuleRecord> builtModules;
std::vector<ModuleRecord> importingModules;

// The file first, then its includes depth-first in directive order; each file once per module.
void addSourceToModule(const ScriptSource& source, asIScriptModule* module, std::set<std::string>& added)
{
    if (!added.insert(source.name).second)
        return;
    module->AddScriptSection(source.name.c_str(), source.text.c_str(), source.text.size(), 0);
    for (const ScriptSource* included : source.includes)
        addSourceToModule(*included, module, added);
}

// Building a module runs its global initialisers, and one that never returns would hang the build: the module is
// built without them, and they run on a context of our own under a time limit.
int buildWithoutInitialisers(asIScriptEngine* engine, asIScriptModule* module)
{
    const asPWORD initialising = engine->GetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD);
    engine->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, 0);
    const int result = module->Build();
    engine->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, initialising);
    return result;
}

bool runInitialisers(asIScriptContext* context, asIScriptModule* module, const std::string& name)
{
    // The client engine's scripts (the interface's, a mod's) are held to its run's byte budget here too.
    const bool client = context->GetEngine() == scriptState.clientEngine;
    ScriptRunLimit limit(context, globalInitTimeLimit, client ? clientRunByteLimit : noScriptByteLimit);
    if (module->ResetGlobalVars(context) >= 0)
        return true;
    logError("Failed to initialize the global variables of module \"%s\"%s%s\n", name.c_str(),
             limit.exceeded() ? ": " : "", limit.why().c_str());
    return false;
}

bool initialiseGlobals(asIScriptEngine* engine, asIScriptModule* module, const std::string& name)
{
    asIScriptContext* context = createScriptContext(engine);
    if (!context)
        return false;
    const bool done = runInitialisers(context, module, name);
    context->Release();
    return done;
}

void recordBuild(asIScriptEngine* engine, const std::string& name)
{
    asIScriptModule* module = engine->GetModule(name.c_str(), asGM_ONLY_IF_EXISTS);
    // A failed build records nothing; the compiler's messages are in the log already.
    if (!module || buildWithoutInitialisers(engine, module) != 0)
        return;
    if (!initialiseGlobals(engine, module, name)) {
        engine->DiscardModule(name.c_str());
        return;
    }
    builtModules.push_back({engine, name});
    if (module->GetImportedFunctionCount() > 0)
        importingModules.push_back({engine, name});
}

} // namespace

std::string scriptModuleName(const std::string& path)
{
    const std::string file(pathFileName(normalisePath(path)));
    const size_t dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

void loadScriptFile(asIScriptEngine* engine, const std::string& path, const std::string& moduleName)
{
    if (!engine)
        return;
    const std::string name = moduleName.empty() ? scriptModuleName(path) : moduleName;
    ScriptSourceProblem problem;
    const ScriptSource* source = getScriptSource(path, problem);
    if (!source) {
        if (problem.file == FileProblem::missing || problem.file == FileProblem::unreadable)
            logError("Failed to load script file \"%s\"\n File does not exist or can't be accessed\n", path.c_str());
        else
            logError("Failed to load script file \"%s\"\n The file %s\n", path.c_str(), problem.text());
        return;
    }
    std::set<std::string> added;
    addSourceToModule(*source, engine->GetModule(name.c_str(), asGM_CREATE_IF_NOT_EXISTS), added);
    logInfo("Loading script file: %s\n", path.c_str());
    recordBuild(engine, name);
}

void bindAllImports()
{
    for (const ModuleRecord& record : importingModules) {
        asIScriptModule* module = record.engine->GetModule(record.name.c_str(), asGM_ONLY_IF_EXISTS);
        if (!module)
            continue;
        const int result = module->BindAllImportedFunctions();
        if (result == asCANT_BIND_ALL_FUNCTIONS)
            logError("Unable to bind all functions for module \"%s\"\n", record.name.c_str());
        else if (result != 0)
            logError("Unknown error while binding functions for module \"%s\"\n", record.name.c_str());
    }
    importingModules.clear();
}

void clearScriptSourceCache() { clearSourceCache(); }

void discardScriptModules()
{
    for (const ModuleRecord& record : builtModules)
        record.engine->DiscardModule(record.name.c_str());
    builtModules.clear();
    importingModules.clear();
}
