// The deferred-texture queue: the loader thread's body and the main thread's side.
#include "render/resources/texture_queue.h"

#include <irrlicht/irrlicht.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "app/app_state.h"
#include "foundation/safe_files.h"
#include "render/render_state.h"
#include "render/resources/image_files.h"

using namespace irr;

namespace {

// The absolute, normal path in lower case (ASCII only): two spellings of one file are one key.
std::string fileKey(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    std::string key = (ec ? std::filesystem::path(path) : absolute).lexically_normal().string();
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return key;
}

// Loader thread: a bounded read of regular files only (a named pipe must not hold the loader for ever), decoded by
// our own checked decoders (they create images, never textures). A file that is not there keeps the layer's
// texture; any other problem gives one line and the error image.
video::IImage* readImageFile(const std::string& path)
{
    video::IVideoDriver* driver = renderState.device.driver;
    if (!driver)
        return nullptr;
    std::string bytes;
    const FileProblem problem = readRegularFile(path, imageFileByteLimit, bytes);
    if (problem == FileProblem::missing)
        return nullptr;
    if (problem != FileProblem::none)
        return refuseImage(driver, path.c_str(), describeFileProblem(problem));
    return createCheckedImage(driver, path.c_str(), bytes);
}

video::ITexture* addDriverTexture(const char* name, video::IImage* image)
{
    return renderState.device.driver ? renderState.device.driver->addTexture(name, image) : nullptr;
}

} // namespace

unsigned textureShrinkDivisor(uint64_t pixels, unsigned budget)
{
    unsigned divisor = 1;
    while (pixels / (uint64_t(divisor) * divisor) > budget && divisor < (1u << 15))
        divisor *= 2;
    return divisor;
}

TextureQueue::TextureQueue() = default;

// At program exit the engine is gone: images still listed are not dropped through it.
TextureQueue::~TextureQueue()
{
    stopFlag.store(true, std::memory_order_release);
    wake.notify_all();
    loader.join();
}

void TextureQueue::start(ImageReader imageReader, TextureMaker textureMaker)
{
    if (running())
        stop();
    discardLeftovers();
    files.clear();
    waiting.clear();
    renderState.textureGeneration = 0;
    reader = imageReader ? std::move(imageReader) : readImageFile;
    maker = textureMaker ? std::move(textureMaker) : addDriverTexture;
    stopFlag.store(false, std::memory_order_release);
    stopped.store(false, std::memory_order_release);
    const char* hold = std::getenv("QUORVANE_TEST_HOLD_TEXTURES");
    holdForTest = hold && std::string_view(hold) == "1";
    startThread([this] { loaderBody(); }, loader, true);
}

int TextureQueue::stop()
{
    stopFlag.store(true, std::memory_order_release);
    updateTextureQueue(true);
    {
        // The materials go with the session: what the loader has not read yet is not read at all.
        std::lock_guard<std::mutex> hold(requestLock);
        for (std::list<Request>& list : requests)
            list.clear();
    }
    wake.notify_all();
    loader.join();
    loader.close();
    discardLeftovers();
    const int count = queuedTextureCount();
    files.clear();
    waiting.clear();
    return count;
}

// What a session left refers to materials and meshes that are gone by the next: it is never applied.
void TextureQueue::discardLeftovers()
{
    {
        std::lock_guard<std::mutex> hold(requestLock);
        for (std::list<Request>& list : requests)
            list.clear();
    }
    {
        std::lock_guard<std::mutex> hold(resultLock);
        for (std::list<Loaded>* list : {&loaded, &urgentLoaded}) {
            for (Loaded& entry : *list)
                if (entry.image)
                    entry.image->drop();
            list->clear();
        }
    }
    pending.clear();
    meshesByMaterial.clear();
    secondMaterialMeshes.clear();
}

