// The particle library's material callback over the graphics resource registry.
#include "render/particles/internal/resource_fetcher.h"

#include <irrlicht/SMaterial.h>

#include <string>

#include "render/resources/resource_registry.h"

bool ResourceFetcher::requestMaterial(const wchar_t* name, irr::video::SMaterial& out)
{
    const irr::video::SMaterial* found = findMaterial(name ? std::wstring(name) : std::wstring());
    const irr::video::SMaterial* fallback = errorMaterial();
    if (found)
        out = *found;
    return found && found != fallback;
}
