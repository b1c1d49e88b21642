// The script type `Texture`, the material texture look-up, and the screen size of both engines.
#include <angelscript.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/IrrlichtDevice.h>
#include <irrlicht/ITexture.h>
#include <irrlicht/SMaterial.h>

#include "app/process_state.h"
#include "foundation/mutex.h"
#include "render/resources/resource_registry.h"
#include "script/script_string.h"
#include "script_client/gui_handles.h"
#include "script_client/internal/value_types.h"

using namespace AngelScript;
using irr::video::ITexture;

namespace {

// Client scripts take and drop texture handles on the main thread and on the GUI worker; the engine's count is not
// atomic.
void textureAddRef(ITexture* texture)
{
    MutexLock hold(guiHandleLock);
    texture->grab();
}
void textureRelease(ITexture* texture)
{
    MutexLock hold(guiHandleLock);
    texture->drop();
}

irr::core::dimension2di textureSize(const ITexture* texture)
{
    const irr::core::dimension2du size = texture->getOriginalSize();
    return irr::core::dimension2di(int(size.Width), int(size.Height));
}
irr::core::recti textureRect(const ITexture* texture)
{
    const irr::core::dimension2di size = textureSize(texture);
    return irr::core::recti(0, 0, size.Width, size.Height);
}
ScriptString* textureName(const ITexture* texture)
{
    return ScriptString::fromUtf8(texture->getName().getPath().c_str());
}

// The first layer's texture of the named material, or of the error material for a name without one.
const ITexture* materialTexture(const ScriptString& name)
{
    const irr::video::SMaterial* material = findMaterial(name.wide());
    return material ? material->getTexture(0) : nullptr;
}

irr::core::dimension2du screenSize()
{
    irr::video::IVideoDriver* driver = engineDevice ? engineDevice->getVideoDriver() : nullptr;
    return driver ? driver->getScreenSize() : irr::core::dimension2du(0, 0);
}
int screenWidth() { return int(screenSize().Width); }
int screenHeight() { return int(screenSize().Height); }

} // namespace

void registerScreenSize(asIScriptEngine* engine)
{
    engine->RegisterGlobalFunction("int getScreenWidth()", asFUNCTION(screenWidth), asCALL_CDECL);
    engine->RegisterGlobalFunction("int getScreenHeight()", asFUNCTION(screenHeight), asCALL_CDECL);
}

void registerTextureType(asIScriptEngine* engine)
{
    engine->RegisterObjectType("Texture", 0, asOBJ_REF);
    engine->RegisterObjectBehaviour("Texture", asBEHAVE_ADDREF, "void f()", asFUNCTION(textureAddRef),
                                    asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectBehaviour("Texture", asBEHAVE_RELEASE, "void f()", asFUNCTION(textureRelease),
                                    asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("Texture", "dim2di get_size() const", asFUNCTION(textureSize), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("Texture", "recti get_rect() const", asFUNCTION(textureRect), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("Texture", "string@ get_name() const", asFUNCTION(textureName),
                                 asCALL_CDECL_OBJFIRST);
    engine->RegisterGlobalFunction("const Texture@+ getMaterialTexture(const string &)",
                                   asFUNCTION(materialTexture), asCALL_CDECL);
}
