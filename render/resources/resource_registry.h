// The graphics resource registry: named textures, models and materials, each lookup answering an error resource
// for a name it does not hold, so a misspelt name shows as a magenta checker or a red arrow and the game goes on.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <irrlicht/dimension2d.h>

#include "render/resources/internal/firing_points.h"

namespace irr::video {
class ITexture;
class SMaterial;
}
namespace irr::scene {
class IAnimatedMesh;
}
class model_particle_sys;

// One loaded model. Holds one reference on its mesh, so that clearing the engine's mesh cache never leaves it
// dangling.
class ModelRef {
public:
    ModelRef() = default;
    ~ModelRef();
    ModelRef(const ModelRef&) = delete;
    ModelRef& operator=(const ModelRef&) = delete;

    // Grabs the new mesh, drops the old one.
    void setMesh(irr::scene::IAnimatedMesh* mesh);
    irr::scene::IAnimatedMesh* getMesh() const { return mesh; }

    const ModelRef* lodModel = nullptr; // the next lower detail model, none yet
    float lodDistance = 1.f;
    bool fakeRotation = false; // "Flag: FakeRotation"
    bool hasFakeRotation() const { return fakeRotation; }

    // Where the model's weapons fire from and where shots land on it, in model space, in line order.
    RegionList firingPoints;
    RegionList impactRegions;
    // Its streamers, static beams and engine glows: one reference, or none. Animates every mesh node of the model.
    model_particle_sys* particleSystem = nullptr;
    // Takes over the creation reference of `system` (dropping any former one).
    void setParticleSystem(model_particle_sys* system);

private:
    irr::scene::IAnimatedMesh* mesh = nullptr;
};

// A table of named values, kept sorted by name as it is filled, so that lookups from any thread only read.
template <class T>
class NamedTable {
public:
    // Null when absent.
    T* find(const std::wstring& name)
    {
        auto at = lowerBound(name);
        return at != entries.end() && at->first == name ? &at->second : nullptr;
    }
    // The entry of that name, inserted with a default value at its sorted place when absent.
    T& insertOrFind(const std::wstring& name)
    {
        auto at = lowerBound(name);
        if (at == entries.end() || at->first != name)
            at = entries.insert(at, {name, T{}});
        return at->second;
    }
    std::vector<std::pair<std::wstring, T>>& all() { return entries; }
    void clear() { entries.clear(); }

private:
    typename std::vector<std::pair<std::wstring, T>>::iterator lowerBound(const std::wstring& name)
    {
        return std::lower_bound(entries.begin(), entries.end(), name,
                                [](const std::pair<std::wstring, T>& e, const std::wstring& n) { return e.first < n; });
    }
    std::vector<std::pair<std::wstring, T>> entries;
};

// Filled and emptied on the main thread while no frame is drawn; during a session only read.
struct resourceRegistry {
    resourceRegistry();
    ~resourceRegistry();

    ModelRef errorModel;                                    // its mesh is the red-and-white arrow "ERRORMESH"
    irr::video::ITexture* errorTexture = nullptr;           // "ERRORTEXTURE", one reference held
    std::unique_ptr<irr::video::SMaterial> errorMaterial;   // the error texture on layer 0

    NamedTable<irr::video::ITexture*> textures;              // registered by other screens; removed at unload
    NamedTable<std::unique_ptr<ModelRef>> models;
    NamedTable<std::unique_ptr<irr::video::SMaterial>> materials;
    // Each shader's material type by the shader's name: compiled, or its base material when it did not compile or
    // shaders are off.
    NamedTable<int> materialTypes;
    int planeDiscType = 0; // the shaders "PlaneDisc" and "PlaneGrid" (solid until they load)
    int planeGridType = 0;
    // Their batched forms "PlaneDiscBatch" and "PlaneGridBatch", which read each system's values from its vertices:
    // -1 until they compile (discs are then drawn one by one).
    int planeDiscBatchType = -1;
    int planeGridBatchType = -1;
    int solidx2Type = -1; // made on first use each session
};
// The error texture's pixel at column x, row y of its 16 x 16: black top left, the quadrants alternating with
// magenta (0xAARRGGBB).
uint32_t errorCheckerPixel(int x, int y);

irr::video::ITexture* findTexture(const std::wstring& name);
const ModelRef* findModel(const std::wstring& name);
// The error material for a name not loaded (callers may compare with errorMaterial()).
const irr::video::SMaterial* findMaterial(const std::wstring& name);
const irr::video::SMaterial* errorMaterial();
// Null for a name not loaded: a probe for optional content, never shown.
const irr::video::SMaterial* findLoadedMaterial(const std::wstring& name);
// Every model and material name asked for and answered with the error resource ("model x", "material y") since
// the last forgetting, in name order. Any thread.
std::vector<std::wstring> missedResourceNames();
void forgetMissedResourceNames();

// Main thread, after "#EV_InitResources": the error resources, which the descriptor files fall back on. The files
// load after it, in the graphics phase of the data files (render/session_render.cpp registers them).
void loadGraphicsResources();
// One descriptor file each (nothing without a device): materials, under the budget of the texture quality setting
// and with the budget given back after it; models; ship sets, each named on the loading screen.
void loadMaterialFile(const std::string& path);
// A shader descriptor file; `quiet` leaves a missing file unreported (ship sets). Before the material files.
void loadShaderFile(const std::string& path);
// The material type a shader's name stands for, or -1 when no shader of that name was declared.
int findMaterialType(const std::wstring& name);
// "Solidx2": a solid material whose colour is doubled. A program of our own when shaders are on (compiled once per
// session), the plain solid type when they are off or it does not compile. Main thread.
int solidx2MaterialType();
void loadModelFile(const std::string& path);
void loadShipSetFile(const std::string& path);
// The spheres every planet may use, after the model files: a file's model of the same name wins.
void loadBuiltInSpheres();
// What the materials' textures hold, in KB: each layer's pitch times height, a third more with mip maps. Logged as
// "Texture memory size" once the material files have loaded (deferred textures still show the checker then).
unsigned textureMemoryKB();
void logTextureMemorySize();
// Main thread, at the end of a session: empties the tables and deletes the materials (each session used to leak
// them), drops the models' meshes and clears the engine's mesh cache. The error resources survive.
void unloadGraphicsResources();

// The most pixels a texture loaded now may have; larger images are halved until they fit.
unsigned texturePixelBudget();
void setTexturePixelBudget(unsigned pixels);
// Loads a texture at once through the driver's cache, halving the image to the pixel budget. Null when the file
// does not load.
irr::video::ITexture* loadTextureWithinBudget(const std::string& path);
// The size of the image file a texture was loaded from, before halving (rectangles in descriptor files measure the
// file); a texture not loaded through the budget answers its own size.
irr::core::dimension2du textureFileSize(const irr::video::ITexture* texture);

// True when the path, made absolute and normal, lies inside the program's data folders (the working folder) or the
// active mod's folder. Paths in descriptor files are outside input: one that climbs out is refused.
bool isInsideDataFolders(const std::string& path);
