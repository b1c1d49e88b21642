// Shutdown after the screen loop, in the order that keeps every subsystem's dependencies alive.
#include <irrlicht/irrlicht.h>

#include "app/IShellAudio.h"
#include "app/IShellControls.h"
#include "app/IShellNetwork.h"
#include "app/IShellRender.h"
#include "app/app_state.h"
#include "app/fonts.h"
#include "app/internal/startup_state.h"
#include "app/process_state.h"
#include "foundation/log.h"

namespace {

void stopSessionServices(const StartupState& state)
{
    const irr::u32 now = appState.engineDevice->getTimer()->getRealTime();
    logInfo("Shutting down engine\nRunning time: %f seconds\n", double(now - state.startTime) / 1000.0);
    if (appState.fpsText) {
        appState.fpsText->remove();
        appState.fpsText = nullptr;
    }
    shellNetwork->shutdownNetworkManager();
    shellAudio->stopMusic();
    shellAudio->releaseSoundDevice();
}

}

void shutdownProgram(StartupState& state)
{
    shellNetwork->deleteIrcWindow();
    shellNetwork->endIrcSession(); // its thread must not outlive the program's objects
    if (LogSink sink = shellControls->consoleLogSink())
        removeConsoleLogSink(sink);
    if (!state.scriptTestMode())
        stopSessionServices(state);
    // In every mode: the logger dies with the device, and later lines must not ask it for the level.
    setLogLevelSource(nullptr);
    releaseFonts();
    shellRender->initDeviceGlobals(nullptr);
    appState.engineDevice->closeDevice();
    appState.engineDevice->drop();
    appState.engineDevice = nullptr;
    closeLogFile();
    state.config.clear();
}
