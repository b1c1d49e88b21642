// The deferred-texture queue on the null driver: one read per file, priorities, the shrink to the budget, the
// layers of a file that does not load, and a session's leftovers. Images are made in memory by a stand-in reader.
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <set>

#include "render/nodes/internal/mesh_node.h"
#include "render/render_state.h"
#include "render/resources/texture_queue.h"
#include "tests/render/render_fixture.h"
#include "tests/support/wait_until.h"

using namespace irr;

namespace {

class TextureQueueTest : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        loadGraphicsResources();
    }
    void TearDown() override
    {
        openGate();
        queue.stop();
        for (video::SMaterial* m : materials)
            delete m;
        RenderTest::TearDown();
    }

    // The loader's stand-in: an image of `size` for every path but those in `unreadable`; it waits at the gate
    // while the gate is closed. Loader thread.
    video::IImage* read(const std::string& path)
    {
        std::unique_lock<std::mutex> hold(lock);
        ++entered;
        gateOpened.wait(hold, [this] { return gateOpen; });
        reads.push_back(std::filesystem::path(path).filename().string());
        if (unreadable.count(std::filesystem::path(path).filename().string()))
            return nullptr;
        return device->getVideoDriver()->createImage(video::ECF_A8R8G8B8, size);
    }
    // The driver's texture, noting its name and the image's size; null for the names in `unmakeable`.
    video::ITexture* make(const char* name, video::IImage* image)
    {
        names.push_back(name);
        made.push_back(image->getDimension());
        if (unmakeableNext > 0) {
            --unmakeableNext;
            return nullptr;
        }
        return device->getVideoDriver()->addTexture(name, image);
    }
    void start()
    {
        queue.start([this](const std::string& path) { return read(path); },
                    [this](const char* name, video::IImage* image) { return make(name, image); });
    }
    void openGate()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            gateOpen = true;
        }
        gateOpened.notify_all();
    }
    std::vector<std::string> readsSoFar()
    {
        std::lock_guard<std::mutex> hold(lock);
        return reads;
    }
    video::SMaterial* material()
    {
        auto* m = new video::SMaterial();
        for (u32 layer = 0; layer < video::MATERIAL_MAX_TEXTURES; ++layer)
            m->setTexture(layer, renderState.resources.errorTexture);
        materials.push_back(m);
        return m;
    }
    // Frame passes until every request is served and made.
    [[nodiscard]] bool settle()
    {
        return qvtest::waitUntil([this] {
            queue.updateTextureQueue(false);
            return queue.idle();
        });
    }

    TextureQueue queue;
    std::vector<video::SMaterial*> materials;
    std::mutex lock;
    std::condition_variable gateOpened;
    bool gateOpen = true;
    int entered = 0; // reads begun, the gate included
    std::vector<std::string> reads;
    std::set<std::string> unreadable;
    int unmakeableNext = 0; // main thread only
    std::vector<std::string> names;
    std::vector<core::dimension2du> made;
    core::dimension2du size{16, 16};
};

