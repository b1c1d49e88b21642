// Weapon fire between two fleets of 500 ships in one system, drawn with OpenGL on a private Xvfb (Mesa; on the null
// driver when no X server can start, counter `drawn` 0), each ship a small cube: every frame `shots` ships fire one
// shot at a ship of the other side (a bolt, the mass driver's kind, or a beam), queued from four simulation threads
// (1000: every ship every frame, the worst case; 16: each ship about once a second at 60 frames a second);
// the main thread then sends the queue as message 129 (hosting), makes the shots into scene nodes, runs the effect
// animations and the effect list, and draws the frame with the ships, bolts, beams and hit sparks' parents. The
// timer advances 16 ms a frame, so bolts and beams live their full flight and fade. Counters: main-thread CPU
// milliseconds per frame, calls queued and made per second of that CPU time, and message-129 bytes per frame.
#include <benchmark/benchmark.h>

#include <irrlicht/irrlicht.h>
#include <time.h>

#include <thread>
#include <vector>

#include "design/effects/effector_def.h"
#include "design/effects/effector_registry.h"
#include "bench/private_x.h"
#include "foundation/bit_stream.h"
#include "foundation/thread_data.h"
#include "render/render_state.h"
#include "render/effects/effect_calls.h"
#include "render/effects/effect_message.h"
#include "render/effects/effect_parent_nodes.h"
#include "render/effects/gfx_effect_list.h"
#include "render/objects/graphics_object.h"
#include "render/objects/object_factory.h"
#include "universe/galaxy.h"
#include "universe/network_link.h"

using namespace irr;

namespace {

constexpr int shipsPerSide = 500;
constexpr int firingThreads = 4;

class Ship : public generic_object {
public:
    Ship() : generic_object(nullptr, nullptr, nullptr, 0) {}
};

// A host with clients: counts what message 129 would carry.
class HostingNetwork final : public NetworkLink {
public:
    bool isServer() const override { return true; }
    void send(BitStream& message, MessageReliability, unsigned char) override { bytes += message.GetNumberOfBytesUsed(); }
    size_t bytes = 0;
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

PrivateX xServer;

struct Battle {
    IrrlichtDevice* device = nullptr;
    bool drawn = false;
    std::vector<generic_object*> sides[2];
    effector_def* gun = nullptr;
    HostingNetwork network;

    Battle()
    {
        SIrrlichtCreationParameters parameters;
        parameters.WindowSize = {1024, 768};
        parameters.LoggingLevel = ELL_NONE;
        if (startPrivateDisplay(xServer)) {
            parameters.DriverType = video::EDT_OPENGL;
            device = createDeviceEx(parameters);
        }
        drawn = device != nullptr;
        if (!device) {
            parameters.DriverType = video::EDT_NULL;
            device = createDeviceEx(parameters);
        }
        initDeviceGlobals(device);
        initThreadData();
        installUniverseGraphicsLink();
        networkLink.install(&network);
        scene::ISceneManager* scene = device->getSceneManager();
        createEffectNodes(scene);
        createParticleNodes(scene);
        scene->setActiveCamera(scene->addCameraSceneNode(nullptr, {0, 300, -600}, {0, 0, 0}));
        device->getTimer()->stop();
        gun = registerEffector(L"MassDriver");
        gun->gfx->color = 0xFFFFC060;
        gun->gfx->size = 0.6f;
        auto* galaxy = new objGalaxy();
        auto* system = new solarSystem();
        system->radius = 2000.f;
        system->setParent(galaxy);
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < shipsPerSide; ++i) {
                auto* ship = new Ship();
                ship->radius = 3.f;
                ship->position = {float(i % 25) * 12.f - 150.f, float(i / 25) * 8.f, side ? 60.f : -60.f};
                ship->setParent(system);
                scene::IMeshSceneNode* hull = scene->addCubeSceneNode(4.f);
                hull->setMaterialFlag(video::EMF_LIGHTING, false);
                auto* g = new graphicsObject(ship, hull);
                g->radius = 3.f;
                g->getNode()->setPosition(ship->position);
                g->getNode()->updateAbsolutePosition();
                ship->setGraphics(g);
                sides[side].push_back(ship);
            }
    }

    // Each thread fires for its share of the ships, as the system-processing threads do.
    void fire(bool beams, unsigned frame, int shots)
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < firingThreads; ++t)
            threads.emplace_back([this, t, beams, frame, shots] {
                for (int n = t; n < shots; n += firingThreads) {
                    const int i = int((unsigned(n) + frame * unsigned(shots)) % (2 * shipsPerSide));
                    generic_object* source = sides[i % 2][i / 2];
                    generic_object* target = sides[1 - i % 2][(i / 2 + frame) % shipsPerSide];
                    if (beams)
                        queueEffectGraphics(new EffGfxBeam(*gun->gfx, source, target, 0.5f));
                    else
                        queueEffectGraphics(new EffGfxBullet(*gun->gfx, source, target, 180.f, 0.67f));
                }
            });
        for (std::thread& thread : threads)
            thread.join();
    }

    // Frame step 9 and the drawing's walk of the scene.
    void frame(u32 now)
    {
        device->getTimer()->setTime(now);
        sendEffectGraphics();
        flushEffectGraphics();
        animateEffectParents(now);
        updateGfxEffects(0.016f);
        video::IVideoDriver* driver = device->getVideoDriver();
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
        device->getSceneManager()->drawAll();
        driver->endScene();
    }
};

Battle& battle()
{
    static Battle b;
    return b;
}

void BM_FireAndDraw(benchmark::State& state)
{
    Battle& b = battle();
    const bool beams = state.range(0) != 0;
    const int shots = int(state.range(1));
    unsigned frame = 0;
    u32 now = 100000;
    double cpu = 0;
    size_t bytesBefore = b.network.bytes;
    for (auto _ : state) {
        b.fire(beams, frame++, shots);
        const double start = threadCpuMs();
        b.frame(now += 16);
        cpu += threadCpuMs() - start;
    }
    const double frames = double(frame);
    state.counters["drawn"] = b.drawn ? 1 : 0;
    state.counters["main_cpu_ms"] = cpu / frames;
    state.counters["calls_per_cpu_s"] = double(shots) * frames / (cpu / 1000.0);
    state.counters["msg129_bytes_per_frame"] = double(b.network.bytes - bytesBefore) / frames;
    state.counters["msg129_bytes_per_s_at_60fps"] = 60.0 * double(b.network.bytes - bytesBefore) / frames;
}
BENCHMARK(BM_FireAndDraw)
    ->ArgsProduct({{0, 1}, {16, 1000}})
    ->ArgNames({"beams", "shots"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

} // namespace

BENCHMARK_MAIN();
