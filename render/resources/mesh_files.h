// Reading the mesh files of the data folders, which a mod may have cut, damaged or made hostile: our own bounded
// .obj reader, and a structure check of an .md2 file before the engine's reader is let near it.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace irr::scene {
class IAnimatedMesh;
}
namespace irr::video {
class IVideoDriver;
}

// A mesh file longer than this is refused before any of it is parsed; our models are a few dozen kilobytes.
inline constexpr size_t maxMeshFileBytes = size_t(16) << 20;
// The same for a material library (.mtl) an .obj names.
inline constexpr size_t maxMaterialFileBytes = size_t(1) << 20;

// Where an .obj's bytes came from.
struct ObjSource {
    std::string path; // for the log lines
    std::string folder; // its material libraries and textures are looked up here: empty, or ending in '/'
    // Loads the map_Kd textures through this driver (its image loaders); null leaves the materials untextured.
    irr::video::IVideoDriver* driver = nullptr;
};

// Reads an .obj into a new mesh (the caller owns its one reference) as the engine's own reader laid it out, so
// that our models look as they always did: x mirrored, v flipped to 1 - v, triangles wound the other way, equal
// corners shared, one buffer per material in the order the materials were declared (the default material first),
// each buffer's vertices coloured with its material's diffuse colour. A buffer holds at most 65535 vertices (its
// indices are 16 bits); a material with more gets further buffers. A damaged file gives null and `problem` says
// why (with the line); a material library that cannot be read costs one log line and the default materials only.
irr::scene::IAnimatedMesh* readObjMesh(std::string_view bytes, const ObjSource& source, std::string& problem);

// Checks that the engine's .md2 reader can read `bytes` within them: the header, every offset and count against the
// file's size and the format's limits, and every triangle's vertex and texture coordinate index and every frame
// vertex's normal index against their tables. Empty when the file passes, else why not.
std::string checkMd2(std::string_view bytes);
