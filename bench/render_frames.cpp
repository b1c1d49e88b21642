// Drawing the galaxy: the real frame loop on an OpenGL device in a private Xvfb (Mesa), over a spiral map of 150
// systems with 10,000 ships and one of 1,000 systems with 50,000 ships, both seen from the same place (20,000 units
// from the galaxy's centre, looking down at 60 degrees), and both again from 3,000 units (the close view, where most
// systems are out of the view and the two maps show nearly the same). Each run plays the uncapped loop for three seconds of real
// time and at least twenty frames (at most a minute); the counters are CPU milliseconds per drawn frame of the main
// thread (`main_cpu_ms`: the graphics tree's update, the camera and the drawing are its work) and of the whole process
// (`process_cpu_ms`: the simulation threads beside it), the frames drawn, the triangles drawn per frame (each body at
// the detail level its distance picks), the systems fully updated per frame and those updated from their statistics
// alone, and the far icons and plane discs the last frame drew together; also the real time per frame (the throttle
// spaces near systems' updates by real time, so a longer frame owes more of them), the main thread's processor time
// in the graphics tree's update, and the walks the render-group thread took. Each pair runs once with every system's
// graphics on the main thread and once with the systems' walks shared with the render-group thread. Also the share
// of the main thread's real time spent waiting for locks (`lock_wait_share`), the system updates left for a later
// frame because a processing thread held the system (`lock_skips_per_frame`), and the items the last frame could
// draw (scene nodes shown and not culled by the camera) with the main thread's CPU microseconds per such item.
//
// `BM_FramesWhileTexturesLoad` draws the smaller map while sixteen 1024 x 1024 pictures stream in through the deferred
// texture queue (read and shrunk on its thread, one texture made per frame pass): the longest frame pass while any is
// still loading, against the median pass of the same run, and the longest texture step alone.
#include <benchmark/benchmark.h>

#include <irrlicht/irrlicht.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ISessionEmpires.h"
#include "app/ISessionRender.h"
#include "app/ISessionScripts.h"
#include "app/IShellRender.h"
#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/data_discovery.h"
#include "app/data_files.h"
#include "app/game_settings.h"
#include "app/new_game.h"
#include "app/session_content.h"
#include "app/process_state.h"
#include "bench/bench_frames.h"
#include "bench/private_x.h"
#include "bench/designed_ships.h"
#include "design/empire_designs.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "entry/libraries.h"
#include "foundation/data_folders.h"
#include "foundation/foundation_state.h"
#include "foundation/lock_waits.h"
#include "foundation/mods.h"
#include "foundation/random.h"
#include "foundation/thread_data.h"
#include "render/nodes/billboard_batch.h"
#include "render/nodes/billboard_node.h"
#include "render/orbit_camera.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"
#include "render/resources/texture_queue.h"
#include "render/objects/render_group.h"
#include "render/objects/render_group_thread.h"
#include "render/objects/render_state.h"
#include "render/view/CSelectRing.h"
#include "render/view/plane_disc_batch.h"
#include "universe/galaxy.h"
#include "universe/galaxy_teardown.h"
#include "universe/map_descriptions.h"
#include "universe/object_makers.h"
#include "universe/object_registry.h"
#include "universe/planet_types.h"
#include "universe/system_processing.h"
#include "universe/universe_state.h"

extern char** environ;

