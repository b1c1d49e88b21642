// Building script files into modules, binding their imports, and discarding them at a session's end.
#include "script/script_files.h"

#include <angelscript.h>

#include <set>
#include <vector>

#include "foundation/log.h"
#include "foundation/paths.h"
#include "script/internal/script_source.h"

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

void recordBuild(asIScriptEngine* engine, const std::string& name)
{
    asIScriptModule* module = engine->GetModule(name.c_str(), asGM_ONLY_IF_EXISTS);
    // A failed build records nothing; the compiler's messages are in the log already.
    if (!module || module->Build() != 0)
        return;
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
    const ScriptSource* source = getScriptSource(path);
    if (!source) {
        logError("Failed to load script file \"%s\"\n File does not exist or can't be accessed\n", path.c_str());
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
