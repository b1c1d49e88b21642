// "models.txt": named models (a mesh file, its materials, a transform baked into the vertices, a lower detail
// model, a particle system, firing points and impact regions).
#include "render/resources/internal/descriptor_loaders.h"

#include <irrlicht/irrlicht.h>

#include <filesystem>

#include "app/loading_screen.h"
#include "foundation/key_value_lines.h"
#include "foundation/log.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "foundation/tokenizer.h"
#include "render/render_state.h"
#include "render/effects/internal/model_particle_sys.h"
#include "render/resources/resource_registry.h"
#include "render/resources/texture_queue.h"

using namespace irr;

namespace {

// One model block's lines, applied when the block ends.
struct ModelBuilder {
    ModelRef* model = nullptr;
    std::wstring name;
    scene::SAnimatedMesh* mesh = nullptr; // our own copy, one reference held
    const video::SMaterial* material = nullptr;
    const video::SMaterial* secondMaterial = nullptr; // for mesh buffer 1
    const ModelRef* lodModel = nullptr;
    float lodDistance = 0;
    core::vector3df scale{1, 1, 1}, rotation, translation;
    bool transformed = false;
    std::vector<std::wstring> firingLines, impactLines; // parsed when the block ends, in order

    ~ModelBuilder()
    {
        if (mesh)
            mesh->drop();
    }
};

// Included files nest at most this deep: a file that includes itself must not recurse until the stack runs out.
constexpr int maxIncludeDepth = 8;

struct ModelFile {
    std::string path;
    std::string folder;
    int line = 0;
    int depth = 0; // 0 for a file the data-file discovery named
    std::unique_ptr<ModelBuilder> builder;
    KeyValueFile lines; // a ParticleSystem block reads on from the line that opens it

    void error(const char* code, const char* text) const { logDataError(path.c_str(), line, code, "%s", text); }
};

// Every model gets its own copy of the file's mesh: models that share a file must not compound each other's
// transforms and materials on the engine's one cached mesh.
scene::SAnimatedMesh* copyOfMesh(scene::IAnimatedMesh* cached)
{
    scene::IMesh* frame = cached ? cached->getMesh(0) : nullptr;
    if (!frame)
        return nullptr;
    scene::SMesh* copy = renderState.device.sceneManager->getMeshManipulator()->createMeshCopy(frame);
    auto* animated = new scene::SAnimatedMesh(copy);
    copy->drop();
    return animated;
}

// Each buffer takes the material (buffer 1 the second one, when there is one); the texture queue re-applies them
// when their deferred textures arrive.
void applyMaterials(const ModelBuilder& b)
{
    scene::IMesh* frame = b.mesh->getMesh(0);
    const u32 buffers = b.mesh->getMeshBufferCount();
    if (b.secondMaterial && buffers < 2) {
        logWarning("Attempted to apply a second material, with only one sub-mesh\n Mesh: \"%ls\"\n", b.name.c_str());
        return;
    }
    for (u32 i = 0; i < buffers; ++i)
        copyKeepingTextureMatrices(b.mesh->getMeshBuffer(i), i == 1 && b.secondMaterial ? *b.secondMaterial
                                                                                         : *b.material);
    renderState.textureQueue.addMesh(b.material, frame, false);
    if (b.secondMaterial)
        renderState.textureQueue.addMesh(b.secondMaterial, frame, true);
}

void applyTransform(const ModelBuilder& b)
{
    core::matrix4 rotate, scale, translate;
    rotate.setRotationDegrees(b.rotation);
    scale.setScale(b.scale);
    translate.setTranslation(b.translation);
    renderState.device.sceneManager->getMeshManipulator()->transform(b.mesh, translate * scale * rotate);
    b.mesh->setDirty();
}

// A bad line costs that region only.
void readRegions(const ModelBuilder& b)
{
    for (const std::wstring& line : b.firingLines) {
        try {
            readFiringPoint(line, b.model->firingPoints);
        } catch (const RegionLineError& e) {
            logError("Bad firing point: %s\n \"%ls\"\n", e.what(), line.c_str());
        }
    }
    for (const std::wstring& line : b.impactLines) {
        try {
            readImpactRegion(line, b.model->impactRegions);
        } catch (const RegionLineError& e) {
            logError("Bad impact point: %s\n \"%ls\"\n", e.what(), line.c_str());
        }
    }
}

void applyModel(ModelFile& file)
{
    std::unique_ptr<ModelBuilder> b = std::move(file.builder);
    if (!b || !b->model || !b->mesh)
        return; // no mesh: the model keeps the error arrow, no detail level and no regions
    b->mesh->setHardwareMappingHint(scene::EHM_STATIC);
    if (b->material)
        applyMaterials(*b);
    if (b->transformed)
        applyTransform(*b);
    // Boxes from the vertices up: the copy's buffers keep no box of their own, and the animated mesh's box is made
    // from its frame's.
    for (u32 i = 0; i < b->mesh->getMeshBufferCount(); ++i)
        b->mesh->getMeshBuffer(i)->recalculateBoundingBox();
    static_cast<scene::SMesh*>(b->mesh->getMesh(0))->recalculateBoundingBox();
    b->mesh->recalculateBoundingBox();
    if (b->lodModel) {
        b->model->lodModel = b->lodModel;
        b->model->lodDistance = b->lodDistance;
    }
    b->model->setMesh(b->mesh);
    readRegions(*b);
}

void startModel(ModelFile& file, const std::wstring& name)
{
    applyModel(file);
    std::unique_ptr<ModelRef>& entry = renderState.resources.models.insertOrFind(name);
    if (entry) {
        logDataError(file.path.c_str(), file.line, "Md003", "Duplicate Model '%ls'", name.c_str());
        return;
    }
    entry = std::make_unique<ModelRef>();
    entry->setMesh(renderState.resources.errorModel.getMesh());
    file.builder = std::make_unique<ModelBuilder>();
    file.builder->model = entry.get();
    file.builder->name = name;
}

void loadFile(ModelFile& file, const std::wstring& value)
{
    ModelBuilder& b = *file.builder;
    if (b.mesh) {
        logDataWarning(file.path.c_str(), file.line, "Md011", "Only one file per model\n");
        return;
    }
    const std::string path = file.folder + toNarrow(value);
    if (!isInsideDataFolders(path)) {
        logDataLine(DataLineLevel::error, file.path.c_str(), file.line,
                    "error: Model file '%s' leaves the data folders; skipped\n", toNarrow(value).c_str());
        return;
    }
    // A pipe or a device standing there is refused, with its name, by the file archive the engine reads through.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        file.error("Md004", "Model file doesn't exist");
        return;
    }
    b.mesh = copyOfMesh(renderState.device.sceneManager->getMesh(path.c_str()));
}

