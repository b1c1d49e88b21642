// The graphics resource registry: error resources, the tables, the session's load and unload.
#include "render/resources/resource_registry.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

#include "app/config_settings.h"
#include "app/loading_screen.h"
#include "foundation/data_folders.h"
#include "foundation/foundation_state.h"
#include "foundation/log.h"
#include "foundation/text_convert.h"
#include "render/render_state.h"
#include "render/effects/internal/model_particle_sys.h"
#include "render/resources/internal/descriptor_loaders.h"
#include "render/resources/ship_sets.h"
#include "render/resources/sprite_banks.h"

using namespace irr;

namespace {

// Looks up named graphics resources for the renderer, loads textures cut down to a pixel budget,
// and fills and empties the registry for a session. loadGraphicsResources comes first, because
// descriptor files and failed lookups fall back on the error resources it makes; the shader,
// material, model and ship set loaders then fill the tables in renderState.resources, with the
// built-in spheres after the model files. unloadGraphicsResources takes it all down again in an
// order that follows who points at whom. The tables themselves carry no lock, so filling them has
// to stay apart from reading; just the list of missed names has a mutex.
unsigned pixelBudget = 1048576; // "Medium"
// Each texture loaded through the budget, with its path and the size of its file before halving. Main thread. A
// texture the driver has freed may leave its entry; the path tells a later texture at the same address apart.
struct FileSize {
    std::string path;
    core::dimension2du size;
};
std::map<const video::ITexture*, FileSize> fileSizes;

} // namespace

// Both setters drop what is held when given null, so the object gives back its one reference to
// each here.
ModelRef::~ModelRef()
{
    setMesh(nullptr);
    setParticleSystem(nullptr);
}

// Unlike setMesh this does not grab: the caller's reference becomes this object's, so the caller
// must not drop it as well.
void ModelRef::setParticleSystem(model_particle_sys* system)
{
    if (particleSystem)
        particleSystem->drop();
    particleSystem = system;
}

void ModelRef::setMesh(scene::IAnimatedMesh* newMesh)
{
    // Grabbed before the old one is dropped, so that setting the mesh already held cannot take its
    // count to zero in between.
    if (newMesh)
        newMesh->grab();
    if (mesh)
        mesh->drop();
    mesh = newMesh;
}

// Defined here, where SMaterial is a complete type: the header merely forward-declares it, and the
// unique_ptr members need the full type to delete it.
resourceRegistry::resourceRegistry() = default;

// At program exit the engine is gone: the meshes and textures it owned must not be dropped through it again.
resourceRegistry::~resourceRegistry() = default;

// Magenta where exactly one of the coordinates is below 8: (0, 0) and (8, 8) are black, (8, 0) and
// (0, 8) magenta.
uint32_t errorCheckerPixel(int x, int y) { return ((x < 8) != (y < 8)) ? 0xFFFF00FFu : 0xFF000000u; }

// A miss here is not noted, unlike one in findModel or findMaterial, so texture names do not turn
// up in missedResourceNames.
irr::video::ITexture* findTexture(const std::wstring& name)
{
    video::ITexture** found = renderState.resources.textures.find(name);
    return found ? *found : renderState.resources.errorTexture;
}

namespace {
// Lookups only read the tables, but a miss writes to the set below; the lock lets lookups on
// several threads miss at once.
std::mutex missLock;
std::set<std::wstring> missNames; // "model name", "material name"

// Rare: a name the content lacks. Kept so that a check of the content can list every name that fell back.
void noteMiss(const wchar_t* kind, const std::wstring& name)
{
    std::lock_guard hold(missLock);
    // The kind ends in a space, so a missing "rock" is kept as "model rock". The set holds a name
    // once however often it is asked for.
    missNames.insert(kind + name);
}
} // namespace

std::vector<std::wstring> missedResourceNames()
{
    std::lock_guard hold(missLock);
    // Copied while the lock is held, so the caller's list is its own. Set order puts the
    // "material" names before the "model" ones.
    return {missNames.begin(), missNames.end()};
}

void forgetMissedResourceNames()
{
    std::lock_guard hold(missLock);
    missNames.clear();
}

const ModelRef* findModel(const std::wstring& name)
{
    std::unique_ptr<ModelRef>* found = renderState.resources.models.find(name);
    // An entry can exist and still hold null, because insertOrFind adds an empty one; that counts
    // as a miss too.
    if (found && *found)
        return found->get();
    noteMiss(L"model ", name);
    return &renderState.resources.errorModel;
}

const video::SMaterial* errorMaterial() { return renderState.resources.errorMaterial.get(); }

