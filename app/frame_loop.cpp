// The frame loop: each pass advances the game clock; a pass with enough real time gathered draws a frame, any
// other sleeps for part of the rest.
#include "app/frame_loop.h"
#include "app/app_state.h"
#include "app/save_game.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/ISaveDrivers.h"
#include "app/ISessionEmpires.h"
#include "app/ISessionGuiScripts.h"
#include "app/ISessionRender.h"
#include "app/ISessionUniverse.h"
#include "app/IShellAudio.h"
#include "app/IShellControls.h"
#include "app/IShellGui.h"
#include "app/IShellRender.h"
#include "app/IShellNetwork.h"
#include "app/config_settings.h"
#include "app/frame_workers.h"
#include "app/main_thread_queue.h"
#include "app/internal/main_loop_profile.h"
#include "app/profiler_windows.h"
#include "app/process_state.h"
#include "app/session_state.h"
#include "app/test_frames.h"
#include "app/test_game_hooks.h"
#include "foundation/foundation_state.h"
#include "foundation/log.h"
#include "foundation/system_lock.h"

namespace {

constexpr double stepCap = 0.5;
constexpr double startSpeed = 0.01; // the speed of the first drawn frame, while everything settles

irr::video::IVideoDriver* videoDriver() { return appState.engineDevice ? appState.engineDevice->getVideoDriver() : nullptr; }
unsigned realTimeNow() { return appState.engineDevice->getTimer()->getRealTime(); }

void setSpeed(double speed)
{
    appState.gameSpeedFactor.store(speed, std::memory_order_release);
    appState.engineDevice->getTimer()->setSpeed(float(speed));
}

// The first drawn frame still runs at the start speed; the second restores the saved one and starts the game.
// Under the held-speed test hook the game then keeps that speed whatever else sets it.
void holdOrRestoreSpeed(FrameLoopState& state, double savedSpeed)
{
    const double held = heldGameSpeedForTest();
    if (held >= 0 && !state.holdSpeed && !state.restoreSpeed) {
        if (appState.gameSpeedFactor.load(std::memory_order_acquire) != held)
            setSpeed(held);
    } else if (state.holdSpeed) {
        state.holdSpeed = false;
        state.restoreSpeed = true;
    } else if (state.restoreSpeed) {
        setSpeed(savedSpeed);
        state.restoreSpeed = false;
        appState.gameStarted.store(true, std::memory_order_release);
        noteGameStartForTest(state);
        shellControls->bindEscapeKey(true);
    }
}

} // namespace

ProfilerSources sessionProfilerSources()
{
    ProfilerSources sources;
    sources.mainLoop = appState.mainProfiler.get();
    sources.serverReport = [](const ProfileRowCallback* row) { sessionUniverse->reportProcessingProfile(row); };
    return sources;
}

