// The script type `Texture`, the material texture look-up, and the screen size of both engines.
#include <angelscript.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/IrrlichtDevice.h>
#include <irrlicht/ITexture.h>
#include <irrlicht/SMaterial.h>

#include "app/app_state.h"
#include "app/process_state.h"
#include "foundation/mutex.h"
#include "render/resources/resource_registry.h"
#include "render/view/empire_images.h"
#include "script/script_string.h"
#include "script_client/gui_handles.h"
#include "script_client/internal/value_types.h"
#include "script_client/internal/script_client_state.h"

using namespace AngelScript;
using irr::video::ITexture;
using irr::video::SColor;

namespace {

// Client scripts take and drop texture handles on the main thread and on the GUI worker; the engine's count is not
// atomic.
void textureAddRef(ITexture* texture)
{
    // Taken around the increment itself: two threads that both read a count of 1 would otherwise
    // both write 2, and one reference would be lost.
    MutexLock hold(scriptClientState.guiHandleLock);
    texture->grab();
}
void textureRelease(ITexture* texture)
{
    // drop() deletes the texture when it gives back the last reference, so its destructor can run
    // while this lock is held. The pointer must not be used after the call.
    MutexLock hold(scriptClientState.guiHandleLock);
    texture->drop();
}

// Reports the size of the image as loaded, not that of the stored texture, which a driver may
// scale: a 300 by 200 image kept as 512 by 256 still gives 300 by 200. The script's dim2di is
// signed, hence the casts.
irr::core::dimension2di textureSize(const ITexture* texture)
{
    const irr::core::dimension2du size = texture->getOriginalSize();
    return irr::core::dimension2di(int(size.Width), int(size.Height));
}
// The rectangle starts at the origin and its lower right corner equals the size, so a 64 by 32
// texture gives (0, 0, 64, 32), with width 64 and height 32.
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
    // The result is null both when the look-up gives no material and when the material's first
    // layer has no texture, so a script must test the handle.
    return material ? material->getTexture(0) : nullptr;
}

// Asks the driver afresh at each call. Without a device or a driver the size is 0 by 0, so a
// caller that divides by it must test for zero.
irr::core::dimension2du screenSize()
{
    irr::video::IVideoDriver* driver = appState.engineDevice ? appState.engineDevice->getVideoDriver() : nullptr;
    return driver ? driver->getScreenSize() : irr::core::dimension2du(0, 0);
}
// --- the empire image lists: positions are load order; a name or colour key finds the last entry under it ---

int positionOf(const EmpireImageList& list, const empireImage* entry)
{
    // The name map leads to an entry, not to its index, so the index is found by comparing
    // addresses. With one name at positions 2 and 5 the map holds the later entry, and the result
    // is 5.
    for (size_t i = 0; i < list.entries.size(); ++i)
        if (list.entries[i].get() == entry)
            return int(i);
    return -1;
}
int positionByName(const EmpireImageList& list, const ScriptString& name)
{
    const auto found = list.byName.find(name.wide());
    return found == list.byName.end() ? -1 : positionOf(list, found->second);
}
const ITexture* textureAt(const EmpireImageList& list, unsigned position)
{
    // The position is unsigned, so one comparison covers both ends: an ID of -1 from a failed name
    // look-up arrives as 4294967295, fails the test and gives null.
    return position < list.entries.size() ? list.entries[position]->texture : nullptr;
}
const ITexture* textureByName(const EmpireImageList& list, const ScriptString& name)
{
    const auto found = list.byName.find(name.wide());
    return found == list.byName.end() ? nullptr : found->second->texture;
}

// A registered native function gets only the script's arguments, so each list needs its own small
// function. The by-position and by-name forms have different names because asFUNCTION cannot
// choose between overloads.
int flagId(const ScriptString& name) { return positionByName(empireFlags(), name); }
int portraitId(const ScriptString& name) { return positionByName(empirePortraits(), name); }
// The key is the colour packed into 32 bits with alpha in the top byte: opaque red is 0xFFFF0000.
int backgroundId(const SColor& colour) { return getBackgroundID(colour.color); }
const ITexture* flagAt(unsigned position) { return textureAt(empireFlags(), position); }
const ITexture* flagNamed(const ScriptString& name) { return textureByName(empireFlags(), name); }
const ITexture* portraitAt(unsigned position) { return textureAt(empirePortraits(), position); }
const ITexture* portraitNamed(const ScriptString& name) { return textureByName(empirePortraits(), name); }
const ITexture* backgroundAt(unsigned position) { return textureAt(empireBackgrounds(), position); }
// A colour without an entry gets the first background.
const ITexture* backgroundFor(const SColor& colour)
{
    const empireImage* found = findEmpireBackground(colour.color);
    return found ? found->texture : nullptr;
}