// The same lookup as findMaterial, but a miss gives null and is not noted, so probing for optional
// content leaves the list of missed names alone.
const video::SMaterial* findLoadedMaterial(const std::wstring& name)
{
    std::unique_ptr<video::SMaterial>* found = renderState.resources.materials.find(name);
    return found && *found ? found->get() : nullptr;
}

const video::SMaterial* findMaterial(const std::wstring& name)
{
    std::unique_ptr<video::SMaterial>* found = renderState.resources.materials.find(name);
    if (found && *found)
        return found->get();
    noteMiss(L"material ", name);
    return renderState.resources.errorMaterial.get();
}

unsigned texturePixelBudget() { return pixelBudget; }
// Affects later loads only; textures already in the driver keep their size.
void setTexturePixelBudget(unsigned pixels) { pixelBudget = pixels; }

video::ITexture* loadTextureWithinBudget(const std::string& path)
{
    video::IVideoDriver* driver = renderState.device.driver;
    if (!driver)
        return nullptr;
    // A texture the driver already holds comes back at the size it was first loaded with, even if
    // the budget has changed since.
    if (video::ITexture* cached = driver->findTexture(path.c_str()))
        return cached;
    video::IImage* image = driver->createImageFromFile(path.c_str());
    if (!image)
        return nullptr;
    // Taken before the loop, which replaces the image with smaller ones.
    const core::dimension2du fileSize = image->getDimension();
    // Halved as a whole until it fits, so its proportions stay those of the file.
    while (image->getDimension().getArea() > pixelBudget && image->getDimension().Width > 1 &&
           image->getDimension().Height > 1) {
        // With a budget of 1048576, a 4096 x 4096 image goes to 2048 x 2048 and then 1024 x 1024,
        // which equals the budget and stops. The loop also ends once a side is 1, so no side is
        // halved to 0; a very long, thin image may therefore stay over the budget.
        const core::dimension2du half(image->getDimension().Width / 2, image->getDimension().Height / 2);
        video::IImage* smaller = driver->createImage(image->getColorFormat(), half);
        image->copyToScaling(smaller);
        // The larger image is released as soon as its scaled copy exists, so one image is owned at
        // a time and the drop after the loop releases the last.
        image->drop();
        image = smaller;
    }
    video::ITexture* texture = driver->addTexture(path.c_str(), image);
    image->drop();
    // Recorded whether or not the image was halved. Assigning overwrites an entry left by a freed
    // texture that had the same address.
    if (texture)
        fileSizes[texture] = {path, fileSize};
    return texture;
}

core::dimension2du textureFileSize(const video::ITexture* texture)
{
    if (!texture)
        return {0, 0};
    auto found = fileSizes.find(texture);
    // The address alone is not enough, so the path must match as well; otherwise the texture
    // answers with its own original size.
    const bool same = found != fileSizes.end() && texture->getName().getPath() == found->second.path.c_str();
    return same ? found->second.size : texture->getOriginalSize();
}

