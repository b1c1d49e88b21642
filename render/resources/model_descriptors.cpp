// "models.txt": named models (a mesh file, its material, a transform baked into the vertices).
#include "render/resources/descriptor_loaders.h"

#include <irrlicht/irrlicht.h>

#include <filesystem>

#include "foundation/log.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "foundation/text_file.h"
#include "foundation/tokenizer.h"
#include "render/device_globals.h"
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
    core::vector3df scale{1, 1, 1}, rotation, translation;
    bool transformed = false;
    const ModelRef* lodModel = nullptr; // the next model of the detail chain
    float lodDistance = 0;

    ~ModelBuilder()
    {
        if (mesh)
            mesh->drop();
    }
};

struct ModelFile {
    std::string path;
    std::string folder;
    int line = 0;
    std::unique_ptr<ModelBuilder> builder;

    void error(const char* code, const char* text) const { logDataError(path.c_str(), line, code, "%s", text); }
};

// Every model gets its own copy of the file's mesh: models that share a file must not compound each other's
// transforms and materials on the engine's one cached mesh.
scene::SAnimatedMesh* copyOfMesh(scene::IAnimatedMesh* cached)
{
    scene::IMesh* frame = cached ? cached->getMesh(0) : nullptr;
    if (!frame)
        return nullptr;
    scene::SMesh* copy = deviceGlobals.sceneManager->getMeshManipulator()->createMeshCopy(frame);
    auto* animated = new scene::SAnimatedMesh(copy);
    copy->drop();
    return animated;
}

void applyModel(ModelFile& file)
{
    std::unique_ptr<ModelBuilder> b = std::move(file.builder);
    if (!b || !b->model || !b->mesh)
        return; // no mesh: the model keeps the error arrow
    b->mesh->setHardwareMappingHint(scene::EHM_STATIC);
    if (b->material) {
        for (u32 i = 0; i < b->mesh->getMeshBufferCount(); ++i)
            b->mesh->getMeshBuffer(i)->getMaterial() = *b->material;
        // Its deferred textures reach the buffers when the material's last one arrives.
        textureQueue.addMesh(b->material, b->mesh->getMesh(0), false);
    }
    if (b->transformed) {
        core::matrix4 rotate, scale, translate;
        rotate.setRotationDegrees(b->rotation);
        scale.setScale(b->scale);
        translate.setTranslation(b->translation);
        deviceGlobals.sceneManager->getMeshManipulator()->transform(b->mesh, translate * scale * rotate);
        b->mesh->setDirty();
    }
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
}

void startModel(ModelFile& file, const std::wstring& name)
{
    applyModel(file);
    std::unique_ptr<ModelRef>& entry = resources.models.insertOrFind(name);
    if (entry) {
        logDataError(file.path.c_str(), file.line, "Md003", "Duplicate Model '%ls'", name.c_str());
        return;
    }
    entry = std::make_unique<ModelRef>();
    entry->setMesh(resources.errorModel.getMesh());
    file.builder = std::make_unique<ModelBuilder>();
    file.builder->model = entry.get();
    file.builder->name = name;
}

void loadFile(ModelFile& file, const std::wstring& value)
{
    ModelBuilder& b = *file.builder;
    if (b.mesh) {
        logWarning("%s(%i) warning Md011: Only one file per model\n", file.path.c_str(), file.line);
        return;
    }
    const std::string path = file.folder + toNarrow(value);
    if (!isInsideDataFolders(path)) {
        logError("%s(%i) error: Model file '%s' leaves the data folders; skipped\n", file.path.c_str(), file.line,
                 toNarrow(value).c_str());
        return;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        file.error("Md004", "Model file doesn't exist");
        return;
    }
    b.mesh = copyOfMesh(deviceGlobals.sceneManager->getMesh(path.c_str()));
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
        logWarning("%s(%i) warning Md008: Model scales must have 1 or 3 values\n", file.path.c_str(), file.line);
        return;
    }
    b.transformed = true;
}

