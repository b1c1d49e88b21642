// The few X11 calls the engine does not offer: the display's size, full screen through the window manager,
// and confining the pointer to the window.
#pragma once

namespace irr {
class IrrlichtDevice;
}

// The size of the default screen of $DISPLAY; false (sizes untouched) when no display opens.
bool displaySize(int& width, int& height);

// Asks the window manager to show the device's window full screen (the engine build cannot switch video
// modes). Without a window manager nothing changes. Main thread only.
void requestFullScreen(irr::IrrlichtDevice* device);

// Confines the pointer to the device's window, or releases it; false when the device has no X11 window or
// the grab was refused. Main thread only.
bool confinePointer(irr::IrrlichtDevice* device, bool confine);
