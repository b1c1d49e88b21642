// The main menu's textures in the graphics resource registry.
#pragma once
#include <string>

// Registers the texture of the file under `name` when the file loads; false (nothing registered) otherwise.
bool registerMenuTexture(const std::wstring& name, const std::string& path);
// A sprite bank of `name` over the image at `path`, cut into cells of width x height, column by column (the
// registry holds it until its resources unload).
void addMenuSpriteBank(const char* name, const std::string& path, int width, int height);