namespace {

// The network table follows every frame while it shows; the profilers report once a second.
void refreshProfilers(FrameLoopState& state, unsigned now)
{
    ProfilerSources network;
    network.fillNetworkTable = [](irr::gui::IGUITable* table) { shellNetwork->fillStatsTable(table); };
    refreshProfilerWindows(network);
    if (!profilerRefreshDue(now, state.nextProfilerRefresh))
        return;
    refreshProfilerWindows(sessionProfilerSources());
}

void autosave(FrameLoopState& state, unsigned now)
{
    AutosaveRules rules;
    rules.intervalMinutes = configSettings.fAutosaveInterval;
    rules.client = state.role.client;
    rules.hosting = state.role.hosting;
    rules.serverAutosave = configSettings.bServerAutosave;
    if (!autosaveDue(now, state.nextAutosave, appState.gameSpeedFactor.load(std::memory_order_acquire), rules))
        return;
    saveDrivers->writeSaveGame(autosaveName, configSettings.iRotateSaves);
    state.nextAutosave = now + unsigned(configSettings.fAutosaveInterval * 60000.f);
}

// The distant galaxies in front of the camera; the rest of the backdrop would only cost fill rate.
void renderBackdrop(const FrameLoopState& state)
{
    if (!state.backdrop)
        return;
    const irr::core::vector3df eye = state.camera->getAbsolutePosition();
    const irr::core::vector3df view = state.camera->getTarget() - eye;
    for (irr::scene::ISceneNode* galaxy : state.backdrop->getChildren())
        if ((galaxy->getAbsolutePosition() - eye).dotProduct(view) > 0)
            galaxy->render();
}

// The background pass with far-away clip planes, then the scene with planes that fit the galaxy.
void renderScene(FrameLoopState& state, irr::video::IVideoDriver* driver)
{
    MutexLock hold(appState.renderLock);
    MainLoopSection section(foundationState.mainLoopSections.sceneRendering);
    driver->beginScene(!state.skyBox, true, irr::video::SColor(0));
    if (!state.camera)
        return;
    irr::scene::ISceneManager* scene = appState.engineDevice->getSceneManager();
    scene->setActiveCamera(nullptr);
    state.camera->setNearValue(500000.f);
    state.camera->setFarValue(9e11f);
    state.camera->OnRegisterSceneNode();
    state.camera->render();
    scene->setActiveCamera(state.camera);
    if (state.skyBox) {
        state.skyBox->render();
        renderBackdrop(state);
    }
    const float reach = state.galaxySize + 5000.f;
    const float distance = state.camera->getAbsolutePosition().getLength();
    const float farValue = distance + reach;
    state.camera->setFarValue(farValue);
    state.camera->setNearValue(std::max(distance - reach, farValue / appState.clipPlaneRatio));
    scene->drawAll();
    shellControls->drawGalaxyViewOverlay();
}

void drawGui(bool drawn)
{
    irr::video::IVideoDriver* driver = videoDriver();
    if (!drawn || !driver)
        return;
    {
        MainLoopSection section(foundationState.mainLoopSections.guiRendering);
        appState.guiDrawingFlag.store(true, std::memory_order_release);
        irr::gui::IGUIEnvironment* gui = appState.engineDevice->getGUIEnvironment();
        shellGui->refreshStaleHover(gui, appState.engineDevice->getCursorControl());
        gui->drawAll();
        appState.guiDrawingFlag.store(false, std::memory_order_release);
    }
    MainLoopSection section(foundationState.mainLoopSections.screenPresenting);
    driver->endScene();
}

// The empires advance by the game time of the frame (not while paused); the player's acts for the scripts.
void tickEmpires(const FrameLoopState& state)
{
    if (state.frameGameTime > 0) {
        MainLoopSection section(foundationState.mainLoopSections.empireTicks);
        sessionEmpires->tickEmpires(state.frameGameTime);
    }
    sessionEmpires->activatePlayerEmpire();
}

// A joined player learns its empire only once its galaxy has arrived: then the view goes to its homeworld, as a new
// game's does at its start.
void viewOwnHomeworld(FrameLoopState& state)
{
    if (!state.role.client || state.homeViewed)
        return;
    // One look once the empire is named: an empire without planets would otherwise be looked for every frame.
    bool named = false;
    if (ObjectGraphics* home = sessionUniverse->playerHomeworld(named))
        shellRender->viewHomeworld(home);
    state.homeViewed = named;
}

// Frame steps 7 to 11: the camera moves in two halves around the graphics tree's update, the queued group moves and
// the effects, so that the view follows an object to where this frame puts it; then the selection lets go of removed
// objects and the overlays are placed.
void updateGraphics(const FrameLoopState& state)
{
    ISessionRender& render = *sessionRender;
    render.updateCamera(state.accumulator * 0.5f);
    {
        MainLoopSection section(foundationState.mainLoopSections.graphicsTreeUpdate);
        render.updateGraphics();
    }
    {
        MutexLock hold(appState.renderLock);
        render.applyGroupMoves();
        MainLoopSection section(foundationState.mainLoopSections.specialFxUpdate);
        render.showEffects(state.frameGameTime);
        render.advanceDetachedParticles(state.frameGameTime);
    }
    render.updateCamera(state.accumulator * 0.5f);
    render.purgeSelection();
    render.placeOverlays();
}

void drawFrame(FrameLoopState& state, double savedSpeed)
{
    if (appState.mainProfiler)
        appState.mainProfiler->frameStart();
    state.frameStartTime = realTimeNow();
    ++state.frameCount;
    holdOrRestoreSpeed(state, savedSpeed);
    shellControls->onWindowFocusChange();
    shellControls->showScriptFaults();
    FrameWorkers& workers = *state.workers;
    // A hosting server has one galaxy step in flight at most, and never waits for it: a step that outlasted the
    // last frame goes on beside this one, and the next frame releases the step after it.
    if (state.role.hosting)
        workers.releaseBackgroundHosting(foundationState.singleThreaded);
    else
        workers.releaseBackground(foundationState.singleThreaded);
    if (!state.role.client)
        workers.releaseModules(foundationState.singleThreaded, state.accumulator);
    tickEmpires(state);
    viewOwnHomeworld(state);
    shellControls->updateMouseOver();
    workers.releaseGui(foundationState.singleThreaded, state.accumulator);
    shellControls->updateGameView();
    updateGraphics(state);
    irr::video::IVideoDriver* driver = videoDriver();
    const bool drawn = driver && !appState.engineDevice->isWindowMinimized();
    if (drawn)
        renderScene(state, driver);
    if (state.camera)
        shellAudio->setListener(state.camera->getAbsolutePosition(), {0, 0, 0}, state.camera->getTarget(),
                                state.camera->getUpVector());
    workers.waitForGui();
    sessionGuiScripts->claimGuiTurn(); // the main thread's turn: it draws the GUI and dispatches its events
    drawGui(drawn);
    if (appState.mainProfiler)
        appState.mainProfiler->frameEnd();
    if (!state.role.client)
        workers.waitForModules();
    state.accumulator = 0;
    state.frameGameTime = 0;
    noteDrawnFrame(appState.engineDevice);
    noteGameTimeForTest(appState.engineDevice, state);
    noteStateDumpForTest();
}

// (The log flushes every line itself, so an idle pass has no log to flush.)
void idle(FrameLoopState& state, float limit)
{
    ++state.idleSleeps;
    appState.engineDevice->sleep(idleSleepMilliseconds(state.accumulator, limit, configSettings.fSleepLevel));
}

bool runPass(FrameLoopState& state, double savedSpeed)
{
    if (!appState.engineDevice->run() || !appState.sessionActive.load(std::memory_order_acquire))
        return false;
    // A hosting server does not wait here for the galaxy step of the last frame (milliseconds with many ships in
    // deep space), which would block every pass after a frame, nor in the drawn frame (releaseBackgroundHosting).
    appState.engineDevice->yield();
    state.timer->tick();
    const float limit = frameRateLimit(configSettings.fMaxFPS, processOptions.videoMode);
    // The fixed-frames test hook: a pass is one frame time, whatever the real clock says.
    const bool fixedFrame = fixedFramesForTest();
    const double dt = fixedFrame ? 1.0 / double(limit) : state.timer->getDeltaDouble();
    advanceFrameClocks(state, dt, appState.gameSpeedFactor.load(std::memory_order_acquire), limit,
                       processOptions.videoMode);
    const unsigned now = realTimeNow();
    sessionRender->updateTextures(now);
    refreshProfilers(state, now);
    shellNetwork->update();
    runRequestedSave();
    runMainThreadQueue();
    autosave(state, now);
    if (fixedFrame || frameDue(state.accumulator, limit))
        drawFrame(state, savedSpeed);
    else
        idle(state, limit);
    return videoDriver() != nullptr;
}

} // namespace

