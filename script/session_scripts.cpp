// The script host's side of a game session: the loader with its flags, the module entry points, collection steps
// and the release of the engines.
#include "script/internal/session_scripts.h"

#include <angelscript.h>

#include <filesystem>
#include <string>

#include "app/ISessionScripts.h"
#include "app/data_files.h"
#include "app/game_settings.h"
#include "app/loading_screen.h"
#include "foundation/formula.h"
#include "foundation/threads.h"
#include "script/script_engines.h"
#include "script/script_loader.h"
#include "script/script_runs.h"
#include "script/script_state.h"
#include "script/scripted_gui_manager.h"
#include "script/internal/scripted_manager.h"

using namespace AngelScript;

namespace {

void addServerScript(const std::string& path) { scriptState.scriptLoadLists.serverScripts.push_back(path); }
void addClientScript(const std::string& path) { scriptState.scriptLoadLists.clientScripts.push_back(path); }
void addGuiScript(const std::string& path) { scriptState.scriptLoadLists.guiScripts.push_back(path); }

// Optional: without the file the constants keep their defaults.
void loadFoundFormulaConstants(const std::string& path)
{
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error))
        loadFormulaConstants(path);
}

// The script files of each engine (the shared folder feeds both, after each engine's own) and the formula
// constants. Registered in this order, so that the lists keep it.
void registerScriptDataFiles()
{
    registerDataFile(
        {"server scripts", DataPhase::scripts, "Game Data/scripts/server/", ".as", addServerScript, nullptr});
    registerDataFile(
        {"client scripts", DataPhase::scripts, "Game Data/scripts/client/", ".as", addClientScript, nullptr});
    registerDataFile(
        {"shared server scripts", DataPhase::scripts, "Game Data/scripts/shared/", ".as", addServerScript, nullptr});
    registerDataFile(
        {"shared client scripts", DataPhase::scripts, "Game Data/scripts/shared/", ".as", addClientScript, nullptr});
    registerDataFile({"gui scripts", DataPhase::scripts, "Game Data/gui/", ".as", addGuiScript, nullptr});
    registerDataFile({"formula constants", DataPhase::ruleConstants, nullptr, "Game Data/Settings.txt",
                      loadFoundFormulaConstants, nullptr});
}

asEGCFlags gcFlags(ScriptGcKind kind)
{
    switch (kind) {
    case ScriptGcKind::detectStep: return asEGCFlags(asGC_ONE_STEP | asGC_DETECT_GARBAGE);
    case ScriptGcKind::destroyCycle: return asEGCFlags(asGC_FULL_CYCLE | asGC_DESTROY_GARBAGE);
    default: return asGC_FULL_CYCLE;
    }
}

class SessionScripts : public ISessionScripts {
public:
    void startLoading(bool threaded) override
    {
        scriptState.scriptLoadLists.gameSettings = &gameSettings();
        // A script's stage text goes to the main thread, which draws it; the loader never draws.
        scriptState.loadingTextSink = postLoadingStage;
        flags = std::make_unique<LoaderFlags>();
        if (!threaded) {
            loadScriptsAndDataInline(*flags);
            return;
        }
        startThread([this] { loadScriptsAndData(flags.get()); }, loader, true);
    }

    bool loadingDone() override
    {
        if (!flags || !flags->done.load(std::memory_order_acquire))
            return false;
        // The loader's last act was to set the flag; its thread ends right after.
        loader.join();
        loader.close();
        return true;
    }

    void setResourcesReady() override
    {
        if (flags)
            flags->resourcesReady.store(true, std::memory_order_release);
    }

    void collectGarbage(bool server, ScriptGcKind kind) override
    {
        if (asIScriptEngine* engine = server ? scriptState.serverEngine : scriptState.clientEngine)
            collectGarbageBetweenRuns(engine, gcFlags(kind));
    }

    void tickServerModules(float frameTime) override { scripted_manager::tickModules(frameTime); }
    void tickGuiModules(float frameTime) override { scripted_gui_manager::tickModules(frameTime); }

    void initModules() override
    {
        scripted_gui_manager::initModules();
        scripted_manager::initModules();
    }

    void deinitModules() override
    {
        scripted_gui_manager::deinitModules();
        scripted_manager::deinitModules();
    }

    void clearModules() override
    {
        scripted_gui_manager::clear();
        scripted_manager::clear();
    }

    void releaseScripts() override
    {
        releaseScriptEngines();
        flags.reset();
    }

private:
    std::unique_ptr<LoaderFlags> flags; // zeroed (made anew) before each loader starts
    ThreadHandle loader;
};

SessionScripts sessionScriptsService;

} // namespace

void registerScriptsWithSession()
{
    sessionScripts.install(&sessionScriptsService);
    registerScriptDataFiles();
}