void setVector(ModelFile& file, core::vector3df& target, const std::wstring& value, const char* warning)
{
    const std::vector<float> v = numbers(value);
    if (v.size() != 3) {
        logWarning("%s(%i) warning %s\n", file.path.c_str(), file.line, warning);
        return;
    }
    target.set(v[0], v[1], v[2]);
    file.builder->transformed = true;
}

// "LOD: model, distance": the next model of the detail chain (defined earlier in the files) and the relative distance,
// strictly between 0 and 1, beyond which it is shown. Longer chains are given in the named model's own block.
void setLod(ModelFile& file, const std::wstring& value)
{
    ModelBuilder& b = *file.builder;
    if (b.lodModel) {
        logWarning("%s(%i) warning Md014: Specify additional LODs within the LOD model's descriptor\n",
                   file.path.c_str(), file.line);
        return;
    }
    std::vector<std::wstring> parts;
    if (splitQuoted(value, L',', parts, true) != 2) {
        file.error("Md050", "Model LODs must be specified as model reference, distance");
        return;
    }
    const float distance = parseFloat(parts[1]);
    if (!(distance > 0 && distance < 1)) {
        logWarning("%s(%i) error Md051: LOD Distance '%f' exceeds bounds (0,1)\n", file.path.c_str(), file.line,
                   double(distance));
        return;
    }
    const std::unique_ptr<ModelRef>* named = resources.models.find(unquote(parts[0]));
    if (!named || !*named) {
        file.error("Md015", "LOD Model doesn't have a descriptor loaded");
        return;
    }
    b.lodModel = named->get();
    b.lodDistance = distance;
}

void modelKey(ModelFile& file, const std::wstring& key, const std::wstring& value)
{
    ModelBuilder& b = *file.builder;
    if (key == L"File") {
        loadFile(file, value);
    } else if (key == L"LOD") {
        setLod(file, value);
    } else if (key == L"Scale") {
        setScale(file, value);
    } else if (key == L"Rotate") {
        setVector(file, b.rotation, value, "Md009: Model rotations must have 3 angles");
    } else if (key == L"Translate") {
        setVector(file, b.translation, value, "Md012: Model translations must have 3 angles");
    } else if (key == L"Material") {
        const video::SMaterial* material = findMaterial(value);
        if (material == errorMaterial())
            logWarning("%s(%i) warning Md010: Material '%ls' not loaded\n", file.path.c_str(), file.line,
                       value.c_str());
        else
            b.material = material;
    } else if (key == L"Flag") {
        if (value == L"FakeRotation")
            b.model->fakeRotation = true;
        else
            logPrint("%s(%i) Error Md017: Unknown model flag '%ls'\n", file.path.c_str(), file.line, value.c_str());
    } else if (key != L"Firing Point" && key != L"Impact Point") { // aiming points come with effects
        logDataError(file.path.c_str(), file.line, "Md013", "Invalid key \"%ls\"", key.c_str());
    }
}

void readLine(ModelFile& file, const std::wstring& text)
{
    std::wstring key, value;
    if (!splitKeyValue(text, key, value)) {
        file.error("Md012", "Invalid Line");
        return;
    }
    if (key.empty()) {
        file.error("Md001", "Empty Key");
        return;
    }
    if (key == L"Model")
        startModel(file, value);
    else if (!file.builder)
        file.error("Md005", "No model prepared");
    else
        modelKey(file, key, value);
}

} // namespace

void loadModelDescriptors(const std::string& path)
{
    std::vector<NumberedLine> lines;
    if (!readTextLinesNumbered(path, TEXT_TRIM | TEXT_CUT_COMMENTS | TEXT_SEMICOLON_BREAKS, lines)) {
        logError("Failed to load mesh list '%s'\n", path.c_str());
        return;
    }
    logInfo("Loading model descriptors: %s\n", path.c_str());
    ModelFile file;
    file.path = path;
    file.folder = std::filesystem::path(path).parent_path().string() + "/";
    for (const NumberedLine& line : lines) {
        file.line = line.line;
        readLine(file, line.text);
    }
    applyModel(file);
}