// Parts are split at every ',' and not trimmed, as the file format has always read them.
std::vector<float> numbers(const std::wstring& value)
{
    std::vector<float> out;
    size_t start = 0;
    while (true) {
        const size_t comma = value.find(L',', start);
        out.push_back(parseFloat(std::wstring_view(value).substr(start, comma - start)));
        if (comma == std::wstring::npos)
            return out;
        start = comma + 1;
    }
}

void setScale(ModelFile& file, const std::wstring& value)
{
    const std::vector<float> v = numbers(value);
    ModelBuilder& b = *file.builder;
    if (v.size() == 1) {
        if (v[0] == 0) {
            file.error("Md006", "Model scales must be non-zero");
            return;
        }
        b.scale.set(v[0], v[0], v[0]);
    } else if (v.size() == 3) {
        if (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] == 0) {
            file.error("Md007", "Model scales must be non-zero");
            return;
        }
        b.scale.set(v[0], v[1], v[2]);
    } else {
        logDataWarning(file.path.c_str(), file.line, "Md008", "Model scales must have 1 or 3 values\n");
        return;
    }
    b.transformed = true;
}

void setVector(ModelFile& file, core::vector3df& target, const std::wstring& value, const char* warning)
{
    const std::vector<float> v = numbers(value);
    if (v.size() != 3) {
        logDataLine(DataLineLevel::warning, file.path.c_str(), file.line, "warning %s\n", warning);
        return;
    }
    target.set(v[0], v[1], v[2]);
    file.builder->transformed = true;
}

void setLod(ModelFile& file, const std::wstring& value)
{
    ModelBuilder& b = *file.builder;
    if (b.lodModel) {
        logDataWarning(file.path.c_str(), file.line, "Md014",
                       "Specify additional LODs within the LOD model's descriptor\n");
        return;
    }
    std::vector<std::wstring> parts;
    splitQuoted(value, L',', parts, true);
    if (parts.size() != 2) {
        file.error("Md050", "Model LODs must be specified as model reference, distance");
        return;
    }
    const float distance = parseFloat(parts[1]);
    if (!(distance > 0 && distance < 1)) {
        logDataLine(DataLineLevel::warning, file.path.c_str(), file.line,
                    "error Md051: LOD Distance '%f' exceeds bounds (0,1)\n", double(distance));
        return;
    }
    const std::unique_ptr<ModelRef>* lod = renderState.resources.models.find(unquote(parts[0]));
    if (!lod || !*lod) {
        file.error("Md015", "LOD Model doesn't have a descriptor loaded");
        return;
    }
    b.lodModel = lod->get();
    b.lodDistance = distance;
}