// These signatures name no Texture, so an engine without that type can take them too. The same
// holds for the portrait and background pairs.
void registerFlagCountAndId(asIScriptEngine* engine)
{
    engine->RegisterGlobalFunction("uint getFlagCount()", asFUNCTION(getFlagCount), asCALL_CDECL);
    engine->RegisterGlobalFunction("int getFlagID(const string &)", asFUNCTION(flagId), asCALL_CDECL);
}
void registerPortraitCountAndId(asIScriptEngine* engine)
{
    engine->RegisterGlobalFunction("uint getPortraitCount()", asFUNCTION(getPortraitCount), asCALL_CDECL);
    engine->RegisterGlobalFunction("int getPortraitID(const string &)", asFUNCTION(portraitId), asCALL_CDECL);
}
void registerBackgroundCountAndId(asIScriptEngine* engine)
{
    engine->RegisterGlobalFunction("uint getBackgroundCount()", asFUNCTION(getBackgroundCount), asCALL_CDECL);
    // The engine must already know the script type Color, or this declaration cannot be parsed.
    engine->RegisterGlobalFunction("int getBackgroundID(const Color &)", asFUNCTION(backgroundId), asCALL_CDECL);
}

int screenWidth() { return int(screenSize().Width); }
int screenHeight() { return int(screenSize().Height); }

} // namespace

void registerScreenSize(asIScriptEngine* engine)
{
    engine->RegisterGlobalFunction("int getScreenWidth()", asFUNCTION(screenWidth), asCALL_CDECL);
    engine->RegisterGlobalFunction("int getScreenHeight()", asFUNCTION(screenHeight), asCALL_CDECL);
}

// Must run before registerEmpireImageLookups on the same engine, whose declarations name Texture.
// The types dim2di, recti and string must be registered earlier still.
void registerTextureType(asIScriptEngine* engine)
{
    // A reference type with no factory: scripts can hold handles to textures but cannot create
    // one. The size is 0 because the engine does not allocate the object.
    engine->RegisterObjectType("Texture", 0, asOBJ_REF);
    engine->RegisterObjectBehaviour("Texture", asBEHAVE_ADDREF, "void f()", asFUNCTION(textureAddRef),
                                    asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectBehaviour("Texture", asBEHAVE_RELEASE, "void f()", asFUNCTION(textureRelease),
                                    asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("Texture", "dim2di get_size() const", asFUNCTION(textureSize), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("Texture", "recti get_rect() const", asFUNCTION(textureRect), asCALL_CDECL_OBJFIRST);
    // The plain "string@" hands the script the reference that comes with the returned string; a
    // "+" here would add a second one that nobody gives back.
    engine->RegisterObjectMethod("Texture", "string@ get_name() const", asFUNCTION(textureName),
                                 asCALL_CDECL_OBJFIRST);
    // The "@+" makes the engine add the script's reference itself, so the native function returns
    // a borrowed pointer without a grab. Without the "+", the script's release would drop a
    // reference that was never taken.
    engine->RegisterGlobalFunction("const Texture@+ getMaterialTexture(const string &)",
                                   asFUNCTION(materialTexture), asCALL_CDECL);
}

void registerEmpireImageLookups(asIScriptEngine* client, asIScriptEngine* server)
{
    registerFlagCountAndId(client);
    client->RegisterGlobalFunction("const Texture@+ getFlag(uint)", asFUNCTION(flagAt), asCALL_CDECL);
    client->RegisterGlobalFunction("const Texture@+ getFlag(const string &)", asFUNCTION(flagNamed), asCALL_CDECL);
    registerPortraitCountAndId(client);
    client->RegisterGlobalFunction("const Texture@+ getPortrait(uint)", asFUNCTION(portraitAt), asCALL_CDECL);
    client->RegisterGlobalFunction("const Texture@+ getPortrait(const string &)", asFUNCTION(portraitNamed),
                                   asCALL_CDECL);
    registerBackgroundCountAndId(client);
    client->RegisterGlobalFunction("const Texture@+ getBackground(uint)", asFUNCTION(backgroundAt), asCALL_CDECL);
    client->RegisterGlobalFunction("const Texture@+ getBackground(const Color &)", asFUNCTION(backgroundFor),
                                   asCALL_CDECL);
    // The server engine may be null, in which case only the client's look-ups are registered. When
    // present, it gets counts and IDs but no textures.
    if (!server)
        return;
    registerFlagCountAndId(server);
    registerPortraitCountAndId(server);
    registerBackgroundCountAndId(server);
}
