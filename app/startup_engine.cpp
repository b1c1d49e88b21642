// Start-up from the engine device on: window, input, sound, fonts, console, key bindings, music list,
// autoexec.ini, the FPS text and the profiler.
#include <irrlicht/irrlicht.h>

#include <filesystem>
#include <system_error>

#include "app/IShellAudio.h"
#include "app/IShellControls.h"
#include "app/IShellRender.h"
#include "app/app_state.h"
#include "app/config_keys.h"
#include "app/config_settings.h"
#include "app/device_hooks.h"
#include "app/event_handler.h"
#include "app/fonts.h"
#include "app/internal/autoexec.h"
#include "app/IShellGui.h"
#include "app/internal/input_callbacks.h"
#include "app/internal/startup_state.h"
#include "app/internal/x11_window.h"
#include "app/process_state.h"
#include "app/internal/session_messages.h"
#include "foundation/log.h"
#include "foundation/number_display.h"
#include "foundation/paths.h"
#include "foundation/profiler.h"
#include "foundation/text_convert.h"
#include "foundation/user_folders.h"

namespace {

// The engine's levels for the log's (0 verbose, 1 normal, 2 errors only, 3 silent), mapped by name.
irr::ELOG_LEVEL engineLogLevel(int level)
{
    switch (level) {
    case 0: return irr::ELL_INFORMATION;
    case 1: return irr::ELL_WARNING;
    case 2: return irr::ELL_ERROR;
    default: return irr::ELL_NONE;
    }
}

// The script test needs files and a logger but no window. Its standard output carries only the test's summary:
// the engine's log lines go to the event handler, which hands them to the log, never to standard output.
void startScriptTestDevice()
{
    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = irr::video::EDT_NULL;
    parameters.WindowSize = irr::core::dimension2du(1, 1);
    parameters.Bits = 16;
    parameters.EventReceiver = &appState.eventHandler;
    appState.engineDevice = irr::createDeviceEx(parameters);
    if (!appState.engineDevice)
        return;
    runDeviceCreatedHooks(appState.engineDevice);
    shellRender->initDeviceGlobals(appState.engineDevice);
    setLogLevelSource(appState.engineDevice->getLogger());
}

irr::IrrlichtDevice* createEngineDevice()
{
    irr::SIrrlichtCreationParameters parameters;
    parameters.DeviceType = irr::EIDT_BEST;
    parameters.DriverType = irr::video::EDT_OPENGL;
    parameters.WindowSize = irr::core::dimension2du(configSettings.windowWidth, configSettings.windowHeight);
    parameters.Bits = irr::u8(configSettings.iBitDepth);
    parameters.ZBufferBits = 24;
    parameters.Fullscreen = configSettings.bFullScreen;
    parameters.Stencilbuffer = true;
    parameters.Vsync = configSettings.bVerticalSync;
    parameters.AntiAlias = 4; // always: bAntiAlias is only shown and changed by the console and the options
    parameters.WithAlphaChannel = false;
    parameters.Doublebuffer = true;
    parameters.IgnoreInput = false;
    parameters.Stereobuffer = false;
    parameters.HighPrecisionFPU = false;
    parameters.EventReceiver = &appState.eventHandler;
    return irr::createDeviceEx(parameters);
}

void prepareWindow(const StartupState& state)
{
    appState.engineDevice->setResizable(configSettings.bResizeable);
    // This engine build cannot switch video modes; the window manager makes the window cover the screen.
    if (configSettings.bFullScreen)
        requestFullScreen(appState.engineDevice);
    std::error_code ec;
    std::filesystem::current_path(state.programFolder, ec);
}

void startConsole()
{
    shellControls->initConsole();
    if (LogSink sink = shellControls->consoleLogSink())
        addLogSink(sink);
    shellControls->consolePrint(L"Irrlicht Engine version " + toWide(appState.engineDevice->getVersion()));
    shellControls->consolePrint(toWide(appState.engineDevice->getOSOperator()->getOperatingSystemVersion().c_str()));
    shellControls->consolePrint(std::wstring(L"Using renderer: ") + appState.engineDevice->getVideoDriver()->getName());
}

void printProcessorSpeed()
{
    irr::u32 megahertz = 0;
    if (!appState.engineDevice->getOSOperator()->getProcessorSpeedMHz(&megahertz))
        return;
    float scaled = 0;
    const wchar_t* prefix = siPrefix(double(megahertz) * 1e6, scaled);
    logPrint("Processor speed: %.3f%lsHz\n", double(scaled), prefix);
}

void listSoundDevices()
{
    logInfo("Available Sound Devices:\n");
    for (const std::string& name : shellAudio->deviceNames())
        logInfo("  %s\n", name.c_str());
}

void startSound()
{
    shellAudio->setMusicVolume(configSettings.fMusicVolume);
    shellAudio->setMasterVolume(configSettings.fMasterVolume);
    shellAudio->loadMusicList("sounds/music/music.txt");
    shellAudio->loadMenuSounds();
}

void createFpsText()
{
    const irr::s32 height = irr::s32(appState.engineDevice->getVideoDriver()->getScreenSize().Height);
    appState.fpsText = appState.engineDevice->getGUIEnvironment()->addStaticText(
        L"", {0, height - 17, 200, height - 1}, false, false, nullptr, -1, false);
    appState.fpsText->setOverrideColor(irr::video::SColor(0xFFFFFFFF));
    appState.fpsText->setVisible(false);
}

void reportUserFolder(const StartupState& state)
{
    if (state.userFolderProblem.empty())
        return;
    const std::wstring text = L"The folder \"" + toWide(perUserRoot()) + L"\" cannot be written (" +
                              toWide(state.userFolderProblem) +
                              L").\nSettings, saved games and the log are not kept until it can be.";
    showSessionMessage(L"Cannot keep files", text.c_str(), false);
}

// Everything after the device that the console and the key bindings need, in order.
void startServices(const StartupState& state)
{
    prepareWindow(state);
    shellGui->installGuiSkin(appState.engineDevice->getGUIEnvironment()); // the fonts go into this skin
    loadFonts(appState.engineDevice->getGUIEnvironment());
    startConsole();
    printProcessorSpeed();
    logPrint("Quorvane build: %s\n", buildText);
    shellControls->registerConsoleCommands();
    appState.engineDevice->getLogger()->setLogLevel(engineLogLevel(processOptions.logLevel));
    shellControls->activateKeyBindings();
    appState.engineDevice->setWindowCaption(L"Quorvane");
    listSoundDevices();
    shellControls->initKeyActions();
    startSound();
    runAutoexec(perUserRoot() + "autoexec.ini");
    createFpsText();
    appState.mainProfiler = std::make_unique<hires_profiler>();
    reportUserFolder(state);
}

}

bool startEngine(StartupState& state)
{
    registerInputCallbacks(appState.eventHandler); // before the device, whose first log lines already come as events
    if (state.scriptTestMode()) {
        startScriptTestDevice();
        return appState.engineDevice != nullptr;
    }
    logPrint("Initializing Engine...\n");
    appState.engineDevice = createEngineDevice();
    if (!appState.engineDevice)
        return false;
    runDeviceCreatedHooks(appState.engineDevice);
    shellRender->initDeviceGlobals(appState.engineDevice);
    shellAudio->createSoundDevice(soundDeviceName(configSettings.sSoundDriver));
    setLogLevelSource(appState.engineDevice->getLogger());
    startServices(state);
    return true;
}