// The lines up to "EndParticleSystem" belong to the model's one system; a second block's lines are read as model
// lines (and mostly refused).
void readParticleSystem(ModelFile& file)
{
    ModelRef& model = *file.builder->model;
    if (model.particleSystem) {
        logDataWarning(file.path.c_str(), file.line, "Md016", "Only one particle system supported for the moment\n");
        return;
    }
    model.setParticleSystem(new model_particle_sys());
    model.particleSystem->read(file.lines);
}

const video::SMaterial* materialOrNull(const ModelFile& file, const std::wstring& value)
{
    const video::SMaterial* material = findMaterial(value);
    if (material != errorMaterial())
        return material;
    logDataWarning(file.path.c_str(), file.line, "Md010", "Material '%ls' not loaded\n", value.c_str());
    return nullptr;
}

void modelKey(ModelFile& file, const std::wstring& key, const std::wstring& value)
{
    ModelBuilder& b = *file.builder;
    if (key == L"File") {
        loadFile(file, value);
    } else if (key == L"Scale") {
        setScale(file, value);
    } else if (key == L"Rotate") {
        setVector(file, b.rotation, value, "Md009: Model rotations must have 3 angles");
    } else if (key == L"Translate") {
        setVector(file, b.translation, value, "Md012: Model translations must have 3 angles");
    } else if (key == L"Material" || key == L"Material2") {
        if (const video::SMaterial* material = materialOrNull(file, value))
            (key == L"Material" ? b.material : b.secondMaterial) = material;
    } else if (key == L"LOD") {
        setLod(file, value);
    } else if (key == L"ParticleSystem") {
        readParticleSystem(file);
    } else if (key == L"Firing Point") {
        b.firingLines.push_back(value);
    } else if (key == L"Impact Point") {
        b.impactLines.push_back(value);
    } else if (key == L"Flag") {
        if (value == L"FakeRotation")
            b.model->fakeRotation = true;
        else
            logDataLine(DataLineLevel::always, file.path.c_str(), file.line, "Error Md017: Unknown model flag '%ls'\n",
                        value.c_str());
    } else {
        logDataError(file.path.c_str(), file.line, "Md013", "Invalid key \"%ls\"", key.c_str());
    }
}

void loadFileAt(const std::string& path, int depth);

// The included file is read in place: its models are complete before this file's open block goes on.
void includeFile(ModelFile& file, const std::wstring& value)
{
    const std::string path = file.folder + toNarrow(value);
    if (!isInsideDataFolders(path)) {
        logDataLine(DataLineLevel::error, file.path.c_str(), file.line,
                    "error: Model list '%s' leaves the data folders; skipped\n", toNarrow(value).c_str());
        return;
    }
    if (file.depth + 1 > maxIncludeDepth) {
        logDataLine(DataLineLevel::error, file.path.c_str(), file.line,
                    "error: Model lists nest deeper than %i; '%s' skipped\n", maxIncludeDepth, toNarrow(value).c_str());
        return;
    }
    postLoadingStage(L"  ..." + value);
    loadFileAt(path, file.depth + 1);
}

void readLine(ModelFile& file, const KeyValueLine& line)
{
    file.line = line.line;
    if (!line.keyed) {
        file.error("Md012", "Invalid Line");
        return;
    }
    const std::wstring& key = line.key;
    const std::wstring& value = line.value;
    if (key.empty()) {
        file.error("Md001", "Empty Key");
        return;
    }
    if (key == L"Model")
        startModel(file, value);
    else if (key == L"LoadModels")
        includeFile(file, value);
    else if (!file.builder)
        file.error("Md005", "No model prepared");
    else
        modelKey(file, key, value);
}

void loadFileAt(const std::string& path, int depth)
{
    ModelFile file;
    if (!file.lines.read(path, TEXT_TRIM | TEXT_CUT_COMMENTS | TEXT_SEMICOLON_BREAKS)) {
        logError("Failed to load mesh list '%s'\n", path.c_str());
        return;
    }
    logInfo("Loading model descriptors: %s\n", path.c_str());
    file.path = path;
    file.folder = std::filesystem::path(path).parent_path().string() + "/";
    file.depth = depth;
    file.lines.forEachLine([&](const KeyValueLine& line) { readLine(file, line); });
    applyModel(file);
}

} // namespace

void loadModelDescriptors(const std::string& path)
{
    loadFileAt(path, 0);
}