bool TextureQueue::idle()
{
    {
        std::lock_guard<std::mutex> hold(requestLock);
        for (const std::list<Request>& list : requests)
            if (!list.empty())
                return false;
    }
    std::lock_guard<std::mutex> hold(resultLock);
    return loaded.empty() && urgentLoaded.empty() && pending.empty();
}

int TextureQueue::loadedCount()
{
    std::lock_guard<std::mutex> hold(resultLock);
    return int(loaded.size() + urgentLoaded.size());
}

void TextureQueue::requestTexture(int priority, const std::string& path, video::SMaterial* material, unsigned layer,
                                  unsigned budget)
{
    if (!material || priority < 0 || priority > 3)
        return;
    const std::string key = fileKey(path);
    auto [at, added] = files.try_emplace(key);
    if (added) {
        {
            std::lock_guard<std::mutex> hold(requestLock);
            requests[priority].push_back({key, path, material, layer, budget});
        }
        wake.notify_one();
        ++pending[material];
    } else if (at->second.finished) {
        // Made already (or known not to load: the layer keeps what it has); the material waits for nothing.
        if (at->second.texture && layer < video::MATERIAL_MAX_TEXTURES)
            material->setTexture(layer, at->second.texture);
    } else {
        waiting.insert({key, {material, layer}});
        ++pending[material];
    }
}

bool TextureQueue::takeRequest(Request& request, int& priority)
{
    std::unique_lock<std::mutex> hold(requestLock);
    for (priority = 0; priority < 4 && !holdForTest; ++priority)
        if (!requests[priority].empty()) {
            request = std::move(requests[priority].front());
            requests[priority].pop_front();
            return true;
        }
    if (stopFlag.load(std::memory_order_acquire))
        return false;
    wake.wait_for(hold, std::chrono::milliseconds(16));
    priority = -1;
    return true;
}