namespace {

PrivateX xServer;

bool setUpProcess()
{
    static const bool ready = [] {
        if (!startPrivateDisplay(xServer))
            return false;
        initThreadData();
        registerThreadRandom();
        registerLibraries();
        appState.engineDevice = irr::createDevice(irr::video::EDT_OPENGL, {1024, 768}, 32);
        if (!appState.engineDevice)
            return false;
        shellRender->initDeviceGlobals(appState.engineDevice);
        configSettings.fMaxFPS = 1000;
        return true;
    }();
    return ready;
}

// As a session ends: left over, the modules would tick the next game's GUI with functions of discarded modules, and
// this thread's contexts would outlive their engines.
void dropGame()
{
    sessionScripts->clearModules();
    sessionRender->clearEffects(); // the gas sprites too: left over, the next map drew this one's as well
    if (objGalaxy* galaxy = universeState.currentGalaxy) {
        universeState.currentGalaxy = nullptr;
        galaxy->kill(true);
        releaseObject(galaxy);
    }
    universeState.galaxyTearingDown = false;
    sessionEmpires->clearData(); // script objects: before the engines go
    clearEmpires();
    clearObjectRegistry();
    resetHighestUIDSeen();
    unloadDataFiles();
    freeThreadData();
    sessionScripts->releaseScripts();
    initThreadData();
    sessionRender->unloadResources();
}

// A session's loading in line, as the program loads: the graphics resources while the loader works (before the
// planet types that name their materials), then the map.
bool makeGame(int systems, int ships)
{
    registerDiscoveryCallbacks(nullptr);
    switchMod(foundationState.activeModName);
    ContentLoading how;
    how.whileLoading = [] { sessionRender->loadResources(); };
    loadSessionContent(how);
    setGameSetting(L"SYSTEM_COUNT", float(systems));
    setGameSetting(L"SEED", 1234); // the same galaxy every run, so runs compare
    setupNewGame("Maps/spiral.as");
    clearMods(); // as the session does once its galaxy is made: the next game's discovery starts afresh
    return universeState.currentGalaxy && addDesignedShips(ships) == ships;
}

// The session's render service passed through, for a benchmark that notes something about some of its steps.
class RenderPassThrough : public ISessionRender {
public:
    explicit RenderPassThrough(ISessionRender* wrapped) : real(wrapped) {}
    void loadResources() override { real->loadResources(); }
    void updateTextures(unsigned realTimeMs) override { real->updateTextures(realTimeMs); }
    void bindCamera(irr::scene::ICameraSceneNode* camera) override { real->bindCamera(camera); }
    void updateCamera(float seconds) override { real->updateCamera(seconds); }
    void updateGraphics() override { real->updateGraphics(); }
    void applyGroupMoves() override { real->applyGroupMoves(); }
    void showEffects(float gameStep) override { real->showEffects(gameStep); }
    void clearEffects() override { real->clearEffects(); }
    void advanceDetachedParticles(float gameSeconds) override { real->advanceDetachedParticles(gameSeconds); }
    void purgeSelection() override { real->purgeSelection(); }
    void placeOverlays() override { real->placeOverlays(); }
    void clearSelection() override { real->clearSelection(); }
    void unloadResources() override { real->unloadResources(); }