// Two layers asking for one file (spelt in two cases) read it once and get the same texture in the same step; a
// later request of a made file gets it at once without waiting; a mesh using a completed material gets it again
// with its own texture matrix.
TEST_F(TextureQueueTest, OneReadPerFileAndAMadeTextureComesAtOnce)
{
    start();
    video::SMaterial* a = material();
    video::SMaterial* b = material();
    video::SMaterial* c = material();
    scene::SMesh* mesh = new scene::SMesh();
    scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
    mesh->addMeshBuffer(buffer);
    buffer->drop();
    core::matrix4 scroll;
    scroll.setTextureTranslate(0.5f, 0);
    buffer->getMaterial().setTextureMatrix(0, scroll);
    queue.addMesh(a, mesh, false);
    // Nodes made before the texture arrives draw with copies of the material; a tinted copy is another material.
    scene::ISceneManager* scene = device->getSceneManager();
    scene::CMeshNode* plain = scene::addMeshNode(scene, mesh, nullptr);
    scene::CMeshNode* tinted = scene::addMeshNode(scene, mesh, plain);
    plain->getMaterial(0) = *a;
    tinted->getMaterial(0) = *a;
    tinted->getMaterial(0).DiffuseColor = video::SColor(0xFFFF8000);

    queue.requestTexture(2, "Materials/Planet.png", a, 0, 1 << 20);
    queue.requestTexture(2, "Materials/planet.PNG", b, 1, 1 << 20);
    queue.requestTexture(2, "Materials/other.png", c, 0, 1 << 20);
    ASSERT_TRUE(settle());
    EXPECT_EQ(readsSoFar(), (std::vector<std::string>{"Planet.png", "other.png"}));
    EXPECT_NE(a->getTexture(0), renderState.resources.errorTexture);
    EXPECT_EQ(b->getTexture(1), a->getTexture(0));
    EXPECT_EQ(renderState.textureGeneration, 3) << "each material completed once";
    EXPECT_EQ(buffer->getMaterial().getTexture(0), a->getTexture(0)) << "the model's buffer copies the material";
    EXPECT_EQ(buffer->getMaterial().getTextureMatrix(0), scroll) << "and keeps its own texture matrix";
    EXPECT_EQ(plain->getMaterial(0).getTexture(0), a->getTexture(0)) << "a node's copy gets it too";
    EXPECT_EQ(tinted->getMaterial(0).getTexture(0), renderState.resources.errorTexture);
    plain->remove();

    video::SMaterial* d = material();
    queue.requestTexture(0, "Materials/other.png", d, 2, 1 << 20);
    EXPECT_EQ(d->getTexture(2), c->getTexture(0)) << "made already: at once";
    EXPECT_EQ(queue.pendingMaterialCount(), 0);
    EXPECT_EQ(renderState.textureGeneration, 3) << "a material that waited for nothing does not count";
    EXPECT_EQ(queue.queuedTextureCount(), 2);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "unique texture names";
    mesh->drop();
}

// Requests are read "Required" first, "Low" last; a pass with images in both loaded lists makes the urgent one.
TEST_F(TextureQueueTest, PrioritiesOrderReadsAndUrgentImagesGoFirst)
{
    gateOpen = false;
    start();
    video::SMaterial* m[5];
    for (video::SMaterial*& each : m)
        each = material();
    queue.requestTexture(3, "first.png", m[0], 0, 1 << 20);
    ASSERT_TRUE(qvtest::waitUntil([this] {
        std::lock_guard<std::mutex> hold(lock);
        return entered == 1;
    })) << "the loader takes the only request";
    queue.requestTexture(3, "low.png", m[1], 0, 1 << 20);
    queue.requestTexture(2, "medium.png", m[2], 0, 1 << 20);
    queue.requestTexture(1, "high.png", m[3], 0, 1 << 20);
    queue.requestTexture(0, "required.png", m[4], 0, 1 << 20);
    openGate();
    ASSERT_TRUE(qvtest::waitUntil([this] { return queue.loadedCount() == 5; }));
    const std::vector<std::string> order = readsSoFar();
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order, (std::vector<std::string>{"first.png", "required.png", "high.png", "medium.png", "low.png"}));
    queue.updateTextureQueue(false);
    EXPECT_NE(m[4]->getTexture(0), renderState.resources.errorTexture) << "the urgent image first";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m[i]->getTexture(0), renderState.resources.errorTexture) << "one texture a pass: " << i;
    queue.updateTextureQueue(false);
    EXPECT_NE(m[0]->getTexture(0), renderState.resources.errorTexture) << "then the others in the order they loaded";
}

TEST(TextureShrink, PowersOfTwoUntilTheImageFits)
{
    const struct {
        unsigned budget;
        unsigned divisor;
    } cases[] = {{4194304, 1}, {1048576, 2}, {262144, 4}, {262143, 8}, {1, 2048}};
    for (const auto& c : cases)
        EXPECT_EQ(textureShrinkDivisor(2048ull * 2048ull, c.budget), c.divisor) << c.budget;
}

