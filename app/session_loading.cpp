// A game session's loading phases, in their fixed order, up to the start of the frame loop.
#include <irrlicht/irrlicht.h>

#include <ctime>
#include <filesystem>

#include "app/ISaveDrivers.h"
#include "app/ISessionGui.h"
#include "app/ISessionOrders.h"
#include "app/ISessionRender.h"
#include "app/ISessionScripts.h"
#include "app/ISessionUniverse.h"
#include "app/IShellControls.h"
#include "app/IShellGui.h"
#include "app/IShellNetwork.h"
#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/data_discovery.h"
#include "app/game_settings.h"
#include "app/internal/distant_galaxies.h"
#include "app/internal/game_session_data.h"
#include "app/new_game.h"
#include "app/profiler_windows.h"
#include "app/save_game.h"
#include "app/save_preread.h"
#include "app/session_content.h"
#include "app/internal/session_messages.h"
#include "app/loading_screen.h"
#include "app/process_state.h"
#include "app/session_state.h"
#include "app/stage_banner.h"
#include "foundation/data_folders.h"
#include "foundation/formula.h"
#include "foundation/foundation_state.h"
#include "foundation/localisation.h"
#include "foundation/log.h"
#include "foundation/mods.h"
#include "foundation/random.h"
#include "foundation/save_file.h"
#include "foundation/text_convert.h"
#include "foundation/threads.h"
#include "foundation/user_folders.h"

