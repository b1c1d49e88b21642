// What a whole session in the test program needs around it: the program's libraries registered, a null device of
// 640 x 480 while it lives (with the steps start-up runs on a new device), and the settings of a quick session (no
// background, few processing threads).
#pragma once
#include <irrlicht/irrlicht.h>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/device_hooks.h"
#include "app/process_state.h"
#include "tests/entry/registered_libraries.h"

namespace qvtest {

class NullDeviceSession {
public:
    explicit NullDeviceSession(unsigned processingThreads = 1)
    {
        registerLibrariesOnce();
        appState.engineDevice = irr::createDevice(irr::video::EDT_NULL, {640, 480});
        runDeviceCreatedHooks(appState.engineDevice); // as start-up does: the checked archive and loaders
        configSettings.uiThreadCount = processingThreads;
        configSettings.bDisplayBackground = false;
    }
    ~NullDeviceSession()
    {
        if (appState.engineDevice)
            appState.engineDevice->drop();
        appState.engineDevice = nullptr;
    }
    NullDeviceSession(const NullDeviceSession&) = delete;
    NullDeviceSession& operator=(const NullDeviceSession&) = delete;

    // False when no device could be made: the test cannot run a session.
    bool ready() const { return appState.engineDevice != nullptr; }
};

}
