// bCaptureCursor: the pointer is confined to the window while it is set, and free again when it is cleared.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <X11/Xlib.h>

#include <cstdlib>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/cursor_clip.h"
#include "app/internal/x11_window.h"
#include "app/process_state.h"
#include "tests/support/x_server.h"

namespace {

// Whether another client can take the pointer: not while this program holds it confined.
bool pointerFree(Display* other)
{
    const int result =
        XGrabPointer(other, DefaultRootWindow(other), False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (result == GrabSuccess)
        XUngrabPointer(other, CurrentTime);
    XSync(other, False);
    return result == GrabSuccess;
}

TEST(CursorClip, FollowsTheCaptureSetting)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    setenv("DISPLAY", x.display().c_str(), 1);
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_OPENGL, {320, 240});
    ASSERT_TRUE(device);
    device->setWindowCaption(L"Quorvane");
    device->run(); // sends the queued requests to the server
    ASSERT_NE(x.waitForWindow("Quorvane", std::chrono::seconds(30)).id, 0u);
    Display* other = XOpenDisplay(x.display().c_str());
    ASSERT_TRUE(other);

    bool viewable = false;
    for (int i = 0; i < 100 && !viewable; ++i) { // the window takes a moment to become viewable
        device->run();
        viewable = confinePointer(device, true);
    }
    ASSERT_TRUE(viewable);
    confinePointer(device, false);
    EXPECT_TRUE(pointerFree(other));

    appState.engineDevice = device;
    configSettings.bCaptureCursor = true;
    updateCursorClip();
    EXPECT_FALSE(pointerFree(other));

    configSettings.bCaptureCursor = false;
    updateCursorClip();
    EXPECT_TRUE(pointerFree(other));

    appState.engineDevice = nullptr;
    XCloseDisplay(other);
    device->closeDevice();
    device->drop();
    unsetenv("DISPLAY");
}

TEST(CursorClip, NothingHappensWithoutAWindow)
{
    appState.engineDevice = nullptr;
    configSettings.bCaptureCursor = true;
    updateCursorClip();
    configSettings.bCaptureCursor = false;
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    EXPECT_FALSE(confinePointer(device, true));
    device->drop();
}

}
