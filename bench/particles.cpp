// Particles in a battle: two lines of 500 ships on an OpenGL device in a private Xvfb (Mesa), each frame the
// argument's count of ships (20 or 80 of the 1,000) losing a subsystem (our "subsys_explosion" system from Particles/explosions.spr) and every ship's burning
// systems advanced and drawn. Counters: CPU milliseconds of this thread per frame (`cpu_ms`: stepping, batching and
// the driver's work), the live particles at the end of the run and at most (`live`, `live_most`), and the share of
// frames in which a cap held particles back (`at_cap`).
#include <benchmark/benchmark.h>

#include <irrlicht/irrlicht.h>
#include <time.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/private_x.h"
#include "foundation/random.h"
#include "foundation/thread_data.h"
#include "render/particles/IParticleStage.h"
#include "render/particles/IParticleSystemGenerator.h"

using namespace irr;

namespace {

PrivateX xServer;
IrrlichtDevice* device = nullptr;

bool setUp()
{
    static const bool ready = [] {
        if (!startPrivateDisplay(xServer))
            return false;
        initThreadData();
        registerThreadRandom();
        device = createDevice(video::EDT_OPENGL, {1024, 768}, 32);
        return device != nullptr;
    }();
    return ready;
}

struct Ship {
    ps::CCustomParticleStage* stage = nullptr; // one reference
    std::vector<ps::IParticleSystem*> burning;
};

// Two lines 400 units apart, each ship 10 units from the next, all moving forward.
std::vector<Ship> lineUp(unsigned perSide)
{
    std::vector<Ship> ships(2 * perSide);
    for (unsigned i = 0; i < ships.size(); ++i) {
        auto* stage = new ps::CCustomParticleStage;
        const float side = i < perSide ? -200.f : 200.f;
        stage->position.set(side, 0, float(i % perSide) * 10.f - 2500.f);
        stage->velocity.set(side < 0 ? 5.f : -5.f, 0, 0);
        stage->scale.set(4, 4, 4);
        ships[i].stage = stage;
    }
    return ships;
}

void BM_BattleOfAThousandShips(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("no Xvfb or OpenGL device");
        return;
    }
    mtSeed(threadRandom(), 1000);
    scene::ISceneManager* scene = device->getSceneManager();
    video::IVideoDriver* driver = device->getVideoDriver();
    scene::ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, {0, 1500, -1500}, {0, 0, 0});
    camera->setFarValue(20000);
    ps::CreationParameters parameters;
    parameters.sceneManager = scene;
    ps::IParticleSystemGenerator* generator = ps::createParticleSystemGenerator(parameters);
    io::IReadFile* file = scene->getFileSystem()->createAndOpenFile("Particles/explosions.spr");
    if (!file || !generator->loadDefinitions(file, 0) || !generator->isDefined(L"subsys_explosion")) {
        state.SkipWithError("Particles/explosions.spr not found beside the benchmark");
        if (file)
            file->drop();
        generator->drop();
        return;
    }
    file->drop();
    std::vector<Ship> ships = lineUp(500);
    const float step = 1.f / 30.f;
    unsigned frames = 0, cappedFrames = 0, most = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const unsigned long long heldBefore = generator->statistics().heldBack;
        for (int64_t hit = 0; hit < state.range(0); ++hit) {
            Ship& ship = ships[mtRandomMax(unsigned(ships.size() - 1))];
            if (ps::IParticleSystem* s = generator->create(L"subsys_explosion", 1.f, ship.stage, nullptr, 0))
                ship.burning.push_back(s);
        }
        for (Ship& ship : ships) {
            ship.stage->position += ship.stage->velocity * step;
            for (size_t i = 0; i < ship.burning.size();)
                if (ship.burning[i]->advance(step, true))
                    ship.burning.erase(ship.burning.begin() + ptrdiff_t(i));
                else
                    ++i;
        }
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
        scene->drawAll();
        driver->endScene();
        cpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
        ++frames;
        const ps::ParticleStatistics s = generator->statistics();
        most = std::max(most, s.liveParticles);
        cappedFrames += s.heldBack > heldBefore ? 1 : 0;
    }
    state.counters["cpu_ms"] = frames ? cpu * 1000.0 / frames : 0;
    state.counters["live"] = generator->statistics().liveParticles;
    state.counters["live_most"] = most;
    state.counters["at_cap"] = frames ? double(cappedFrames) / frames : 0;
    generator->endOfGame();
    generator->drop();
    for (Ship& ship : ships)
        ship.stage->drop();
    camera->remove();
}
BENCHMARK(BM_BattleOfAThousandShips)->Arg(20)->Arg(80)->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
