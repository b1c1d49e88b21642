// The render library's session state in one record: the engine objects every drawing routine uses, the graphics
// resource registry and its deferred textures, the camera, the particle generator and the special effects.
#pragma once
#include <cstdint>

#include <irrlicht/vector3d.h>

#include "render/orbit_camera.h"
#include "render/particles/internal/resource_fetcher.h"
#include "render/particles/internal/special_fx.h"
#include "render/resources/resource_registry.h"
#include "render/resources/texture_queue.h"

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
namespace ps {
class IParticleSystemGenerator;
}
class graphicsObject;

// The engine objects, cached once from the device. The device owns every one; nobody drops them through these
// pointers.
struct DeviceObjects {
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

// Where weapon fire starts and lands on a model, in model space: by default the surface point toward the other end.
// Tests put their own answers in.
struct MeshAimingPoints {
    irr::core::vector3df (*localImpactPoint)(const graphicsObject& target, const irr::core::vector3df& source);
    irr::core::vector3df (*localFiringPoint)(const graphicsObject& source, const irr::core::vector3df& target);
};

struct RenderState {
    RenderState();

    // Main thread: set by start-up once the device exists (initDeviceGlobals), cleared at shutdown.
    DeviceObjects device;

    // The named textures, models and materials. Loaded by each game's loading phase (the loader thread, under the
    // render lock where the scene sees it) and by the menus' start-up; read by every drawing routine.
    resourceRegistry resources;
    // The textures loaded after the first frame and the materials waiting for them. Its worker fills it; the main
    // thread applies what is done.
    TextureQueue textureQueue;
    // Raised by one each time a material has received all its deferred textures; detail levels re-apply their mesh
    // when it changes. Main thread.
    int textureGeneration = 0;
    // The real time the frame pass began with (the "real_time_cycle" shader variables read it). Main thread.
    uint32_t frameRealTime = 0;

    // The one camera of the process, with config.cfg's defaults until start-up applies the file. Main thread.
    OrbitCamera orbitCamera;

    // Made in each game's loading phase, after the graphics resources; null outside a game (no particles then).
    ps::IParticleSystemGenerator* particleGenerator = nullptr;
    // How the particle library gets its materials: by name from the registry. Holds no state.
    ResourceFetcher particleMaterialFetcher;
    // Kept for the whole run: a later session without the file keeps what an earlier one read. Main thread.
    SpecialEffects specialEffects;
    // Set at start; only tests change them.
    MeshAimingPoints meshAimingPoints;
};
extern RenderState renderState;

// Caches the device's objects; null clears them. (The sound device is the audio subsystem's own start-up step.)
void initDeviceGlobals(irr::IrrlichtDevice* device);
