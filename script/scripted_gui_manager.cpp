// The table of GUI script modules, the one runner of their entry points, and the event runners.
#include "script/scripted_gui_manager.h"

#include <angelscript.h>

#include <memory>
#include <vector>

#include "foundation/log.h"
#include "foundation/profiler.h"
#include "script/function_hook.h"
#include "script/interface_script_faults.h"
#include "script/internal/script_exception_report.h"
#include "script/module_data.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_runs.h"
#include "script/script_state.h"

using namespace AngelScript;

namespace {
// One section per module with a tick. Lives for the whole process.
hires_profiler guiScriptProfiler;
}

void CContextWrapper::pushAddress(void* object) { passBorrowedObject(context, next++, object); }
void CContextWrapper::pushFloat(float value) { context->SetArgFloat(next++, value); }
void CContextWrapper::pushInt(int value) { context->SetArgDWord(next++, asDWORD(value)); }

namespace scripted_gui_manager {

const char* const entryDeclarations[entryPointCount] = {
    "void init()",
    "void tick(float)",
    "void deinit()",
    "void onSaveFileWrite(XMLWriter@)",
    "void onWar(const Empire@)",
    "void onTechDone(const WebItem@,int)",
    "void onTechUnlocked(const WebItem@)",
    "void onPlanetTaken(const Object@)",
    "void onPlanetLost(const Object@)",
};

namespace {

// Where the failed run stopped, for the player; the module and the entry point when no script line is known.
void noteFailure(asIScriptContext* context, const gui_module& module, int index)
{
    const std::string what = "GUI module '" + module.name + "' failed in '" + entryDeclarations[index] + "'";
    if (!context || context->GetState() != asEXECUTION_EXCEPTION) {
        noteInterfaceScriptFault(module.name.c_str(), 0, what.c_str());
        return;
    }
    const char* section = nullptr;
    const int line = context->GetExceptionLineNumber(nullptr, &section);
    const char* exception = context->GetExceptionString();
    noteInterfaceScriptFault(section, line, (what + ": " + (exception ? exception : "")).c_str());
}

// A run its limits stopped (an endless loop or allocation; logged with its line as it stopped): each call would cost
// the frame as much again, so the interface goes on without the module. Under the module's lock.
void switchOff(asIScriptContext* context, gui_module& module, int index)
{
    noteFailure(context, module, index);
    context->Unprepare();
    logError("GUI Module '%s' was stopped in '%s' and is switched off\n", module.name.c_str(),
             entryDeclarations[index]);
    for (asIScriptFunction*& entry : module.entries)
        entry = nullptr;
}

// Changes only in addModule and clear, while no entry point runs; records change only under their own lock.
std::vector<std::unique_ptr<gui_module>> modules;

void runAll(int index, const ArgumentSetter* setter = nullptr)
{
    for (const auto& module : modules)
        callEntryPoint(setter, *module, index);
}

// A counted object (a planet) gets one reference per called module, which the module's script releases.
void runWithObject(int index, void* object)
{
    const ArgumentSetter setter = [=](context_wrapper& arguments) { arguments.pushAddress(object); };
    runAll(index, &setter);
}

} // namespace

void addModule(const std::string& name)
{
    auto module = std::make_unique<gui_module>();
    module->name = name;
    for (int i = 0; i < entryPointCount; ++i)
        module->entries[i] = getFunctionIdByDecl(scriptState.clientEngine, name, entryDeclarations[i]);
    if (module->entries[entryTick])
        module->profilerSection = guiScriptProfiler.section(name);
    modules.push_back(std::move(module));
}

bool callEntryPoint(const ArgumentSetter* setter, gui_module& module, int index)
{
    MutexLock hold(module.running);
    asIScriptFunction* function = module.entries[index];
    if (!function)
        return false;
    SpareContext spare(false);
    asIScriptContext* context = spare.get();
    if (!context || context->Prepare(function) < 0) {
        reportScriptException(context);
        noteFailure(nullptr, module, index);
        logError("GUI Module '%s' failed to prepare for the '%s' call\n", module.name.c_str(),
                 entryDeclarations[index]);
        module.entries[index] = nullptr;
        return false;
    }
    if (setter && *setter) {
        CContextWrapper arguments(context);
        (*setter)(arguments);
    }
    const int result = runScript(context);
    if (result == asEXECUTION_FINISHED)
        return true;
    if (result == asEXECUTION_ABORTED) {
        switchOff(context, module, index);
        return false;
    }
    reportScriptException(context);
    noteFailure(context, module, index);
    context->Unprepare(); // the failed frames hold objects: clean them while the engine surely exists
    logError("GUI Module '%s' had a problem running '%s'\n", module.name.c_str(), entryDeclarations[index]);
    if (--module.failuresLeft < 0)
        module.entries[index] = nullptr;
    return false;
}

void initModules() { runAll(entryInit); }
void deinitModules() { runAll(entryDeinit); }

void tickModules(float frameTime)
{
    guiScriptProfiler.frameStart();
    for (const auto& module : modules) {
        bool timing = false;
        const ArgumentSetter setter = [&](context_wrapper& arguments) {
            arguments.pushFloat(frameTime);
            guiScriptProfiler.begin(module->profilerSection);
            timing = true;
        };
        callEntryPoint(&setter, *module, entryTick);
        if (timing)
            guiScriptProfiler.end(module->profilerSection);
    }
    guiScriptProfiler.frameEnd();
}

void onWar(void* declaringEmpire) { runWithObject(entryWar, declaringEmpire); }

void onTechDone(void* technology, int level)
{
    const ArgumentSetter setter = [=](context_wrapper& arguments) {
        arguments.pushAddress(technology);
        arguments.pushInt(level);
    };
    runAll(entryTechDone, &setter);
}

void onTechUnlocked(void* technology) { runWithObject(entryTechUnlocked, technology); }
void onPlanetTaken(void* planet) { runWithObject(entryPlanetTaken, planet); }
void onPlanetLost(void* planet) { runWithObject(entryPlanetLost, planet); }

void saveModules(SaveFileWriter& out)
{
    for (const auto& module : modules) {
        MutexLock hold(module->running);
        saveModuleData(out, module->entries[entrySaveFileWrite], module->name, false);
    }
}

void clear()
{
    modules.clear();
    forgetInterfaceScriptFault();
}

size_t moduleCount() { return modules.size(); }

gui_module* findModule(const std::string& name)
{
    for (const auto& module : modules)
        if (module->name == name)
            return module.get();
    return nullptr;
}

} // namespace scripted_gui_manager