namespace {

// Takes a session from its name to the point where frames can run. loadGameSession calls the
// phases one by one, and each leaves its results in the session, appState or a shared registry for
// those after it. The order matters: the network role helps decide the kind of session, the mod is
// switched before locales and scripts are read, and the galaxy is made only once the content is
// loaded. The mod check, the early read of a save and the making of the galaxy can each end the
// sequence with false.
float settingOr(const wchar_t* name, float fallback)
{
    NamedRegistry<float>& settings = gameSettings();
    const int at = settings.find(name);
    return at >= 0 ? settings[size_t(at)].value : fallback;
}

// A flag setting: on when missing or above 0.5.
bool settingFlag(const wchar_t* name) { return settingOr(name, 1.f) > 0.5f; }

// Every session seeds the main thread's generator anew, and every thread started later seeds its own.
void seedSession(GameSession& session)
{
    session.seed = chooseSessionSeed();
    setGlobalRandomSeed(session.seed);
    registerThreadRandom();
    // This thread already has a generator, made at start-up with seed 0 or in an earlier session.
    // Freeing it makes the next threadRandom call build one from the seed set above.
    freeThreadRandom();
    threadRandom();
    logPrint("Seed: %u\n", session.seed);
    session.aiTakeover = settingFlag(L"SV_AI_TAKEOVER");
    session.allowSpectators = settingFlag(L"SV_ALLOW_SPECTATORS");
}

// What this process is in the game: the network manager's roles as the session starts.
void takeNetworkRole(SessionRole& role)
{
    role.client = shellNetwork->isClientGame();
    role.hosting = shellNetwork->isHostGame();
    role.networkGame = role.client || role.hosting;
}

// False when the active mod is not installed: the session ends before anything is loaded.
bool checkActiveMod(GameSession& session)
{
    closeLoadingScreen();
    rescanMods();
    if (isActiveModKnown())
        return true;
    // Reached in a local game too, where this session started no poll, so stop must accept that.
    session.networkPoll.stop();
    shellNetwork->shutdownNetworkManager();
    const std::wstring text = L"Could not load mod '" + toWide(foundationState.activeModName) + L"', missing.";
    showSessionMessage(L"Mod Missing", text.c_str(), false);
    return false;
}

void resetFrameState(GameSession& session)
{
    showLoadingScreen(nullptr);
    // Scales 0 to 255 into the engine's 0 to 1: a brightness of 51 gives 0.2 for red, green and
    // blue.
    const irr::f32 grey = configSettings.iAmbientBrightness / 255.f;
    appState.engineDevice->getSceneManager()->setAmbientLight(irr::video::SColorf(grey, grey, grey, 1.f));
    appState.gameStarted.store(false, std::memory_order_release);
    session.loop.holdSpeed = true;
    session.loop.restoreSpeed = false;
    session.galaxyFailed = false;
    appState.galaxyLive.store(session.loop.role.client, std::memory_order_release);
    if (appState.mainProfiler)
        registerMainLoopSections(*appState.mainProfiler);
    const unsigned now = appState.engineDevice->getTimer()->getRealTime();
    session.loop.nextProfilerRefresh = now + 1000;
    // The interval is in minutes and the timer in milliseconds: 2.5 makes the first autosave due
    // 150000 ms from now.
    session.loop.nextAutosave = now + unsigned(configSettings.fAutosaveInterval * 60000.f);
    session.loop.accumulator = 0;
    if (processOptions.videoMode) {
        std::error_code ec;
        std::filesystem::create_directories("Video/", ec);
    }
    session.loop.timer = createHiresTimer();
    session.loop.timer->tick();
}

void discoverData(GameSession& session)
{
    session.kind = sessionKindFor(session.name, session.loop.role.client, session.mapName);
    // sessionKindFor fills mapName for a new game only, where "Arena" becomes "arena.as"; the
    // other kinds pass null.
    registerDiscoveryCallbacks(session.kind == SessionKind::newGame ? &session.mapName : nullptr);
    switchMod(foundationState.activeModName);
    createUserFolders();
    logInfo("Mod Directory '%s'\n", foundationState.activeModPath.c_str());
}

// English goes ahead of the chosen language, first by plain path and then through resolveDataPath.
// With "german" that makes four loads, with English two; only the first passes true.
void loadLocales()
{
    const bool other = localeIsNotEnglish();
    loadLocaleFile("Locales/english.txt", true);
    if (other)
        loadLocaleFile("Locales/" + processOptions.currentLocale + ".txt", false);
    loadLocaleFile(resolveDataPath("Locales/english.txt"), false);
    if (other)
        loadLocaleFile(resolveDataPath("Locales/" + processOptions.currentLocale + ".txt"), false);
}

// A saved game's settings and constants are read before the scripts, which build their rules from them. A damaged
// file ends the session with a message, never with an uncaught error.
bool preReadSave(GameSession& session)
{
    if (session.kind != SessionKind::loadSave)
        return true;
    try {
        // Kept in the session because makeGalaxy loads from the same path again once the scripts
        // are there.
        session.savePath = savePathFor(session.name);
        preReadSaveSettings(session.savePath, gameSettings(), formulaConstants());
        return true;
    } catch (const SaveFileError& error) {
        logError("Error loading save file: %s\n", error.message);
        const std::wstring text = L"There was an error loading the game. Specifically:\n" + toWide(error.message);
        showSessionMessage(L"Error loading game", text.c_str(), true);
        return false;
    }
}

void loadResources()
{
    StageBanner banner("Loading resources");
    showLoadingStage(L"#EV_InitResources");
    // The error resources here; the descriptor files and the sounds load in the data files' graphics phase right
    // after, so that every object made from then on finds its look in the registry.
    sessionRender->loadResources();
    showLoadingStage(L"#EV_InitParticles");
    showLoadingStage(L"#EV_SoundInit");
}

void addCamera(GameSession& session)
{
    irr::scene::ISceneManager* scene = appState.engineDevice->getSceneManager();
    irr::scene::ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, {-3000, 2000, 2000}, {0, 0, 0}, -1);
    const irr::core::dimension2du size = appState.engineDevice->getVideoDriver()->getScreenSize();
    camera->setFarValue(90000.f);
    camera->setNearValue(1.5f);
    // 1920 by 1080 gives about 1.78. A height of 0 would divide by zero, so the ratio falls back
    // to 1.
    camera->setAspectRatio(size.Height ? float(size.Width) / float(size.Height) : 1.f);
    camera->setFOV(60.f * irr::core::DEGTORAD);
    // Kept without a grab: the scene owns the node, and clearScene empties this pointer before it
    // removes the camera.
    session.loop.camera = camera;
    sessionRender->bindCamera(camera);
}

// The graphics resources load while the loader works; its stage texts are drawn here, on the main thread.
void loadScriptsAndResources(GameSession& session)
{
    if (processOptions.threadedLoad)
        logInfo("Loading using multiple threads\n");
    ContentLoading how;
    how.threaded = processOptions.threadedLoad;
    how.whileLoading = [&session] {
        loadResources();
        addCamera(session);
    };
    // Runs at least once even without a loader thread, since loadSessionContent ends its wait with
    // one more step. The yield lets other threads run between turns while the loader works.
    how.waitStep = [] {
        sessionRender->updateTextures(appState.engineDevice->getTimer()->getRealTime());
        showPostedLoadingStages();
        appState.engineDevice->yield();
    };
    loadSessionContent(how);
}

void finishResources(GameSession& session)
{
    shellGui->loadGuiSkin(appState.engineDevice->getGUIEnvironment());
    sessionGui->loadSkin(); // after the materials, while the mod is still active
    shellNetwork->applyIrcWindowSkin();
    session.loop.backdrop = createDistantGalaxies(appState.engineDevice->getSceneManager());
}

