// The script math value types and textures: the registrars the GUI script interface runs first.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

// `vector` and `quaternion` (space_value_types.cpp), then `pos2df` to `Color` (plane_value_types.cpp), each whole
// before the next; on either engine.
void registerSpaceValueTypes(AngelScript::asIScriptEngine* engine);
void registerPlaneValueTypes(AngelScript::asIScriptEngine* engine);
// "int getScreenWidth()" and "int getScreenHeight()": the video driver's current screen size (0 without a device).
void registerScreenSize(AngelScript::asIScriptEngine* engine);
// `Texture`, counted under the GUI handle lock, and "getMaterialTexture" (client engine only).
void registerTextureType(AngelScript::asIScriptEngine* engine);
// The empire flag, portrait and background lookups on the client engine; their counts and positions (no
// textures) on the server engine too, when there is one. The lists are read without a lock, like the materials: a
// session loads and unloads them together with the graphics resources.
void registerEmpireImageLookups(AngelScript::asIScriptEngine* client, AngelScript::asIScriptEngine* server);
