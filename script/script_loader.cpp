// The session loader's three stages: engine set-up with registration, script building, rule data.
#include "script/script_loader.h"

#include <angelscript.h>

#include <thread>

#include "app/data_files.h"
#include "app/stage_banner.h"
#include "app/test_game_hooks.h"
#include "foundation/formula.h"
#include "foundation/log.h"
#include "script/internal/script_diagnostics.h"
#include "script/rule_settings.h"
#include "script/script_engines.h"
#include "script/script_exception.h"
#include "script/script_files.h"
#include "script/script_links.h"
#include "script/script_registrars.h"
#include "script/script_state.h"
#include "script/script_string.h"
#include "script/scripted_gui_manager.h"
#include "script/internal/scripted_manager.h"

using namespace AngelScript;


namespace {

// Shows no menu: it logs a warning and releases the two handles, either of which may be null.
void rightClickMenu(void* object, void* target)
{
    logError("Warning: rightClickMenu is no longer supported, use a scripted context menu.\n");
    // The handles are the native's to release.
    asITypeInfo* type = scriptState.clientEngine->GetTypeInfoByName("Object");
    for (void* handle : {object, target})
        if (handle && type)
            scriptState.clientEngine->ReleaseScriptObject(handle, type);
}

void updateLoadScreen(const ScriptString& text)
{
    guardNative([&] {
        // The sink is optional; with none set, the text is dropped.
        if (scriptState.loadingTextSink)
            scriptState.loadingTextSink(text.wide());
    });
}

// Must run after the registrars: it looks up "Object" on the client engine, and before that type
// exists rightClickMenu would be left out without a message.
void registerLoaderFunctions()
{
    // The type comes with the universe interface; an engine without it has no objects to click.
    if (scriptState.clientEngine->GetTypeInfoByName("Object"))
        scriptState.clientEngine->RegisterGlobalFunction("void rightClickMenu(Object@,Object@)", asFUNCTION(rightClickMenu),
                                             asCALL_CDECL);
    scriptState.serverEngine->RegisterGlobalFunction("void updateLoadScreen(const string &in)", asFUNCTION(updateLoadScreen),
                                         asCALL_CDECL);
}

// Loads the files in list order and offers each module right after its own file, before the next
// one is loaded. A null `offer` means no table wants these modules.
void loadEach(std::vector<std::string>& paths, asIScriptEngine* engine, void (*offer)(const std::string&))
{
    for (const std::string& path : paths) {
        const std::string name = scriptModuleName(path);
        loadScriptFile(engine, path, name);
        if (offer)
            offer(name);
    }
    // The list is emptied so that a later build does not load the same files again.
    paths.clear();
}

// The constants phase is loaded even when the session gave no game settings; the merge is then
// skipped and scriptState.ruleSettings stays as it was.
void mergeRuleSettings()
{
    ScriptLoadLists& lists = scriptState.scriptLoadLists;
    loadDataPhases(DataPhase::ruleConstants, DataPhase::ruleConstants);
    if (!lists.gameSettings)
        return;
    mergeSettingsAndConstants(*lists.gameSettings, formulaConstants());
    // Read after the merge, so the rule settings reflect gameSettings as the merge left it.
    scriptState.ruleSettings = readRuleSettings(*lists.gameSettings);
}

void waitForResources(const LoaderFlags& flags)
{
    // The acquire load pairs with a release store of the flag: what the setter wrote before it is
    // visible once the loop ends. There is no time limit, so the loader goes no further until the
    // flag is set.
    while (!flags.resourcesReady.load(std::memory_order_acquire))
        std::this_thread::yield();
}

void loadRuleData(LoaderFlags& flags)
{
    StageBanner banner("Loading game data files");
    mergeRuleSettings();
    registerFormulaFunctions();
    loadDataPhases(DataPhase::effects, DataPhase::effects);
    // The later phases refer to the graphics resources that the session loads meanwhile.
    waitForResources(flags);
    loadDataPhases(DataPhase::technologies, DataPhase::diplomacy);
    logInfo("Note: Diplomacy strings will still have gaps - fillDiplomacyStringGaps() not implemented\n");
}

// The stages depend on each other in this order: modules need engines with their types registered,
// and the object hooks are looked up in built modules. The inner blocks end each banner before the
// next stage starts.
void runStages(LoaderFlags& flags)
{
    {
        StageBanner banner("Hooking script functions");
        setUpScriptEngines(true);
    }
    {
        StageBanner banner("Loading/Building scripts");
        // This phase fills the script lists that buildScriptModules empties; the other way round,
        // the build would find nothing to load.
        loadDataPhases(DataPhase::scripts, DataPhase::scripts);
        buildScriptModules();
    }
    scriptUniverseLink->bindObjectHooks();
    loadRuleData(flags);
}

} // namespace

void setUpScriptEngines(bool withJit)
{
    createScriptEngines(withJit);
    runScriptRegistrars();
    registerLoaderFunctions();
    // The type tables come last, when the registrars have added their types to both engines.
    buildTypeKindTable(scriptState.serverEngine);
    buildTypeKindTable(scriptState.clientEngine);
}

void buildScriptModules()
{
    ScriptLoadLists& lists = scriptState.scriptLoadLists;
    loadEach(lists.serverScripts, scriptState.serverEngine, scripted_manager::addModule);
    loadEach(lists.clientScripts, scriptState.clientEngine, nullptr);
    if (const char* extra = extraGuiModuleForTest()) // a test's stand-in player, after the game's own modules
        lists.guiScripts.push_back(extra);
    loadEach(lists.guiScripts, scriptState.clientEngine, scripted_gui_manager::addModule);
    // Imports are bound only after all three lists are loaded, since a module may import from one
    // loaded after it.
    bindAllImports();
    clearScriptSourceCache();
}

int loadScriptsAndData(LoaderFlags* flags)
{
    runStages(*flags);
    // Building ran the modules' global initialisers on this thread, which ends now.
    asThreadCleanup();
    // Stays last: a thread that reads `done` with acquire then sees everything the loader wrote.
    flags->done.store(true, std::memory_order_release);
    return 0;
}

void loadScriptsAndDataInline(LoaderFlags& flags)
{
    // Set up front, so waitForResources returns at once instead of spinning on the thread that
    // would have to set the flag.
    flags.resourcesReady.store(true, std::memory_order_release);
    runStages(flags);
    flags.done.store(true, std::memory_order_release);
}