namespace {

std::filesystem::path normalAbsolute(const std::filesystem::path& path)
{
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // Normalised as text, folding "a/../b" to "b", so the file need not exist. If no absolute form
    // can be made, the path is used as given.
    return (ec ? path : absolute).lexically_normal();
}

bool isWithin(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    // Compared part by part rather than as a string: "/game/data/x" relative to "/game" is
    // "data/x", while "/game2/x" gives "../game2/x" and is outside. The folder itself gives "."
    // and counts as inside. An empty result means no relative form exists, as between different
    // roots.
    const std::filesystem::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

} // namespace

bool isInsideDataFolders(const std::string& path)
{
    const std::filesystem::path target = normalAbsolute(path);
    if (isWithin(target, normalAbsolute(".")))
        return true;
    // A mod path of "/" is not taken as a folder, since every absolute path would lie inside it.
    return !foundationState.activeModPath.empty() && foundationState.activeModPath != "/" && isWithin(target, normalAbsolute(foundationState.activeModPath));
}

namespace {

void makeErrorMesh()
{
    scene::ISceneManager* scene = renderState.device.sceneManager;
    scene::IAnimatedMesh* arrow =
        scene->addArrowMesh("ERRORMESH", video::SColor(0xFFFF0000), video::SColor(0xFFFFFFFF), 4, 8, 1.f, 0.6f,
                            0.05f, 0.3f);
    if (!arrow)
        arrow = scene->getMesh("ERRORMESH");
    // Without lighting the arrow shows its vertex colours even in a scene that has no lights.
    if (arrow)
        for (u32 i = 0; i < arrow->getMeshBufferCount(); ++i)
            arrow->getMeshBuffer(i)->getMaterial().Lighting = false;
    renderState.resources.errorModel.setMesh(arrow);
}

// Black top left, the quadrants alternating with magenta.
void makeErrorTexture()
{
    if (renderState.resources.errorTexture)
        return; // it survives unloads
    video::IVideoDriver* driver = renderState.device.driver;
    u32 pixels[16 * 16];
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            pixels[y * 16 + x] = errorCheckerPixel(x, y);
    // The first false makes the image copy the pixels, so the local array may go out of scope when
    // the function returns.
    video::IImage* image =
        driver->createImageFromData(video::ECF_A8R8G8B8, core::dimension2du(16, 16), pixels, false, false);
    renderState.resources.errorTexture = driver->addTexture("ERRORTEXTURE", image);
    image->drop();
    // The reference from addTexture belongs to the driver; this one is the registry's own.
    if (renderState.resources.errorTexture)
        renderState.resources.errorTexture->grab();
}

// Has to run after makeErrorTexture, whose texture it puts on layer 0. Each call deletes the
// former error material, so a pointer from errorMaterial() does not outlast the next load.
void makeErrorMaterial()
{
    auto material = std::make_unique<video::SMaterial>();
    material->setTexture(0, renderState.resources.errorTexture);
    renderState.resources.errorMaterial = std::move(material);
}

void registerSphere(const wchar_t* name, scene::IAnimatedMesh* mesh)
{
    if (!mesh)
        return;
    // A name already taken by a loaded model keeps that model and the sphere is not registered; an
    // entry that holds null is filled.
    std::unique_ptr<ModelRef>& entry = renderState.resources.models.insertOrFind(name);
    if (entry) {
        logError("Attempted to overwrite mesh \"%ls\"\n", name);
        return;
    }
    entry = std::make_unique<ModelRef>();
    entry->setMesh(mesh);
    mesh->setHardwareMappingHint(scene::EHM_STATIC);
}

} // namespace

void loadGraphicsResources()
{
    if (!renderState.device.driver || !renderState.device.sceneManager)
        return;
    makeErrorMesh();
    makeErrorTexture();
    makeErrorMaterial();
}

unsigned textureMemoryKB()
{
    uint64_t bytes = 0;
    for (auto& [name, material] : renderState.resources.materials.all()) {
        if (!material)
            continue;
        // A texture two materials share counts twice: the figure is the materials', not the driver's.
        for (u32 layer = 0; layer < video::MATERIAL_MAX_TEXTURES; ++layer) {
            const video::ITexture* texture = material->getTexture(layer);
            if (!texture)
                continue;
            // One level is pitch times height, and the smaller levels add 1/4 + 1/16 + ..., about
            // a third. A 1024 x 1024 texture with a pitch of 4096 is 4194304 bytes, or 5592405
            // with mip maps, which alone reports 5461 KB.
            const uint64_t level = uint64_t(texture->getPitch()) * texture->getSize().Height;
            bytes += texture->hasMipMaps() ? level + level / 3 : level;
        }
    }
    return unsigned(std::min<uint64_t>(bytes >> 10, UINT32_MAX));
}

void logTextureMemorySize() { logInfo("Texture memory size: %u KB\n", textureMemoryKB()); }

namespace {

// The budget of a texture quality, 0 "Very Low" (256 x 256) to 4 "Very High" (10240 x 10240); any other number
// keeps `otherwise`.
unsigned textureQualityPixelBudget(int quality, unsigned otherwise)
{
    static constexpr unsigned budgets[] = {65536, 262144, 1048576, 4194304, 104857600};
    // Quality 2 gives 1048576, the same value pixelBudget starts with; -1 or 5 returns
    // `otherwise`.
    return quality >= 0 && quality < int(std::size(budgets)) ? budgets[quality] : otherwise;
}

} // namespace

void loadMaterialFile(const std::string& path)
{
    if (!renderState.device.driver)
        return;
    // The quality the options chose holds while the file loads, its deferred textures included (each request
    // keeps the budget of its moment); a file may not leave the budget changed.
    const unsigned kept = texturePixelBudget();
    setTexturePixelBudget(textureQualityPixelBudget(configSettings.textureQuality, kept));
    loadMaterialDescriptors(path);
    setTexturePixelBudget(kept);
}

void loadShaderFile(const std::string& path)
{
    if (renderState.device.driver)
        loadShaderDescriptors(path, false);
}

int findMaterialType(const std::wstring& name)
{
    const int* type = renderState.resources.materialTypes.find(name);
    // Callers must test for a negative value, not for zero: 0 is a real type, the plain solid one.
    return type ? *type : -1;
}

namespace {

const char solidx2Vertex[] = "void main()\n"
                             "{\n"
                             "    gl_Position = ftransform();\n"
                             "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
                             "    gl_FrontColor = gl_Color;\n"
                             "}\n";
// Doubles the colour after texture and vertex colour are multiplied, and clamps it: 0.3 becomes
// 0.6 and 0.7 becomes 1.0. Alpha is passed on undoubled.
const char solidx2Pixel[] = "uniform sampler2D tex0;\n"
                            "void main()\n"
                            "{\n"
                            "    vec4 c = texture2D(tex0, gl_TexCoord[0].xy) * gl_Color;\n"
                            "    gl_FragColor = vec4(min(c.rgb * 2.0, vec3(1.0)), c.a);\n"
                            "}\n";

} // namespace

int solidx2MaterialType()
{
    if (renderState.resources.solidx2Type >= 0)
        return renderState.resources.solidx2Type;
    video::IVideoDriver* driver = renderState.device.driver;
    video::IGPUProgrammingServices* gpu = driver ? driver->getGPUProgrammingServices() : nullptr;
    int type = -1;
    if (gpu && configSettings.shadersEnabled)
        type = gpu->addHighLevelShaderMaterial(solidx2Vertex, "main", video::EVST_VS_1_1, solidx2Pixel, "main",
                                               video::EPST_PS_1_1, nullptr, video::EMT_SOLID, 0);
    // The solid fallback is stored as well, so a failed compile is not tried again on each call;
    // unloadGraphicsResources sets the field back to -1 to allow a new attempt.
    renderState.resources.solidx2Type = type >= 0 ? type : int(video::EMT_SOLID);
    return renderState.resources.solidx2Type;
}

void loadModelFile(const std::string& path)
{
    if (renderState.device.sceneManager)
        loadModelDescriptors(path);
}

// Descriptor files win over these: a model of one of the names already loaded stays.
void loadBuiltInSpheres()
{
    if (!renderState.device.sceneManager)
        return;
    scene::ISceneManager* scene = renderState.device.sceneManager;
    registerSphere(L"sphereLo", scene->addSphereMesh("plMeshL", 1.f, 8, 4));
    registerSphere(L"planet", scene->addSphereMesh("plMesh", 1.f, 16, 8));
    // Shares the mesh of whichever model holds the name "planet", a file's or the one just
    // registered, so it must follow that line. findModel does not return null, and setMesh takes a
    // separate reference for this entry.
    registerSphere(L"sphereMd", findModel(L"planet")->getMesh());
    registerSphere(L"sphereMd+", scene->addSphereMesh("plMeshMp", 1.f, 32, 16));
    registerSphere(L"sphereHi", scene->addSphereMesh("plMeshH", 1.f, 64, 32));
}

void loadShipSetFile(const std::string& path)
{
    if (!renderState.device.driver)
        return;
    // Shows the file name without folder or extension: "ships/alpha.txt" appears as "  ...alpha".
    showLoadingScreen(L"  ..." + toWide(std::filesystem::path(path).stem().string()));
    loadShipSets(path);
}

void unloadGraphicsResources()
{
    unloadShipSets();
    // Materials go before the textures, because they point at textures removed further down.
    renderState.resources.materials.clear(); // deletes them
    renderState.resources.materialTypes
        .clear(); // the compiled types stay with the driver; the next load compiles again
    renderState.resources.planeDiscType = renderState.resources.planeGridType = video::EMT_SOLID;
    renderState.resources.planeDiscBatchType = renderState.resources.planeGridBatchType = -1;
    renderState.resources.solidx2Type = -1;
    clearSpriteBanks();
    video::IVideoDriver* driver = renderState.device.driver;
    if (driver) {
        driver->setMaterial(video::SMaterial()); // the driver must hold no texture that goes now
        for (auto& [name, texture] : renderState.resources.textures.all())
            if (texture)
                driver->removeTexture(texture);
    }
    // Once removed from the driver, the pointers in this table must not be used, so the table is
    // emptied straight after.
    renderState.resources.textures.clear();
    renderState.resources.models.clear(); // each drops its mesh
    // Lets go of the arrow, which loadGraphicsResources sets again; the error texture and material
    // are left in place.
    renderState.resources.errorModel.setMesh(nullptr);
    if (renderState.device.sceneManager)
        renderState.device.sceneManager->getMeshCache()->clear();
}
