// Deferred textures: a loader thread reads image files in priority order and shrinks them to a pixel budget; the
// main thread makes one texture of them per frame pass and hands it to every material layer that asked for the file.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>

#include "foundation/threads.h"

namespace irr::video {
class IImage;
class ITexture;
class SMaterial;
}
namespace irr::scene {
class IMesh;
class IMeshBuffer;
}

// The power of two an image of `pixels` is divided by on each side to fit `budget` pixels (1 when it fits).
unsigned textureShrinkDivisor(uint64_t pixels, unsigned budget);

// The buffer's material becomes a copy of `material`, each texture layer keeping the buffer's own texture matrix.
void copyKeepingTextureMatrices(irr::scene::IMeshBuffer* buffer, const irr::video::SMaterial& material);

class TextureQueue {
public:
    // Turns a loaded image into a texture: the driver's addTexture unless a test stands in. Main thread.
    using TextureMaker = std::function<irr::video::ITexture*(const char* name, irr::video::IImage* image)>;
    // Reads and decodes one image file (null when it does not load). Loader thread: it must make no texture and
    // touch no GL state.
    using ImageReader = std::function<irr::video::IImage*(const std::string& path)>;

    TextureQueue();
    ~TextureQueue();

    // Session start, main thread: forgets what an earlier session left (after its thread has ended), sets the
    // generation to 0 and starts the loader thread. The defaults read regular files only, decode them with our
    // checked decoders into the device driver's images, and make textures with that driver, which must exist for the
    // whole session.
    void start(ImageReader reader = nullptr, TextureMaker maker = nullptr);
    // Session end, main thread, before the materials go: finishes the urgent images already loaded, drops the
    // requests not yet read, joins the loader thread and discards what is left. Answers the number of files the
    // session asked for.
    int stop();
    bool running() const { return !loader.empty(); }

    // Main thread, while the materials load. Priority 0 ("Required") is served first, 3 ("Low") last. The path is
    // read as given; the file's key ignores case, so one file is read once per session however many layers ask for
    // it. A layer index of 4 or more never writes a layer. `budget` is the most pixels the texture may have.
    void requestTexture(int priority, const std::string& path, irr::video::SMaterial* material, unsigned layer,
                        unsigned budget);
    // Main thread, once a frame pass (and a loading-screen pass): makes at most one texture, an urgent one first.
    // With `drain`, every urgent image already loaded instead.
    void updateTextureQueue(bool drain);
    // The model loader: `mesh`'s buffers (or with `second`, its buffer 1 only) copy `material` again when the
    // material's last deferred texture arrives. Main thread.
    void addMesh(const irr::video::SMaterial* material, irr::scene::IMesh* mesh, bool second);

    // Main thread; what tests and the session's log look at.
    int queuedTextureCount() const { return int(files.size()); }
    int pendingMaterialCount() const { return int(pending.size()); }
    bool idle(); // no request waiting, no image loaded but not yet made a texture, no material waiting
    int loadedCount(); // images loaded but not yet made textures (any thread)

private:
    struct Request {
        std::string key;
        std::string path;
        irr::video::SMaterial* material;
        unsigned layer;
        unsigned budget;
    };
    struct Loaded {
        std::string key;
        irr::video::IImage* image; // one reference; null when the file did not load
        irr::video::SMaterial* material;
        unsigned layer;
    };
    struct FileTexture {
        irr::video::ITexture* texture = nullptr;
        bool finished = false; // made, or known not to load: later requests wait for nothing
    };
    struct Waiting {
        irr::video::SMaterial* material;
        unsigned layer;
    };

    void loaderBody();
    bool takeRequest(Request& request, int& priority);
    irr::video::IImage* shrink(irr::video::IImage* image, unsigned budget) const;
    void finishLoadedTexture(Loaded& entry);
    void releaseLayer(irr::video::SMaterial* material);
    void reapplyMaterialToMeshes(irr::video::SMaterial* material);
    void discardLeftovers();

    ImageReader reader;
    TextureMaker maker;
    ThreadHandle loader;

    // Guards the request lists and wakes the idle loader.
    std::mutex requestLock;
    std::condition_variable wake;
    std::list<Request> requests[4];
    // Guards the two loaded lists.
    std::mutex resultLock;
    std::list<Loaded> loaded;
    std::list<Loaded> urgentLoaded;
    std::atomic<bool> stopFlag{false}; // set by the main thread; the loader ends when its lists are empty
    std::atomic<bool> stopped{false};  // set by the loader as it ends
    // A test hook (QUORVANE_TEST_HOLD_TEXTURES=1): the loader reads nothing until the session ends, so end-to-end
    // tests see layers still waiting. Set before the thread starts.
    bool holdForTest = false;

    // Main thread only.
    std::map<irr::video::SMaterial*, unsigned> pending; // deferred layers not yet delivered, per material
    std::map<std::string, FileTexture> files;
    std::multimap<std::string, Waiting> waiting; // layers that asked for a file an earlier request is reading
    // The meshes are the registry's models', which outlive the session's queue (stop comes before the unload).
    std::multimap<const irr::video::SMaterial*, irr::scene::IMesh*> meshesByMaterial;
    std::multimap<const irr::video::SMaterial*, irr::scene::IMesh*> secondMaterialMeshes;
    unsigned nameSerial = 0; // texture names are "$cache_N", each N once per run
};
