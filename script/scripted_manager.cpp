// The table of server script modules and the runners of their entry points.
#include "script/internal/scripted_manager.h"

#include <angelscript.h>

#include <map>
#include <memory>
#include <vector>

#include "foundation/log.h"
#include "foundation/profiler.h"
#include "script/function_hook.h"
#include "script/internal/script_exception_report.h"
#include "script/module_data.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_runs.h"
#include "script/script_state.h"
#include "script/script_string.h"

using namespace AngelScript;

namespace {
// One section per module with a tick. Lives for the whole process.
hires_profiler serverModuleProfiler;
}

namespace scripted_manager {
namespace {

using ModulePtr = std::shared_ptr<script_module>;

// The table changes on the loader thread (add), the session thread (clear) and the runners' threads (removal of a
// failing module), while messages may look modules up on other threads: it is guarded, and runners walk a copy.
Mutex tableLock;
std::vector<ModulePtr> modules;
std::map<std::string, ModulePtr> byName;

std::vector<ModulePtr> snapshot()
{
    MutexLock hold(tableLock);
    return modules;
}

void removeModule(const script_module* module)
{
    MutexLock hold(tableLock);
    std::erase_if(modules, [&](const ModulePtr& m) { return m.get() == module; });
    std::erase_if(byName, [&](const auto& entry) { return entry.second.get() == module; });
}

asIScriptFunction* lookUp(const std::string& name, const char* declaration)
{
    return getFunctionIdByDecl(scriptState.serverEngine, name, declaration);
}

enum class RunResult { finished, notPrepared, failed };

// One entry point on the thread's spare server context; failures are reported, not returned to scripts.
RunResult runEntry(asIScriptFunction* function, const script_module& module, const float* tickTime)
{
    SpareContext spare(true);
    asIScriptContext* context = spare.get();
    if (!context || context->Prepare(function) < 0) {
        reportScriptException(context);
        return RunResult::notPrepared;
    }
    if (tickTime) {
        context->SetArgFloat(0, *tickTime);
        serverModuleProfiler.begin(module.profilerSection);
    }
    const int result = runScript(context);
    if (tickTime)
        serverModuleProfiler.end(module.profilerSection);
    if (result == asEXECUTION_FINISHED)
        return RunResult::finished;
    reportScriptException(context);
    // The failed frames hold objects and their functions: clean them now, while the engine surely exists.
    context->Unprepare();
    return RunResult::failed;
}

// init and deinit: a module whose call fails in any way leaves the table.
void runOnce(asIScriptFunction* script_module::*entry, const char* declaration)
{
    for (const ModulePtr& module : snapshot()) {
        asIScriptFunction* function = (*module).*entry;
        if (!function)
            continue;
        MutexLock hold(module->running);
        const RunResult result = runEntry(function, *module, nullptr);
        if (result == RunResult::finished)
            continue;
        if (result == RunResult::notPrepared)
            logError("Server Module '%s' failed to prepare for the %s call\n", module->name.c_str(), declaration);
        else
            logError("Server Module '%s' had a problem running %s\n", module->name.c_str(), declaration);
        removeModule(module.get());
    }
}

void tickOne(script_module& module, float frameTime)
{
    MutexLock hold(module.running);
    if (runEntry(module.tick, module, &frameTime) == RunResult::finished)
        return;
    if (module.failuresLeft-- > 0)
        return;
    logError("Server Module '%s' failed its void tick(float) call too many times\n", module.name.c_str());
    removeModule(&module);
}

} // namespace

void addModule(const std::string& name)
{
    auto module = std::make_shared<script_module>();
    module->name = name;
    module->init = lookUp(name, "void init()");
    module->deinit = lookUp(name, "void deinit()");
    module->tick = lookUp(name, "void tick(float)");
    module->save = lookUp(name, "void onSaveFileWrite(XMLWriter@)");
    module->message = lookUp(name, "void onMessage(Empire@,uint,string@,float)");
    if (module->tick)
        module->profilerSection = serverModuleProfiler.section(name);
    MutexLock hold(tableLock);
    modules.push_back(module);
    byName[name] = module;
}

void initModules() { runOnce(&script_module::init, "void init()"); }
void deinitModules() { runOnce(&script_module::deinit, "void deinit()"); }

void tickModules(float frameTime)
{
    serverModuleProfiler.frameStart();
    for (const ModulePtr& module : snapshot())
        if (module->tick)
            tickOne(*module, frameTime);
    serverModuleProfiler.frameEnd();
}

void saveModules(SaveFileWriter& out)
{
    for (const ModulePtr& module : snapshot()) {
        MutexLock hold(module->running);
        saveModuleData(out, module->save, module->name, true);
    }
}

void sendMessage(const std::string& name, empire* sender, uint32_t number, const std::wstring& text, float value)
{
    ModulePtr module;
    {
        MutexLock hold(tableLock);
        if (auto found = byName.find(name); found != byName.end())
            module = found->second;
    }
    if (!module || !module->message)
        return;
    MutexLock hold(module->running);
    HookCall call(module->message);
    if (!call)
        return;
    passBorrowedObject(call.get(), 0, sender);
    call->SetArgDWord(1, number);
    call->SetArgAddress(2, new ScriptString(text)); // the script releases it
    call->SetArgFloat(3, value);
    call.execute();
}

void clear()
{
    MutexLock hold(tableLock);
    modules.clear();
    byName.clear();
}

size_t moduleCount()
{
    MutexLock hold(tableLock);
    return modules.size();
}

bool hasModule(const std::string& name)
{
    MutexLock hold(tableLock);
    return byName.count(name) > 0;
}

} // namespace scripted_manager
