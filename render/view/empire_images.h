// The empires' flags, portraits and backgrounds: three lists of named images from "Game Data/EmpireFlags.txt",
// "Game Data/EmpirePortraits.txt" and "Game Data/EmpireBackgrounds.txt". Main thread (textures are made there).
#pragma once
#include <irrlicht/SColor.h>
#include <irrlicht/rect.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace irr::video {
class ITexture;
}

// One image of a list. The texture holds one reference of the list's own (null when the driver had no image).
struct empireImage {
    std::wstring name;
    irr::video::ITexture* texture = nullptr;
};

// Every entry in load order (its position is its index for scripts), and the last entry under each key: the name
// for flags and portraits, the colour key for backgrounds.
struct EmpireImageList {
    std::vector<std::unique_ptr<empireImage>> entries;
    std::map<std::wstring, empireImage*> byName;
    std::map<uint32_t, empireImage*> byColour;
};

const EmpireImageList& empireFlags();
const EmpireImageList& empirePortraits();
const EmpireImageList& empireBackgrounds();

// Append the entries of one file (a missing file adds nothing): one "name: image path" per line, a line without
// ':' skipped. Callers pass the path through resolveDataPath and unload the list first. The i-th background line
// is keyed by the i-th colour of the empire colour pool in file order, 0 past its end.
void loadEmpireFlags(const std::string& path);
void loadEmpirePortraits(const std::string& path);
void loadEmpireBackgrounds(const std::string& path);
// Each entry drops its texture reference (the driver's cache keeps the texture for whoever else uses it).
void unloadEmpireFlags();
void unloadEmpirePortraits();
void unloadEmpireBackgrounds();
// A session's start: the three lists again from their files; its end: all three empty.
void loadEmpireImageLists();
void unloadEmpireImageLists();

// The whole texture scaled into `destination`, clipped, tinted by `colour` at every corner, with its alpha.
// Nothing for an entry without a texture.
void drawEmpireImage(const empireImage* image, const irr::core::recti& destination, const irr::core::recti& clip,
                     irr::video::SColor colour);
// The background keyed by the colour, else the first background; null for an empty list.
const empireImage* findEmpireBackground(uint32_t colour);

unsigned getFlagCount();
unsigned getPortraitCount();
unsigned getBackgroundCount();
// The index of the background keyed by the colour (ARGB); -1 when no key equals it.
int getBackgroundID(uint32_t colour);
