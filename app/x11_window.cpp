// X11 requests on the device's own window and connection.
#include "app/internal/x11_window.h"

#include <irrlicht/IVideoDriver.h>
#include <irrlicht/IrrlichtDevice.h>

// After the engine's headers: Xlib defines macros (None, Bool, Status) that would rename their identifiers.
#include <X11/Xlib.h>

namespace {

// The device's X11 connection and window; both zero for a device without a window (the null driver).
bool deviceWindow(irr::IrrlichtDevice* device, Display*& display, Window& window)
{
    if (!device || !device->getVideoDriver())
        return false;
    const irr::video::SExposedVideoData& data = device->getVideoDriver()->getExposedVideoData();
    display = static_cast<Display*>(data.OpenGLLinux.X11Display);
    window = Window(data.OpenGLLinux.X11Window);
    return display && window;
}

}

bool displaySize(int& width, int& height)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const int screen = DefaultScreen(display);
    width = DisplayWidth(display, screen);
    height = DisplayHeight(display, screen);
    XCloseDisplay(display);
    return true;
}

void requestFullScreen(irr::IrrlichtDevice* device)
{
    Display* display = nullptr;
    Window window = 0;
    if (!deviceWindow(device, display, window))
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // add the state
    event.xclient.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    event.xclient.data.l[3] = 1; // asked by a normal application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

bool confinePointer(irr::IrrlichtDevice* device, bool confine)
{
    Display* display = nullptr;
    Window window = 0;
    if (!deviceWindow(device, display, window))
        return false;
    // When this returns the server has applied the change (the grab is a round trip of its own).
    if (!confine) {
        XUngrabPointer(display, CurrentTime);
        XSync(display, False);
        return true;
    }
    // Owner events on: the window keeps receiving its pointer events as before; only the pointer is held in.
    const int result = XGrabPointer(display, window, True, 0, GrabModeAsync, GrabModeAsync, window, None, CurrentTime);
    return result == GrabSuccess;
}
