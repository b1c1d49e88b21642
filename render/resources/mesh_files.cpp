// Our .obj reader and the .md2 structure check: every count, index and number from the file is checked before use.
#include "render/resources/mesh_files.h"

#include <irrlicht/IVideoDriver.h>
#include <irrlicht/SAnimatedMesh.h>
#include <irrlicht/SMesh.h>
#include <irrlicht/SMeshBuffer.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>
#include <vector>

#include "foundation/log.h"
#include "foundation/safe_files.h"

using namespace irr;

namespace {

// ---------------------------------------------------------------------------------------------------------------
// Words and numbers

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Splits a line into its words; '#' ends the line.
class Words {
public:
    explicit Words(std::string_view line) : rest(line.substr(0, line.find('#'))) {}
    // The next word, or empty at the end.
    std::string_view next()
    {
        size_t start = 0;
        while (start < rest.size() && isBlank(rest[start]))
            ++start;
        size_t end = start;
        while (end < rest.size() && !isBlank(rest[end]))
            ++end;
        const std::string_view word = rest.substr(start, end - start);
        rest.remove_prefix(end);
        return word;
    }
    // The last word left, skipping the options before it (a texture line's "-s 1 1 1 name").
    std::string_view last()
    {
        std::string_view word, found;
        while (!(word = next()).empty())
            found = word;
        return found;
    }

private:
    std::string_view rest;
};

// A finite number written in full; "+1" is read as the engine did.
bool readNumber(std::string_view word, float& out)
{
    if (!word.empty() && word.front() == '+')
        word.remove_prefix(1);
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, out);
    return error == std::errc() && stop == end && std::isfinite(out);
}

bool readInteger(std::string_view word, long long& out)
{
    if (!word.empty() && word.front() == '+')
        word.remove_prefix(1);
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, out);
    return error == std::errc() && stop == end;
}

// Reads `count` numbers off the line; the words after them are left (a vertex's colour, a w).
bool readNumbers(Words& words, float* out, int count)
{
    for (int i = 0; i < count; ++i)
        if (!readNumber(words.next(), out[i]))
            return false;
    return true;
}