// A 2048 x 2048 picture under three budgets, shrunk on the loader thread before it reaches the main thread.
TEST_F(TextureQueueTest, LargeImagesShrinkToTheirBudget)
{
    size = core::dimension2du(2048, 2048);
    start();
    queue.requestTexture(1, "a.png", material(), 0, 1048576);
    queue.requestTexture(1, "b.png", material(), 0, 262144);
    queue.requestTexture(1, "c.png", material(), 0, 262143);
    ASSERT_TRUE(settle());
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0], core::dimension2du(1024, 1024));
    EXPECT_EQ(made[1], core::dimension2du(512, 512));
    EXPECT_EQ(made[2], core::dimension2du(256, 256));
}

// A file the driver cannot make into a texture, or cannot read at all, still ends the waits of its layers: they
// keep the error texture, their materials complete, and a later request waits for nothing.
TEST_F(TextureQueueTest, AFileThatDoesNotLoadStillCompletesItsMaterials)
{
    unreadable.insert("missing.png");
    unmakeableNext = 1;
    gateOpen = false;
    start();
    video::SMaterial* m = material();
    video::SMaterial* n = material();
    queue.requestTexture(1, "bad.png", m, 0, 1 << 20);
    queue.requestTexture(1, "good.png", m, 1, 1 << 20);
    queue.requestTexture(1, "bad.png", n, 2, 1 << 20);
    queue.requestTexture(1, "missing.png", n, 3, 1 << 20);
    openGate();
    ASSERT_TRUE(settle()) << "pending materials: " << queue.pendingMaterialCount();
    EXPECT_EQ(m->getTexture(0), renderState.resources.errorTexture);
    EXPECT_NE(m->getTexture(1), renderState.resources.errorTexture);
    EXPECT_EQ(n->getTexture(2), renderState.resources.errorTexture);
    EXPECT_EQ(n->getTexture(3), renderState.resources.errorTexture);
    EXPECT_EQ(renderState.textureGeneration, 2);
    video::SMaterial* later = material();
    queue.requestTexture(1, "bad.png", later, 0, 1 << 20);
    EXPECT_EQ(queue.pendingMaterialCount(), 0);
    EXPECT_EQ(readsSoFar().size(), 3u) << "each file read once";
}

// What a session leaves is never applied to the next one's materials, and the count of its files is answered.
TEST_F(TextureQueueTest, AnEndedSessionsLeftoversAreDiscarded)
{
    gateOpen = false;
    start();
    video::SMaterial* old[4];
    for (int i = 0; i < 4; ++i) {
        old[i] = material();
        queue.requestTexture(3, "old" + std::to_string(i) + ".png", old[i], 0, 1 << 20);
    }
    openGate(); // the loader may be reading one of them while the session ends
    EXPECT_EQ(queue.stop(), 4);
    EXPECT_EQ(queue.loadedCount(), 0);
    start();
    video::SMaterial* fresh = material();
    queue.requestTexture(3, "fresh.png", fresh, 0, 1 << 20);
    ASSERT_TRUE(settle());
    for (video::SMaterial* m : old)
        EXPECT_EQ(m->getTexture(0), renderState.resources.errorTexture);
    EXPECT_NE(fresh->getTexture(0), renderState.resources.errorTexture);
    EXPECT_EQ(renderState.textureGeneration, 1);
}

// Many materials asking for overlapping files at every priority while frame passes run; every material completes
// once. Run under the thread sanitizer (build-tsan) to check the two threads' hand-overs.
TEST_F(TextureQueueTest, SoakOfOverlappingRequestsWhileFramesPass)
{
    start();
    std::mt19937 random(51);
    constexpr int materialCount = 200;
    for (int i = 0; i < materialCount; ++i) {
        video::SMaterial* m = material();
        for (unsigned layer = 0; layer < 4; ++layer) {
            const std::string file = "f" + std::to_string(random() % 60) + ".png";
            queue.requestTexture(int(random() % 4), file, m, layer, 64);
        }
        queue.updateTextureQueue(random() % 8 == 0);
    }
    ASSERT_TRUE(settle());
    EXPECT_EQ(renderState.textureGeneration, materialCount);
    for (video::SMaterial* m : materials)
        for (u32 layer = 0; layer < 4; ++layer)
            EXPECT_NE(m->getTexture(layer), renderState.resources.errorTexture);
    EXPECT_LE(readsSoFar().size(), 60u);
}

} // namespace