void runFrameLoop(FrameLoopState& state)
{
    noteMainThread();
    appState.galaxyLive.store(true, std::memory_order_release);
    const double held = heldGameSpeedForTest();
    const double savedSpeed = held >= 0 ? held : appState.gameSpeedFactor.load(std::memory_order_acquire);
    state.accumulator = 0.05f;
    setSpeed(startSpeed);
    appState.realSpeedFactor.store(-1.0, std::memory_order_release);
    if (!videoDriver())
        return;
    while (runPass(state, savedSpeed)) {
    }
    // A loop left before the second frame must not leave the game crawling at the start speed.
    if (state.holdSpeed || state.restoreSpeed)
        appState.gameSpeedFactor.store(savedSpeed, std::memory_order_release);
}

float frameRateLimit(float maxFps, bool videoModeOn) { return videoModeOn ? 30.f : maxFps; }

double advanceFrameClocks(FrameLoopState& state, double dt, double speed, float limit, bool videoModeOn)
{
    const double cap = videoModeOn ? 1.0 / limit : stepCap;
    const double step = std::min(speed * dt, cap);
    if (step < speed * dt) {
        state.cappedGameTime += speed * dt - step;
        ++state.cappedSteps;
    }
    setGameTime(currentGameTime() + step);
    state.frameGameTime += float(step);
    state.accumulator = float(std::min(double(state.accumulator) + dt, cap));
    return step;
}

bool frameDue(float accumulator, float limit) { return double(accumulator) >= 1.0 / double(limit); }

unsigned idleSleepMilliseconds(float accumulator, float limit, float sleepLevel)
{
    // A sleep level above 1 would sleep past the next frame (100000 sleeps for minutes): never longer than the time
    // left to it.
    const double left = (1.0 / double(limit) - double(accumulator)) * 1000.0;
    const double ms = std::min(left * double(sleepLevel), left);
    return ms > 0 ? unsigned(ms) : 0u;
}

bool autosaveDue(unsigned now, unsigned next, double speed, const AutosaveRules& rules)
{
    // The device clock's milliseconds wrap every 49.7 days: a time due just past the wrap is not yet due before it.
    return int32_t(now - next) >= 0 && rules.intervalMinutes > 0 && !rules.client && speed > 0 &&
           (!rules.hosting || rules.serverAutosave);
}