std::string lineText(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

// Calls `take(number, line)` for every line of `bytes`, LF or CRLF ended; stops at the first false.
template <class Take>
bool forEachLine(std::string_view bytes, Take&& take)
{
    int number = 0;
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        const std::string_view line = bytes.substr(0, end);
        if (!take(++number, line))
            return false;
        if (end == std::string_view::npos)
            break;
        bytes.remove_prefix(end + 1);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Materials

// The engine reader's defaults, which our models have always been drawn with.
video::SMaterial defaultObjMaterial()
{
    video::SMaterial m;
    m.Shininess = 0.f;
    m.AmbientColor = video::SColorf(0.2f, 0.2f, 0.2f, 1.f).toSColor();
    m.DiffuseColor = video::SColorf(0.8f, 0.8f, 0.8f, 1.f).toSColor();
    m.SpecularColor = video::SColorf(1.f, 1.f, 1.f, 1.f).toSColor();
    return m;
}

struct ObjMaterial {
    std::string name; // empty for the default one
    video::SMaterial material = defaultObjMaterial();
};

// A colour channel from the file, kept in 0..1 so that the conversion to a byte stays defined.
u32 channel(float value) { return u32(std::fmin(std::fmax(value, 0.f), 1.f) * 255.f); }

bool readColour(Words& words, video::SColor& colour)
{
    float rgb[3];
    if (!readNumbers(words, rgb, 3))
        return false;
    colour.set(255, channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
    return true;
}

// The texture path as written (backslashes as the engine took them), beside the .obj first, else as it stands.
// Only a regular file is handed to the driver: a named pipe there would block the open.
void loadDiffuseMap(const ObjSource& source, std::string name, video::SMaterial& material)
{
    if (!source.driver || name.empty())
        return;
    for (char& c : name)
        if (c == '\\')
            c = '/';
    std::error_code ec;
    std::string path = source.folder + name;
    if (!std::filesystem::is_regular_file(path, ec)) {
        path = name;
        if (!std::filesystem::is_regular_file(path, ec)) {
            logWarning("Mesh %s: texture %s not found\n", source.path.c_str(), name.c_str());
            return;
        }
    }
    if (video::ITexture* texture = source.driver->getTexture(path.c_str()))
        material.setTexture(0, texture);
}

// A mesh's materials all told, and the libraries it may name: each costs a read and its materials' memory.
constexpr size_t maxMaterials = 256;
constexpr int maxMaterialLibraries = 16;

// One line of a material library into `materials`; false with `problem` set for a damaged line.
bool readMaterialLine(std::string_view line, const ObjSource& source, std::vector<ObjMaterial>& materials,
                      std::string& problem)
{
    Words words(line);
    const std::string_view key = words.next();
    if (key == "newmtl") {
        if (materials.size() == maxMaterials) {
            problem = "more than " + std::to_string(maxMaterials) + " materials";
            return false;
        }
        materials.push_back({std::string(words.next()), defaultObjMaterial()});
        return true;
    }
    if (materials.empty())
        return true; // the engine ignored anything before the first material, so do we
    video::SMaterial& m = materials.back().material;
    float value = 0;
    bool good = true;
    if (key == "Kd")
        good = readColour(words, m.DiffuseColor);
    else if (key == "Ka")
        good = readColour(words, m.AmbientColor);
    else if (key == "Ks")
        good = readColour(words, m.SpecularColor);
    else if (key == "Ns" && (good = readNumber(words.next(), value)))
        m.Shininess = std::fmin(std::fmax(value, 0.f), 1000.f) * 0.128f; // 0..1000 in the file, OpenGL's 0..128
    else if (key == "d" && (good = readNumber(words.next(), value))) {
        value = std::fmin(std::fmax(value, 0.f), 1.f);
        m.DiffuseColor.setAlpha(u32(value * 255.f));
        if (value < 1.f)
            m.MaterialType = video::EMT_TRANSPARENT_VERTEX_ALPHA;
    } else if (key == "map_Kd")
        loadDiffuseMap(source, std::string(words.last()), m);
    if (!good)
        problem = "bad number after " + std::string(key);
    return good;
}

// Reads the library `name` beside the .obj; its materials join `materials`. Only a regular file is read, and only
// so much of it: a named pipe, a device or a folder there is refused at once.
void readMaterialLibrary(std::string_view name, const ObjSource& source, std::vector<ObjMaterial>& materials)
{
    // A name from the root stands as it is, as the engine took it.
    const std::string path = name.front() == '/' ? std::string(name) : source.folder + std::string(name);
    std::string bytes;
    const FileProblem fileProblem = readRegularFile(path, maxMaterialFileBytes, bytes);
    if (fileProblem != FileProblem::none) {
        logError("Mesh %s: material library %s %s; the default material is used\n", source.path.c_str(),
                 path.c_str(), describeFileProblem(fileProblem));
        return;
    }
    std::vector<ObjMaterial> read;
    std::string problem;
    bool good = forEachLine(bytes, [&](int number, std::string_view line) {
        if (readMaterialLine(line, source, read, problem))
            return true;
        problem = lineText(number, problem);
        return false;
    });
    if (good && materials.size() + read.size() > maxMaterials) {
        good = false;
        problem = "more than " + std::to_string(maxMaterials) + " materials";
    }
    if (!good) {
        logError("Mesh %s: material library %s %s; the default material is used\n", source.path.c_str(),
                 path.c_str(), problem.c_str());
        return;
    }
    materials.insert(materials.end(), read.begin(), read.end());
}

// ---------------------------------------------------------------------------------------------------------------
// Faces into buffers

// Vertices are shared the engine's way: equal within its rounding tolerance.
struct VertexLess {
    bool operator()(const video::S3DVertex& a, const video::S3DVertex& b) const { return a < b; }
};

// One buffer being filled: the buffer, its corners seen so far, whether a corner came without a normal.
struct BufferFill {
    scene::SMeshBuffer* buffer = new scene::SMeshBuffer(); // one reference, dropped by ~ObjBuilder
    std::map<video::S3DVertex, u16, VertexLess> seen;
    bool needsNormals = false;
};

constexpr size_t maxBufferVertices = 65535; // 16-bit indices
constexpr size_t maxFaceCorners = 4096;
// All faces' corners together: our largest model has a few thousand; this keeps a hostile file's mesh to tens of
// megabytes.
constexpr size_t maxTotalCorners = 500000;

struct ObjBuilder {
    std::vector<core::vector3df> positions, normals;
    std::vector<core::vector2df> uvs;
    std::vector<ObjMaterial> materials{ObjMaterial{}};
    std::vector<std::vector<BufferFill>> fills{1};
    size_t current = 0; // the material in use
    size_t corners = 0;
    int libraries = 0;

    ObjBuilder() = default;
    ObjBuilder(const ObjBuilder&) = delete;
    ObjBuilder& operator=(const ObjBuilder&) = delete;
    ~ObjBuilder()
    {
        for (auto& list : fills)
            for (BufferFill& f : list)
                f.buffer->drop();
    }
};

// The engine's reading of "x y z": x mirrored into its left-handed space.
core::vector3df mirrored(const float* xyz) { return {-xyz[0], xyz[1], xyz[2]}; }

// A 1-based index, or a negative one counting back from the last read, into a table of `count`.
bool resolveIndex(std::string_view word, size_t count, size_t& out)
{
    long long index = 0;
    if (!readInteger(word, index))
        return false;
    if (index > 0 && static_cast<unsigned long long>(index) <= count)
        out = size_t(index - 1);
    else if (index < 0 && static_cast<unsigned long long>(-(index + 1)) < count)
        out = size_t(static_cast<long long>(count) + index);
    else
        return false;
    return true;
}

// One face corner, "v", "v/vt", "v//vn" or "v/vt/vn", checked against what was read so far.
bool readCorner(std::string_view word, const ObjBuilder& b, video::S3DVertex& v, bool& hasNormal)
{
    std::string_view parts[3];
    int count = 0;
    while (count < 3) {
        const size_t slash = word.find('/');
        parts[count++] = word.substr(0, slash);
        if (slash == std::string_view::npos)
            break;
        word.remove_prefix(slash + 1);
        if (count == 3)
            return false; // a fourth part
    }
    size_t at = 0;
    if (!resolveIndex(parts[0], b.positions.size(), at))
        return false;
    v.Pos = b.positions[at];
    v.TCoords.set(0.f, 0.f);
    if (count > 1 && !parts[1].empty()) {
        if (!resolveIndex(parts[1], b.uvs.size(), at))
            return false;
        v.TCoords = b.uvs[at];
    }
    hasNormal = count > 2 && !parts[2].empty();
    v.Normal.set(0.f, 0.f, 0.f);
    if (hasNormal) {
        if (!resolveIndex(parts[2], b.normals.size(), at))
            return false;
        v.Normal = b.normals[at];
    }
    return true;
}

// The buffer of the current material that has room for `cornerCount` more vertices.
BufferFill& bufferWithRoom(ObjBuilder& b, size_t cornerCount)
{
    std::vector<BufferFill>& list = b.fills[b.current];
    if (list.empty() || list.back().buffer->Vertices.size() + cornerCount > maxBufferVertices) {
        list.emplace_back();
        list.back().buffer->Material = b.materials[b.current].material;
    }
    return list.back();
}

// A polygon, fanned into triangles wound as the engine wound them.
bool readFace(Words& words, ObjBuilder& b, std::string& problem)
{
    std::vector<video::S3DVertex> corners;
    std::vector<bool> normalGiven;
    for (std::string_view word = words.next(); !word.empty(); word = words.next()) {
        video::S3DVertex v;
        bool hasNormal = false;
        if (!readCorner(word, b, v, hasNormal)) {
            problem = "bad face corner '" + std::string(word.substr(0, 40)) + "' (" + std::to_string(b.positions.size()) +
                      " vertices, " + std::to_string(b.uvs.size()) + " texture coordinates and " +
                      std::to_string(b.normals.size()) + " normals read so far)";
            return false;
        }
        if (corners.size() == maxFaceCorners) {
            problem = "a face of more than " + std::to_string(maxFaceCorners) + " corners";
            return false;
        }
        v.Color = b.materials[b.current].material.DiffuseColor;
        corners.push_back(v);
        normalGiven.push_back(hasNormal);
    }
    if (corners.size() < 3) {
        problem = "a face of fewer than 3 corners";
        return false;
    }
    b.corners += corners.size();
    if (b.corners > maxTotalCorners) {
        problem = "more than " + std::to_string(maxTotalCorners) + " face corners";
        return false;
    }
    BufferFill& fill = bufferWithRoom(b, corners.size());
    std::vector<u16> at(corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
        const auto [found, added] = fill.seen.emplace(corners[i], u16(fill.buffer->Vertices.size()));
        if (added)
            fill.buffer->Vertices.push_back(corners[i]);
        at[i] = found->second;
        fill.needsNormals = fill.needsNormals || !normalGiven[i];
    }
    for (size_t i = 1; i + 1 < at.size(); ++i) {
        fill.buffer->Indices.push_back(at[i + 1]);
        fill.buffer->Indices.push_back(at[i]);
        fill.buffer->Indices.push_back(at[0]);
    }
    return true;
}

void useMaterial(std::string_view name, ObjBuilder& b)
{
    // The first of that name; an unknown name keeps the material in use, as the engine did.
    for (size_t i = 1; i < b.materials.size(); ++i)
        if (b.materials[i].name == name) {
            b.current = i;
            return;
        }
}

bool readObjLine(std::string_view line, const ObjSource& source, ObjBuilder& b, std::string& problem)
{
    Words words(line);
    const std::string_view key = words.next();
    float xyz[3] = {0, 0, 0};
    if (key == "v" || key == "vn") {
        if (!readNumbers(words, xyz, 3)) {
            problem = "bad number in " + std::string(key);
            return false;
        }
        (key == "v" ? b.positions : b.normals).push_back(mirrored(xyz));
    } else if (key == "vt") {
        if (!readNumber(words.next(), xyz[0])) {
            problem = "bad number in vt";
            return false;
        }
        const std::string_view v = words.next();
        if (!v.empty() && !readNumber(v, xyz[1])) {
            problem = "bad number in vt";
            return false;
        }
        b.uvs.emplace_back(xyz[0], 1.f - xyz[1]);
    } else if (key == "f") {
        return readFace(words, b, problem);
    } else if (key == "usemtl") {
        useMaterial(words.next(), b);
    } else if (key == "mtllib") {
        const std::string_view name = words.next();
        if (!name.empty() && ++b.libraries > maxMaterialLibraries) {
            problem = "more than " + std::to_string(maxMaterialLibraries) + " material libraries";
            return false;
        }
        if (!name.empty()) {
            readMaterialLibrary(name, source, b.materials);
            b.fills.resize(b.materials.size());
        }
    }
    return true; // g, o, s, comments and anything else: not ours to draw
}

// The engine's flat normals for a buffer with a corner that came without one: each triangle's plane normal on its
// three corners, the last triangle winning.
void flatNormals(scene::SMeshBuffer& buffer)
{
    for (u32 i = 0; i + 2 < buffer.Indices.size(); i += 3) {
        video::S3DVertex* v[3] = {&buffer.Vertices[buffer.Indices[i]], &buffer.Vertices[buffer.Indices[i + 1]],
                                  &buffer.Vertices[buffer.Indices[i + 2]]};
        const core::vector3df normal = core::plane3df(v[0]->Pos, v[1]->Pos, v[2]->Pos).Normal;
        for (video::S3DVertex* corner : v)
            corner->Normal = normal;
    }
}

scene::IAnimatedMesh* finishMesh(ObjBuilder& b)
{
    auto* mesh = new scene::SMesh();
    for (auto& list : b.fills)
        for (BufferFill& fill : list) {
            if (fill.buffer->Indices.empty())
                continue;
            if (fill.needsNormals)
                flatNormals(*fill.buffer);
            fill.buffer->recalculateBoundingBox();
            mesh->addMeshBuffer(fill.buffer);
        }
    mesh->recalculateBoundingBox();
    auto* animated = new scene::SAnimatedMesh(mesh, scene::EAMT_OBJ);
    mesh->drop();
    animated->recalculateBoundingBox();
    return animated;
}

// ---------------------------------------------------------------------------------------------------------------
// .md2

// The file's header as the engine reads it, little-endian 32-bit fields.
struct Md2Header {
    int32_t magic, version, skinWidth, skinHeight, frameSize, numSkins, numVertices, numTexcoords, numTriangles,
        numGlCommands, numFrames, offsetSkins, offsetTexcoords, offsetTriangles, offsetFrames, offsetGlCommands,
        offsetEnd;
};
static_assert(sizeof(Md2Header) == 68);

// The format's own limits; the engine's reader keeps one frame in a buffer sized for the largest.
constexpr int32_t md2Magic = 'I' | ('D' << 8) | ('P' << 16) | ('2' << 24);
constexpr int32_t md2Version = 8;
constexpr int32_t md2MaxVertices = 2048;
constexpr int32_t md2MaxTriangles = 4096;
constexpr int32_t md2MaxTexcoords = 2048;
constexpr int32_t md2MaxFrames = 512;
constexpr int32_t md2MaxSkins = 32;
constexpr int32_t md2MaxGlCommands = 16384;
constexpr int32_t md2MaxSkinSide = 4096;
constexpr int32_t md2FrameHeader = 40; // scale and translation (6 floats), a 16-byte name
constexpr int md2NormalCount = 162; // the entries of the engine's normal table

bool inRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// A table of `count` records of `size` bytes at `offset` lies wholly inside the file, after the header.
bool tableInside(int32_t offset, int32_t count, int64_t size, size_t fileSize)
{
    return offset >= int32_t(sizeof(Md2Header)) && uint64_t(offset) + uint64_t(count) * uint64_t(size) <= fileSize;
}

std::string checkMd2Counts(const Md2Header& h)
{
    if (h.magic != md2Magic || h.version != md2Version)
        return "not an .md2 file of version 8";
    if (!inRange(h.numVertices, 1, md2MaxVertices) || !inRange(h.numTriangles, 1, md2MaxTriangles) ||
        !inRange(h.numTexcoords, 1, md2MaxTexcoords) || !inRange(h.numFrames, 1, md2MaxFrames) ||
        !inRange(h.numSkins, 0, md2MaxSkins) || !inRange(h.numGlCommands, 0, md2MaxGlCommands))
        return "a count out of range";
    if (!inRange(h.skinWidth, 1, md2MaxSkinSide) || !inRange(h.skinHeight, 1, md2MaxSkinSide))
        return "a skin size out of range";
    if (h.frameSize != md2FrameHeader + 4 * h.numVertices)
        return "a frame size that does not match the vertex count";
    return {};
}

std::string checkMd2Tables(const Md2Header& h, size_t fileSize)
{
    if (!tableInside(h.offsetSkins, h.numSkins, 64, fileSize) ||
        !tableInside(h.offsetTexcoords, h.numTexcoords, 4, fileSize) ||
        !tableInside(h.offsetTriangles, h.numTriangles, 12, fileSize) ||
        !tableInside(h.offsetFrames, h.numFrames, h.frameSize, fileSize) ||
        !tableInside(h.offsetGlCommands, h.numGlCommands, 4, fileSize) || !inRange(h.offsetEnd, 0, int32_t(fileSize)))
        return "a table beyond the end of the file";
    return {};
}

std::string checkMd2Triangles(const Md2Header& h, std::string_view bytes)
{
    for (int32_t t = 0; t < h.numTriangles; ++t) {
        uint16_t index[6]; // three vertex indices, then three texture coordinate indices
        std::memcpy(index, bytes.data() + h.offsetTriangles + 12 * t, sizeof index);
        for (int i = 0; i < 3; ++i)
            if (index[i] >= h.numVertices || index[i + 3] >= h.numTexcoords)
                return "triangle " + std::to_string(t) + " names a vertex or texture coordinate out of range";
    }
    return {};
}

std::string checkMd2Frames(const Md2Header& h, std::string_view bytes)
{
    for (int32_t f = 0; f < h.numFrames; ++f) {
        const char* frame = bytes.data() + h.offsetFrames + int64_t(h.frameSize) * f;
        float transform[6];
        std::memcpy(transform, frame, sizeof transform);
        for (float value : transform)
            if (!std::isfinite(value))
                return "frame " + std::to_string(f) + " has a scale or translation that is not a number";
        const auto* vertices = reinterpret_cast<const unsigned char*>(frame + md2FrameHeader);
        for (int32_t v = 0; v < h.numVertices; ++v)
            if (vertices[4 * v + 3] >= md2NormalCount)
                return "frame " + std::to_string(f) + " has a normal index out of range";
    }
    return {};
}

}

// ---------------------------------------------------------------------------------------------------------------

scene::IAnimatedMesh* readObjMesh(std::string_view bytes, const ObjSource& source, std::string& problem)
{
    if (bytes.size() > maxMeshFileBytes) {
        problem = "longer than " + std::to_string(maxMeshFileBytes >> 20) + " MiB";
        return nullptr;
    }
    ObjBuilder b;
    const bool good = forEachLine(bytes, [&](int number, std::string_view line) {
        if (readObjLine(line, source, b, problem))
            return true;
        problem = lineText(number, problem);
        return false;
    });
    if (!good)
        return nullptr;
    if (b.corners == 0) {
        problem = "no faces";
        return nullptr;
    }
    return finishMesh(b);
}

std::string checkMd2(std::string_view bytes)
{
    Md2Header h;
    if (bytes.size() < sizeof h)
        return "shorter than an .md2 header";
    if (bytes.size() > maxMeshFileBytes)
        return "longer than " + std::to_string(maxMeshFileBytes >> 20) + " MiB";
    std::memcpy(&h, bytes.data(), sizeof h);
    std::string problem = checkMd2Counts(h);
    if (problem.empty())
        problem = checkMd2Tables(h, bytes.size());
    if (problem.empty())
        problem = checkMd2Triangles(h, bytes);
    if (problem.empty())
        problem = checkMd2Frames(h, bytes);
    return problem;
}