void TextureQueue::loaderBody()
{
    for (;;) {
        Request request;
        int priority = -1;
        if (!takeRequest(request, priority))
            break;
        if (priority < 0)
            continue; // idle: woke up or waited its 16 ms
        // Read and shrunk without a lock. A file that does not load is posted too, so that its layers stop waiting.
        video::IImage* image = reader(request.path);
        if (image)
            image = shrink(image, request.budget);
        {
            std::lock_guard<std::mutex> hold(resultLock);
            (priority == 0 ? urgentLoaded : loaded)
                .push_back({std::move(request.key), image, request.material, request.layer});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    stopped.store(true, std::memory_order_release);
}

// Loader thread: the image halved on each side by powers of two until it fits the budget.
video::IImage* TextureQueue::shrink(video::IImage* image, unsigned budget) const
{
    const core::dimension2du size = image->getDimension();
    const unsigned divisor = textureShrinkDivisor(uint64_t(size.Width) * size.Height, budget);
    video::IVideoDriver* driver = renderState.device.driver;
    if (divisor == 1 || !driver)
        return image;
    const core::dimension2du smallerSize(std::max(1u, size.Width / divisor), std::max(1u, size.Height / divisor));
    video::IImage* smaller = driver->createImage(image->getColorFormat(), smallerSize);
    if (smaller)
        image->copyToScaling(smaller);
    image->drop();
    return smaller;
}

void TextureQueue::updateTextureQueue(bool drain)
{
    std::list<Loaded> taken;
    {
        std::lock_guard<std::mutex> hold(resultLock);
        if (drain)
            taken.splice(taken.end(), urgentLoaded);
        else if (!urgentLoaded.empty())
            taken.splice(taken.end(), urgentLoaded, urgentLoaded.begin());
        else if (!loaded.empty())
            taken.splice(taken.end(), loaded, loaded.begin());
    }
    // Made outside the result lock: the loader posts its next image meanwhile.
    for (Loaded& entry : taken)
        finishLoadedTexture(entry);
}

namespace {

// Scene nodes draw with copies of the registry's materials, made when the node was. A copy still equal to the
// material as it was before this texture arrived gets the texture too; others (a star's tinted copy) keep theirs.
void deliverToCopies(scene::ISceneNode* node, const video::SMaterial& before, unsigned layer, video::ITexture* texture)
{
    for (u32 i = 0; i < node->getMaterialCount(); ++i) {
        video::SMaterial& copy = node->getMaterial(i);
        if (copy == before)
            copy.setTexture(layer, texture);
    }
    for (scene::ISceneNode* child : node->getChildren())
        deliverToCopies(child, before, layer, texture);
}

// One layer of one material gets its texture, and so do the scene's copies of that material.
void deliver(video::SMaterial* material, unsigned layer, video::ITexture* texture)
{
    if (!texture || layer >= video::MATERIAL_MAX_TEXTURES)
        return;
    const video::SMaterial before = *material;
    material->setTexture(layer, texture);
    if (!renderState.device.sceneManager || before.getTexture(layer) == texture)
        return;
    // Loader and network threads add nodes under the render lock: the walk must not meet a half-made child list.
    MutexLock hold(appState.renderLock);
    deliverToCopies(renderState.device.sceneManager->getRootSceneNode(), before, layer, texture);
}

} // namespace

void TextureQueue::finishLoadedTexture(Loaded& entry)
{
    video::ITexture* texture = nullptr;
    if (entry.image) {
        const std::string name = "$cache_" + std::to_string(nameSerial++);
        texture = maker(name.c_str(), entry.image);
        entry.image->drop();
        entry.image = nullptr;
    }
    // A texture the driver could not make still ends the waits: the layers keep the error texture, and the material
    // completes with its other textures.
    FileTexture& file = files[entry.key];
    file.texture = texture;
    file.finished = true;
    deliver(entry.material, entry.layer, texture);
    auto [first, last] = waiting.equal_range(entry.key);
    std::multimap<std::string, Waiting> waiters(first, last);
    waiting.erase(first, last);
    for (const auto& [key, waiter] : waiters) {
        deliver(waiter.material, waiter.layer, texture);
        releaseLayer(waiter.material);
    }
    releaseLayer(entry.material);
}

void TextureQueue::releaseLayer(video::SMaterial* material)
{
    auto found = pending.find(material);
    if (found == pending.end() || --found->second > 0)
        return;
    pending.erase(found);
    reapplyMaterialToMeshes(material);
    ++renderState.textureGeneration;
}

void TextureQueue::addMesh(const video::SMaterial* material, scene::IMesh* mesh, bool second)
{
    if (material && mesh)
        (second ? secondMaterialMeshes : meshesByMaterial).insert({material, mesh});
}

void copyKeepingTextureMatrices(scene::IMeshBuffer* buffer, const video::SMaterial& material)
{
    video::SMaterial& target = buffer->getMaterial();
    core::matrix4 matrices[video::MATERIAL_MAX_TEXTURES];
    for (u32 layer = 0; layer < video::MATERIAL_MAX_TEXTURES; ++layer)
        matrices[layer] = target.getTextureMatrix(layer);
    target = material;
    for (u32 layer = 0; layer < video::MATERIAL_MAX_TEXTURES; ++layer)
        target.setTextureMatrix(layer, matrices[layer]);
}

void TextureQueue::reapplyMaterialToMeshes(video::SMaterial* material)
{
    auto [first, last] = meshesByMaterial.equal_range(material);
    for (auto at = first; at != last; ++at)
        for (u32 i = 0; i < at->second->getMeshBufferCount(); ++i)
            copyKeepingTextureMatrices(at->second->getMeshBuffer(i), *material);
    auto [from, to] = secondMaterialMeshes.equal_range(material);
    for (auto at = from; at != to; ++at)
        if (at->second->getMeshBufferCount() > 1)
            copyKeepingTextureMatrices(at->second->getMeshBuffer(1), *material);
}
