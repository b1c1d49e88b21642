// A joining client's session: the network kept running while the session loads, and the wait for the galaxy.
#include "app/internal/join_wait.h"

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIStaticText.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/irrlicht.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "app/IShellMenus.h"
#include "app/IShellNetwork.h"
#include "app/IShellRender.h"
#include "app/ISessionEmpires.h"
#include "app/ISessionGui.h"
#include "app/ISessionUniverse.h"
#include "app/app_state.h"
#include "app/gui_event_type.h"
#include "app/main_thread_queue.h"
#include "foundation/localisation.h"
#include "foundation/log.h"
#include "foundation/thread_data.h"

namespace {

// Keeps a joining client's network serviced and holds the session until the server's galaxy is
// there. NetworkPoll calls shellNetwork->update() on a thread of its own between start() and
// stop(), while waitForServerMap makes the same call once per frame of its wait loop. Two atomics
// in appState steer the wait: galaxyProgress ends it on reaching 1, and sessionActive turns false
// on a cancel, a lost connection or a failed request. Galaxy set-up, camera bounds and the report
// to the server follow only when the loop returns true.
constexpr int cancelLoadId = -100000;

bool onCancelLoad(const GUIEvent& event)
{
    if (event.EventType != GEVT_Clicked)
        return false;
    // Cleared before the shutdown: when device.run() delivers the click, the loop condition tests
    // this flag next and ends before another update().
    appState.sessionActive.store(false, std::memory_order_release);
    shellNetwork->shutdownNetworkManager();
    return true;
}

// The loop's frame: the GUI on black, and the green bar of the download under it.
void drawWaitFrame(irr::video::IVideoDriver& driver, irr::gui::IGUIEnvironment& gui)
{
    const irr::core::dimension2du size = driver.getScreenSize();
    const int w = int(size.Width), h = int(size.Height);
    driver.beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
    gui.drawAll();
    const float progress = appState.galaxyProgress.load(std::memory_order_acquire);
    // The bar is 16 pixels high and grows from the left edge: at a width of 800, a progress of 0.5
    // ends it at int(0.5 * 799) = 399.
    driver.draw2DRectangle(irr::video::SColor(0xFF00FF00), irr::core::recti(0, h - 24, int(progress * float(w - 1)), h - 8));
    driver.endScene();
}

// True when the galaxy arrived; false when the wait ended otherwise.
bool runWaitLoop()
{
    irr::IrrlichtDevice& device = *appState.engineDevice;
    while (device.run() && appState.sessionActive.load(std::memory_order_acquire)
           && appState.galaxyProgress.load(std::memory_order_acquire) < 1.f) {
        shellNetwork->update();
        if (!shellNetwork->connected()) {
            // Without this the return below would report an arrival after the connection was lost.
            appState.sessionActive.store(false, std::memory_order_release);
            break;
        }
        device.yield();
        drawWaitFrame(*device.getVideoDriver(), *device.getGUIEnvironment());
    }
    return appState.sessionActive.load(std::memory_order_acquire);
}

}

void NetworkPoll::start()
{
    noteMainThread(); // what the network's handlers find on the poll thread is queued to this one
    // Set before the thread starts, or its loop could find false and end at once.
    running.store(true, std::memory_order_release);
    startThread(
        [this] {
            while (running.load(std::memory_order_acquire)) {
                shellNetwork->update();
                // Sets the pace of the poll, and also how long stop() may wait: up to one sleep
                // plus one update().
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
            }
            freeThreadData();
        },
        thread, true);
}

void NetworkPoll::stop()
{
    if (thread.empty())
        return;
    // Must come before join(), which would otherwise wait for a loop that never ends.
    running.store(false, std::memory_order_release);
    thread.join();
    thread.close();
}

bool waitForServerMap()
{
    irr::IrrlichtDevice& device = *appState.engineDevice;
    sessionEmpires->createEmpires(); // the special empires; the server's set-up brings the game's
    sessionUniverse->makeEmptyGalaxy();
    // Reset before the request: a 1 left by an earlier game would end the wait at once, and a
    // later reset could wipe out progress already received.
    appState.galaxyProgress.store(0.f, std::memory_order_release);
    try {
        shellNetwork->requestGalaxy();
    } catch (const std::runtime_error& error) {
        logError("%s\n", error.what());
        appState.sessionActive.store(false, std::memory_order_release);
        return false;
    }
    irr::gui::IGUIEnvironment& gui = *device.getGUIEnvironment();
    const irr::core::dimension2du size = device.getVideoDriver()->getScreenSize();
    const int w = int(size.Width), h = int(size.Height);
    irr::gui::IGUIStaticText* text = gui.addStaticText(translate(L"#mp_map_wait").c_str(), {8, h - 50, 158, h - 34});
    irr::gui::IGUIButton* cancel = gui.addButton({w - 100, h - 56, w - 10, h - 32}, nullptr, cancelLoadId,
                                                 translate(L"#mp_cancel_load").c_str(),
                                                 translate(L"#mp_cancel_load_tt").c_str());
    // Uses the same id as the button, and is bound only for the length of the wait.
    sessionGui->bindCallback(cancelLoadId, onCancelLoad);
    shellMenus->deleteLobby();
    const bool arrived = runWaitLoop();
    sessionGui->bindCallback(cancelLoadId, nullptr);
    text->remove();
    cancel->remove();
    if (!arrived)
        return false;
    sessionUniverse->finishGalaxySetup(false);
    shellRender->setGalaxyCameraBounds(sessionUniverse->galaxySize());
    try {
        shellNetwork->sendGalaxyLoaded();
    } catch (const std::runtime_error& error) {
        // A failed report is only logged; the galaxy is already set up, so the result stays true.
        logError("%s\n", error.what());
    }
    return true;
}