    ISessionRender* const real;
};

// The main thread's processor time in the graphics tree's update (the galaxy's render group and all below it).
class GraphicsUpdateTimer : public RenderPassThrough {
public:
    using RenderPassThrough::RenderPassThrough;
    void updateGraphics() override
    {
        const double before = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        real->updateGraphics();
        seconds += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - before;
    }
    double seconds = 0;
};

// The scene nodes the last frame could draw: shown, with every parent, and not culled by the camera. Counted after
// the timed frames.
unsigned itemsInView(irr::scene::ISceneManager* scene)
{
    unsigned count = 0;
    irr::scene::ISceneNode* root = scene->getRootSceneNode();
    std::vector<irr::scene::ISceneNode*> open{root};
    while (!open.empty()) {
        irr::scene::ISceneNode* node = open.back();
        open.pop_back();
        for (irr::scene::ISceneNode* child : node->getChildren())
            if (child->isVisible())
                open.push_back(child);
        const irr::scene::ESCENE_NODE_TYPE type = node->getType();
        if (node != root && type != irr::scene::ESNT_EMPTY && type != irr::scene::ESNT_CAMERA && !scene->isCulled(node))
            ++count;
    }
    return count;
}

void BM_RenderFrames(benchmark::State& state)
{
    if (!setUpProcess()) {
        state.SkipWithError("no private X server or OpenGL device");
        return;
    }
    if (!makeGame(int(state.range(0)), int(state.range(1)))) {
        state.SkipWithError("the game could not be made");
        dropGame();
        return;
    }
    startSystemProcessing(*universeState.currentGalaxy, 4);
    configSettings.bThreadedGraphics = state.range(2) != 0;
    {
        BenchFrameLoop frames;
        sessionRender->bindCamera(frames.loop.camera);
        renderState.orbitCamera.destination = {};
        renderState.orbitCamera.distance = float(state.range(3));
        renderState.orbitCamera.freeform = false;
        renderState.orbitCamera.targetPitch = renderState.orbitCamera.currentPitch = -60.f;
        renderState.orbitCamera.targetYaw = renderState.orbitCamera.currentYaw = 0.f;
        // The camera settles on its view and every system is walked once before the count: systems out of the
        // view take their turns, sixteen a frame (this waits twice the frames that takes, and a few more), and a
        // first walk makes the nodes of all the ships it reveals, which is loading, not a frame's steady cost.
        const unsigned settleFrames = unsigned(state.range(0)) / 8 + 20;
        unsigned settled = frames.runFor(std::chrono::milliseconds(500));
        const auto settleStart = std::chrono::steady_clock::now();
        while (settled < settleFrames && std::chrono::steady_clock::now() - settleStart < std::chrono::minutes(1))
            settled += frames.runFor(std::chrono::milliseconds(250));
        double drawn = 0, mainCpu = 0, processCpu = 0, triangles = 0, systemUpdates = 0, statisticsUpdates = 0;
        double threadUpdates = 0, seconds = 0, lockWaits = 0, lockSkips = 0;
        irr::video::IVideoDriver* driver = appState.engineDevice->getVideoDriver();
        GraphicsUpdateTimer graphicsTimer(sessionRender.get());
        sessionRender.install(&graphicsTimer);
        for (auto _ : state) {
            const double main0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID), all0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            const irr::u32 triangles0 = driver->getPrimitiveCountDrawn(2); // a running total that may wrap
            const unsigned long updates0 = systemGroupFullUpdates();
            const unsigned long statistics0 = systemGroupStatisticsUpdates();
            const unsigned long thread0 = renderGroupThreadUpdates();
            const std::uint64_t waited0 = lockWaitNanoseconds();
            const unsigned long skips0 = systemGroupLockSkips();
            // At least three seconds and twenty frames (at most a minute): a handful of slow frames says little.
            const auto start = std::chrono::steady_clock::now();
            double inRun = frames.runFor(std::chrono::seconds(3));
            while (inRun < 20 && std::chrono::steady_clock::now() - start < std::chrono::minutes(1))
                inRun += frames.runFor(std::chrono::seconds(1));
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            threadUpdates += double(renderGroupThreadUpdates() - thread0);
            lockWaits += double(lockWaitNanoseconds() - waited0) / 1e9;
            lockSkips += double(systemGroupLockSkips() - skips0);
            drawn += inRun;
            mainCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - main0;
            processCpu += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - all0;
            triangles += double(driver->getPrimitiveCountDrawn(2) - triangles0);
            systemUpdates += double(systemGroupFullUpdates() - updates0);
            statisticsUpdates += double(systemGroupStatisticsUpdates() - statistics0);
        }
        state.counters["frames"] = drawn;
        state.counters["main_cpu_ms"] = drawn > 0 ? mainCpu * 1000 / drawn : 0;
        // Real time per frame: near systems and the statistics of systems in the view are spaced by real time, so
        // a longer frame owes more of them.
        state.counters["frame_ms"] = drawn > 0 ? seconds * 1000 / drawn : 0;
        // The main thread's share of that in the graphics tree's update.
        state.counters["graphics_update_ms"] = drawn > 0 ? graphicsTimer.seconds * 1000 / drawn : 0;
        state.counters["process_cpu_ms"] = drawn > 0 ? processCpu * 1000 / drawn : 0;
        state.counters["objects"] = double(registeredObjectCount());
        state.counters["triangles_per_frame"] = drawn > 0 ? triangles / drawn : 0;
        // Systems brought fully up to date per frame: near ones as their throttle runs out, the others within
        // per-frame budgets (far ones whose children are drawn, and those whose children are not).
        state.counters["system_updates_per_frame"] = drawn > 0 ? systemUpdates / drawn : 0;
        // Systems whose children wait for their walk, updated from their statistics alone, per frame.
        state.counters["system_statistics_updates_per_frame"] = drawn > 0 ? statisticsUpdates / drawn : 0;
        // Walks the render-group thread took (threaded runs); the main thread took the others.
        state.counters["thread_walks_per_frame"] = drawn > 0 ? threadUpdates / drawn : 0;
        // The main thread's real time in lock waits (its spins and sleeps for a Mutex or RWLock), as a share.
        state.counters["lock_wait_share"] = seconds > 0 ? lockWaits / seconds : 0;
        state.counters["lock_skips_per_frame"] = drawn > 0 ? lockSkips / drawn : 0;
        const unsigned items = itemsInView(appState.engineDevice->getSceneManager());
        state.counters["items_in_view"] = double(items);
        state.counters["main_cpu_us_per_item"] = drawn > 0 && items > 0 ? mainCpu * 1e6 / drawn / items : 0;
        // The far icons of the last frame, drawn together.
        state.counters["batched_icons"] = double(
            irr::scene::billboardBatch(appState.engineDevice->getSceneManager(), irr::scene::ESNRP_TRANSPARENT)->lastDrawnCount());
        // The systems' plane discs of the last frame, drawn together.
        state.counters["batched_discs"] =
            double(irr::scene::planeDiscBatch(appState.engineDevice->getSceneManager())->lastDrawnCount());
        sessionRender.install(graphicsTimer.real);
        sessionRender->bindCamera(nullptr);
    }
    configSettings.bThreadedGraphics = false;
    dropGame();
}
// The third argument: half of the systems' graphics on the render-group thread; the fourth: the camera's distance.
BENCHMARK(BM_RenderFrames)
    ->Args({150, 10000, 0, 20000})
    ->Args({1000, 50000, 0, 20000})
    ->Args({150, 10000, 1, 20000})
    ->Args({1000, 50000, 1, 20000})
    ->Args({150, 10000, 0, 3000})
    ->Args({1000, 50000, 0, 3000})
    ->Args({150, 10000, 1, 3000})
    ->Args({1000, 50000, 1, 3000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Draws a scene of its own ten frames to settle, then for each iteration at least 50 frames and two seconds: the
// frames drawn, with the main thread's CPU seconds over them added to `mainCpu`.
double drawSceneFrames(irr::scene::ISceneManager* scene, benchmark::State& state, double& mainCpu)
{
    irr::video::IVideoDriver* driver = appState.engineDevice->getVideoDriver();
    auto frame = [&] {
        appState.engineDevice->run();
        driver->beginScene(true, true, irr::video::SColor(0xFF000000));
        scene->drawAll();
        driver->endScene();
    };
    for (int i = 0; i < 10; ++i)
        frame();
    double drawn = 0;
    for (auto _ : state) {
        const double main0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const auto start = std::chrono::steady_clock::now();
        while (drawn < 50 || std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
            frame();
            ++drawn;
        }
        mainCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - main0;
    }
    return drawn;
}

// The plane discs alone: 1,024 systems' discs (a 32 x 32 grid, each with its own arcs and colour, all in view) in a
// scene of their own on the same device, drawn one by one (argument 0) or together (1). Counters: main-thread CPU
// milliseconds per frame, frames, and the discs and draw calls of the batch's last frame.
void BM_PlaneDiscs(benchmark::State& state)
{
    if (!setUpProcess()) {
        state.SkipWithError("no private X server or OpenGL device");
        return;
    }
    if (!makeGame(150, 0)) { // the session's resources, and systems whose render state the discs carry
        state.SkipWithError("the game could not be made");
        dropGame();
        return;
    }
    const irr::video::SMaterial* material = findMaterial(L"planeDisc");
    if (!material || renderState.resources.planeDiscType <= int(irr::video::EMT_ONETEXTURE_BLEND) ||
        !configSettings.shadersEnabled) {
        state.SkipWithError("no plane shader on this device");
        dropGame();
        return;
    }
    irr::scene::ISceneManager* scene = appState.engineDevice->getSceneManager()->createNewSceneManager(false);
    scene->addCameraSceneNode(nullptr, {0, 30000, -30000}, {0, 0, 0})->setFarValue(200000.f);
    const auto& systems = universeState.currentGalaxy->getChildren();
    constexpr int side = 32;
    constexpr float spacing = 1200.f, pi = 3.14159265f;
    for (int i = 0; i < side * side; ++i) {
        auto* disc = new irr::scene::CSelectRing(scene->getRootSceneNode(), 400.f, 0xFFFFFFFF);
        disc->setPosition({(i % side - side / 2) * spacing, 0, (i / side - side / 2) * spacing});
        disc->getMaterial(0) = *material;
        disc->getMaterial(0).MaterialType = irr::video::E_MATERIAL_TYPE(renderState.resources.planeDiscType);
        disc->setBatchable(state.range(0) != 0);
        attachRenderState(disc, systems[size_t(i) % systems.size()]);
        if (auto* rings = dynamic_cast<SystemRenderStateAccess*>(renderStateOf(disc))) {
            rings->systemVisible = 1;
            rings->systemDistance = float(i % 7) / 7.f;
            rings->planeColour = 0xFF000000u | unsigned(i * 2654435761u >> 8);
            const float split = 0.5f + float(i % 11) / 2.f;
            rings->rings[0] = {float(1 + i % 24), 0, split, nullptr, 0xFFC83232};
            rings->rings[1] = {float(1 + i % 5), split, 2 * pi, nullptr, 0xFF32C850};
        }
        disc->drop();
    }
    double mainCpu = 0;
    const double drawn = drawSceneFrames(scene, state, mainCpu);
    irr::scene::CPlaneDiscBatch* batch = irr::scene::planeDiscBatch(scene);
    state.counters["frames"] = drawn;
    state.counters["main_cpu_ms"] = drawn > 0 ? mainCpu * 1000 / drawn : 0;
    state.counters["batched_discs"] = double(batch->lastDrawnCount());
    state.counters["batch_calls"] = double(batch->lastCallCount());
    scene->drop();
    dropGame();
}
BENCHMARK(BM_PlaneDiscs)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Far icons alone: 3,200 or 6,400 billboards (an 80-wide grid of them, all in view, in four shared materials, half
// of them turned) in a scene of their own on the same device, from above at 60 degrees as the galaxy is seen.
// Counters: main-thread CPU milliseconds per frame (registration, sorting, filling and the driver's share of the
// drawing), frames, and the icons and draw calls of the batch's last frame.
void BM_FarIcons(benchmark::State& state)
{
    if (!setUpProcess()) {
        state.SkipWithError("no private X server or OpenGL device");
        return;
    }
    irr::video::IVideoDriver* driver = appState.engineDevice->getVideoDriver();
    irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, {32, 32});
    for (unsigned y = 0; y < 32; ++y)
        for (unsigned x = 0; x < 32; ++x)
            image->setPixel(x, y, irr::video::SColor((x + y) * 4, 255, x * 8, y * 8));
    irr::video::ITexture* texture = driver->addTexture("bench_far_icon", image);
    image->drop();
    std::array<irr::video::SMaterial, 4> shared;
    for (size_t i = 0; i < shared.size(); ++i) {
        shared[i].MaterialType =
            i % 2 ? irr::video::EMT_TRANSPARENT_ADD_COLOR : irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL;
        shared[i].setTexture(0, texture);
        shared[i].Lighting = false;
        shared[i].ZWriteEnable = false;
        shared[i].TextureLayer[0].TextureWrapU = irr::video::ETC_CLAMP + int(i / 2); // four different materials
    }
    irr::scene::ISceneManager* scene = appState.engineDevice->getSceneManager()->createNewSceneManager(false);
    scene->addCameraSceneNode(nullptr, {0, 17320, -10000}, {0, 0, 0})->setFarValue(200000.f);
    const int count = int(state.range(0));
    constexpr int side = 80;
    constexpr float spacing = 150.f;
    for (int i = 0; i < count; ++i) {
        const float x = (i % side - side / 2) * spacing, z = (i / side - count / side / 2) * spacing;
        irr::scene::CBillboardNode* icon = irr::scene::addBillboardNode(scene, nullptr, {60, 60}, {x, 0, z});
        const irr::video::SMaterial& material = shared[size_t(i * 7) % shared.size()];
        icon->getMaterial(0) = material;
        icon->setBatchMaterial(&material);
        icon->setColor(irr::video::SColor(0xFF000000u | unsigned(i * 2654435761u >> 8)));
        if (i % 2)
            icon->setRotationAngle(float(i % 31) * 0.2f);
    }
    double mainCpu = 0;
    const double drawn = drawSceneFrames(scene, state, mainCpu);
    irr::scene::CBillboardBatch* batch = irr::scene::billboardBatch(scene, irr::scene::ESNRP_TRANSPARENT);
    state.counters["frames"] = drawn;
    state.counters["main_cpu_ms"] = drawn > 0 ? mainCpu * 1000 / drawn : 0;
    state.counters["batched_icons"] = double(batch->lastDrawnCount());
    state.counters["batch_calls"] = double(batch->lastCallCount());
    scene->drop();
    driver->removeTexture(texture);
}
BENCHMARK(BM_FarIcons)->Arg(3200)->Arg(6400)->Iterations(1)->Unit(benchmark::kMillisecond);

// The session's render service with the length of every frame pass noted (a pass begins where it asks for its
// deferred texture), and whether the queue still had work then.
class PassTimer : public RenderPassThrough {
public:
    using RenderPassThrough::RenderPassThrough;
    void updateTextures(unsigned realTimeMs) override
    {
        const auto now = std::chrono::steady_clock::now();
        if (started)
            passes.push_back({std::chrono::duration<double, std::milli>(now - last).count(), loading});
        started = true;
        last = now;
        loading = !renderState.textureQueue.idle();
        real->updateTextures(realTimeMs);
        const double step = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - now).count();
        longestStep = std::max(longestStep, step);
    }

    struct Pass {
        double ms;
        bool loading;
    };
    std::vector<Pass> passes;
    double longestStep = 0; // the longest texture step alone: a texture made and handed to its layers

private:
    std::chrono::steady_clock::time_point last;
    bool started = false;
    bool loading = false;
};

// Sixteen large pictures of smooth noise (PNG, so that the loader has real decoding to do), written once.
std::vector<std::string> writeLargePictures()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qv_bench_textures";
    std::filesystem::create_directories(folder);
    irr::video::IVideoDriver* driver = appState.engineDevice->getVideoDriver();
    std::vector<std::string> paths;
    for (int i = 0; i < 16; ++i) {
        const std::string path = (folder / ("large_" + std::to_string(i) + ".png")).string();
        paths.push_back(path);
        if (std::filesystem::exists(path))
            continue;
        irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, {1024, 1024});
        for (unsigned y = 0; y < 1024; ++y)
            for (unsigned x = 0; x < 1024; ++x) {
                const unsigned v = ((x * (i + 3)) ^ (y * 7)) & 0xFF;
                image->setPixel(x, y, irr::video::SColor(255, v, (v + y) & 0xFF, (x + i * 16) & 0xFF));
            }
        driver->writeImageToFile(image, path.c_str());
        image->drop();
    }
    return paths;
}

