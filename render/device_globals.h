// The engine objects every drawing, loading and GUI routine uses, cached once from the device.
#pragma once

namespace irr {
class IrrlichtDevice;
class ILogger;
class ITimer;
namespace video {
class IVideoDriver;
}
namespace scene {
class ISceneManager;
class ISceneCollisionManager;
}
namespace gui {
class IGUIEnvironment;
class ICursorControl;
}
namespace io {
class IFileSystem;
}
}

// Main thread: set by start-up once the device exists, cleared at shutdown. The device owns every object;
// nobody drops them through these pointers.
struct DeviceGlobals {
    irr::IrrlichtDevice* device = nullptr;
    irr::video::IVideoDriver* driver = nullptr;
    irr::scene::ISceneManager* sceneManager = nullptr;
    irr::scene::ISceneCollisionManager* collision = nullptr; // 3D to screen co-ordinates and picking
    irr::gui::IGUIEnvironment* gui = nullptr;
    irr::io::IFileSystem* fileSystem = nullptr;
    irr::ITimer* timer = nullptr;
    irr::gui::ICursorControl* cursor = nullptr;
    irr::ILogger* logger = nullptr;
};
extern DeviceGlobals deviceGlobals;

// Caches the device's objects; null clears them. (The sound device is the audio subsystem's own start-up step.)
void initDeviceGlobals(irr::IrrlichtDevice* device);
