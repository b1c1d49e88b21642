// The render library's registration.
#include "render/render_library.h"

#include "app/device_hooks.h"
#include "render/effects/effect_calls.h"
#include "render/effects/effect_message.h"
#include "render/internal/session_render.h"
#include "render/internal/shell_render.h"
#include "render/objects/object_factory.h"
#include "render/resources/checked_mesh_loader.h"
#include "render/resources/image_files.h"
#include "render/resources/ship_sets.h"
#include "render/view/selection.h"

// Connects the render library to the rest of the program through links, pooled effect classes,
// shell and session registrations, a save section and a message. Work that needs the engine device
// is left to hooks.
void registerRenderLibrary()
{
    installUniverseGraphicsLink();
    installShipSetLink();
    installEffectGraphicsLink();
    registerPooledClass<EffGfxInstant>("render");
    registerPooledClass<EffGfxBeam>("render");
    registerPooledClass<EffGfxBullet>("render");
    registerPooledClass<EffGfxAOE>("render");
    registerRenderWithShell();
    registerRenderWithSession();
    installCameraSaveSection();
    installOrderSelection();
    // Both loaders need a device to attach to, so they are added when one is created and not here.
    addDeviceCreatedHook(addCheckedImageLoader);
    addDeviceCreatedHook(addCheckedMeshLoader);
    registerEffectGraphicsMessage();
}