// False when no galaxy could be made.
bool makeGalaxy(GameSession& session)
{
    showLoadingStage(L"#EV_InitGalaxy");
    // Clearing drops the callbacks of the console and the chat window too, and both windows
    // outlive a session, so they are bound again at once.
    sessionGui->clearCallbacks();
    shellControls->bindConsoleWindowCallbacks();
    shellNetwork->bindIrcWindowCallbacks();
    StageBanner banner("Preparing Galaxy");
    session.networkPoll.stop();
    bool made = true;
    // The client role wins over the name in sessionKindFor, so a client session whose name ends in
    // ".qvs" still waits for the server's map.
    if (session.kind == SessionKind::networkClient)
        made = waitForServerMap();
    else if (session.kind == SessionKind::loadSave)
        made = saveDrivers->loadSavedGame(session.savePath);
    else
        made = setupNewGame(session.mapName);
    // Runs after a failure as well. loadGameSession clears the mods itself when the save could not
    // be read, because this phase is then not reached.
    clearMods();
    return made;
}

void startProcessing()
{
    showLoadingStage(L"#EV_Finished");
    const unsigned threads = sessionUniverse->startSystemProcessing(configSettings.uiThreadCount);
    logInfo("Initializing %i galaxy processing threads\n", int(threads));
}

void logGameLoopStart()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_mon counts from 0 and tm_year from 1900, so 2 is printed as 3 and 124 as 2024.
    logPrint("Game loop start %i:%02i:%02i %i/%i/%i\n", local.tm_hour, local.tm_min, local.tm_sec, local.tm_mon + 1,
             local.tm_mday, local.tm_year + 1900);
}

void initGui()
{
    {
        StageBanner banner("Initialize GUI");
        sessionGui->clearCallbacks();
        shellControls->bindConsoleWindowCallbacks();
        shellNetwork->bindIrcWindowCallbacks();
        shellControls->bindGameViewCallbacks();
        showLoadingStage(L"#EV_InitGui");
        shellControls->buildActionList();
        // The modules start after the callbacks are cleared and bound, so nothing they bind while
        // starting is wiped.
        sessionScripts->initModules();
    }
    ThreadHandle mainThread;
    setThreadPriorityLevel(4, currentThreadHandle(mainThread));
    appState.engineDevice->getGUIEnvironment()->setFocus(nullptr);
    logGameLoopStart();
}

// A plain function, because createProfilerWindows is handed one to bind with and bindCallback is a
// method of sessionGui.
void bindSessionCallback(int id, bool (*callback)(const GUIEvent& event)) { sessionGui->bindCallback(id, callback); }

void prepareFrameLoop(GameSession& session)
{
    createProfilerWindows(appState.engineDevice->getGUIEnvironment(), bindSessionCallback);
    showLoadingStage(L"#EV_Welcome");
    closeLoadingScreen();
    scriptGcStep(true);
    scriptGcStep(true);
    session.loop.galaxySize = sessionUniverse->galaxySize();
    session.loop.workers = &session.workers;
    // Comes last, when the loop's fields are filled. The argument is false on a network client and
    // true otherwise.
    session.workers.create(!session.loop.role.client);
}

} // namespace

// Returns true when the frame loop can start. Of the false returns, the missing mod alone sets
// ended. The other two set galaxyFailed, which makes tearDownGameData clear away a partly made
// galaxy, and drop sessionActive, which makes it return the main menu screen instead of the quit
// screen.
bool loadGameSession(GameSession& session, bool& ended)
{
    appState.sessionActive.store(true, std::memory_order_release);
    takeNetworkRole(session.loop.role);
    // The poll runs through the long content load; makeGalaxy stops it before it makes or receives
    // a galaxy.
    if (session.loop.role.networkGame)
        session.networkPoll.start();
    sessionUniverse->beginSession();
    seedSession(session);
    if (!checkActiveMod(session)) {
        ended = true;
        return false;
    }
    resetFrameState(session);
    discoverData(session);
    loadLocales();
    if (!preReadSave(session)) {
        clearMods();
        session.galaxyFailed = true;
        appState.sessionActive.store(false, std::memory_order_release);
        return false;
    }
    loadScriptsAndResources(session);
    finishResources(session);
    if (!makeGalaxy(session)) {
        session.galaxyFailed = true;
        appState.sessionActive.store(false, std::memory_order_release);
        return false;
    }
    // The thread behind the orders walks the galaxy, so this must wait until makeGalaxy has
    // succeeded.
    sessionOrders->startGame();
    startProcessing();
    initGui();
    prepareFrameLoop(session);
    return true;
}
