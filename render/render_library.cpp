// The render library's registration.
#include "render/render_library.h"

#include "render/internal/shell_render.h"
#include "render/internal/object_graphics.h"

void registerRenderLibrary()
{
    installUniverseGraphicsLink();
    registerRenderWithShell();
    installCameraSaveSection();
}