void BM_FramesWhileTexturesLoad(benchmark::State& state)
{
    if (!setUpProcess()) {
        state.SkipWithError("no private X server or OpenGL device");
        return;
    }
    const std::vector<std::string> pictures = writeLargePictures();
    if (!makeGame(150, 2000)) {
        state.SkipWithError("the game could not be made");
        dropGame();
        return;
    }
    startSystemProcessing(*universeState.currentGalaxy, 4);
    std::vector<std::unique_ptr<irr::video::SMaterial>> materials;
    PassTimer timer(sessionRender.get());
    {
        BenchFrameLoop frames;
        sessionRender->bindCamera(frames.loop.camera);
        renderState.orbitCamera.destination = {};
        renderState.orbitCamera.distance = 20000.f;
        renderState.orbitCamera.freeform = false;
        renderState.orbitCamera.targetPitch = renderState.orbitCamera.currentPitch = -60.f;
        frames.runFor(std::chrono::milliseconds(500));
        ISessionRender* real = sessionRender.get();
        sessionRender.install(&timer);
        for (auto _ : state) {
            // As the material loader asks: every priority, half the pictures over the budget of "Medium" quality.
            for (size_t i = 0; i < pictures.size(); ++i) {
                materials.push_back(std::make_unique<irr::video::SMaterial>());
                renderState.textureQueue.requestTexture(int(i % 4), pictures[i], materials.back().get(), 0,
                                            i % 2 ? 1048576u : 262144u);
            }
            frames.runFor(std::chrono::seconds(3));
        }
        sessionRender.install(real);
        sessionRender->bindCamera(nullptr);
    }
    std::vector<double> all, loading;
    for (const PassTimer::Pass& pass : timer.passes) {
        all.push_back(pass.ms);
        if (pass.loading)
            loading.push_back(pass.ms);
    }
    std::sort(all.begin(), all.end());
    state.counters["passes"] = double(all.size());
    state.counters["loading_passes"] = double(loading.size());
    state.counters["median_pass_ms"] = all.empty() ? 0 : all[all.size() / 2];
    state.counters["longest_loading_pass_ms"] = loading.empty() ? 0 : *std::max_element(loading.begin(), loading.end());
    state.counters["longest_texture_step_ms"] = timer.longestStep;
    state.counters["textures_left"] = double(renderState.textureQueue.pendingMaterialCount());
    dropGame(); // the queue ends with the session, before its materials go
}
BENCHMARK(BM_FramesWhileTexturesLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
