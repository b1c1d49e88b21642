// The particle library on the null driver: its definition files against a golden table, and the life of a system
// (duration, stop, far steps, the dying list, the caps, one batch per emitter).
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "foundation/key_value_lines.h"
#include "foundation/random.h"
#include "foundation/text_convert.h"
#include "render/particles/IParticleStage.h"
#include "render/particles/IParticleSystemGenerator.h"
#include "render/particles/internal/particle_definitions.h"
#include "render/particles/particle_session.h"
#include "render/particles/internal/resource_fetcher.h"
#include "render/render_state.h"
#include "render/resources/internal/descriptor_loaders.h"
#include "tests/render/render_fixture.h"
#include "tests/support/log_capture.h"

using namespace irr;

namespace {

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// An emitter in the terms of the old format (rate, cone, birth and death size and colour): old files read as
// they always did.
std::string emitterLine(const ps::ParticleSystemDescriptor& e)
{
    const float rate = e.streaming && e.spawn.lower > 0 ? 1 / e.spawn.lower : 0;
    std::string materials;
    for (const auto& m : e.materials)
        materials += (materials.empty() ? "" : "+") + toNarrow(m.name);
    char line[400];
    std::snprintf(line, sizeof line,
                  "  %s rate=%g burst=%u life=%g-%g speed=%g-%g cone=%g size=%g-%g colour=%08X-%08X drag=%g "
                  "gravity=%g,%g,%g",
                  materials.c_str(), double(rate), e.burst, double(e.life.lower), double(e.life.upper),
                  double(e.speed.lower), double(e.speed.upper), double(e.spread), double(ps::sizeAt(e, 0, 0)),
                  double(ps::sizeAt(e, 1, 0)), ps::colourAt(e, 0, 0).color, ps::colourAt(e, 1, 0).color,
                  double(e.drag), double(e.gravity.X), double(e.gravity.Y), double(e.gravity.Z));
    return line;
}

// The table and the log, one line each, "log" lines after the table's.
std::vector<std::string> readGolden(const ps::DefinitionTable& table, const std::vector<std::string>& log)
{
    std::vector<std::string> out;
    for (const auto& [name, def] : table) {
        out.push_back(toNarrow(name) + " max=" + std::to_string(def.maxParticles));
        out.push_back(emitterLine(def));
        for (const ps::ParticleSystemDescriptor& e : def.emitters)
            out.push_back(emitterLine(e));
    }
    for (std::string line : log) {
        while (!line.empty() && line.back() == '\n')
            line.pop_back();
        out.push_back("log " + line);
    }
    return out;
}

bool knowsSpark(const std::wstring& name, video::SMaterial&, void*) { return name == L"spark"; }

TEST(ParticleDefinitions, EveryErrorAndTheSystemsReadWhole)
{
    const std::string folder = QV_RENDER_GOLDEN_DIR;
    KeyValueFile lines;
    lines.readText("particles.spr", toWide(readText(folder + "/particles.spr")));
    ps::DefinitionTable table;
    qvtest::LogCapture log;
    ps::readParticleDefinitions(lines, table, knowsSpark, nullptr);
    const std::vector<std::string> got = readGolden(table, log.lines());
    std::istringstream expected(readText(folder + "/particles.expected"));
    std::vector<std::string> wanted;
    for (std::string line; std::getline(expected, line);)
        if (!line.empty() && line.rfind("//", 0) != 0)
            wanted.push_back(line);
    for (size_t i = 0; i < std::max(wanted.size(), got.size()); ++i)
        EXPECT_EQ(i < got.size() ? got[i] : "(none)", i < wanted.size() ? wanted[i] : "(none)") << "line " << i + 1;
}

// A number too long for a float (read as infinity) made the emitter's count NaN at the first emission: each number
// key refuses a value beyond its limit with its line, and the emitter keeps what it had.
TEST(ParticleDefinitions, ANumberBeyondTheLimitIsRefusedWithItsLine)
{
    const std::string huge = "9999999999999999999999999999999999999999999999"; // 46 digits
    const struct {
        std::string line;
        std::string shown;   // in the system and its emitter after it
        std::string refused; // the part named in the error line; empty: taken
    } cases[] = {
        {"Rate: " + huge, "rate=0 ", huge},
        {"Rate: 1000001", "rate=0 ", "1000001"},
        {"Life: 1," + huge, "life=1-1 ", huge}, // the default life
        {"Speed: -" + huge, "speed=0-0 ", "-" + huge},
        {"Gravity: 0,-" + huge + ",0", "gravity=0,0,0", "-" + huge},
        {"MaxParticles: " + huge, "max=0 ", huge},
        {"Rate: 1000000", "rate=1e+06 ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        KeyValueFile lines;
        lines.readText("p.spr", L"ParticleSystem: s\nEmitter: spark\n" + toWide(c.line) + L"\nEndParticleSystem\n");
        ps::DefinitionTable table;
        qvtest::LogCapture log;
        ps::readParticleDefinitions(lines, table, knowsSpark, nullptr);
        ASSERT_EQ(table.size(), 1u);
        const std::string read = "max=" + std::to_string(table.begin()->second.maxParticles) + " "
                                 + emitterLine(table.begin()->second);
        EXPECT_NE(read.find(c.shown), std::string::npos) << read;
        EXPECT_EQ(log.text(), c.refused.empty() ? "" : "p.spr(3) error P016: Value '" + c.refused + "' is out of range\n");
    }
}

// A generator on the null driver's scene with one small definition file.
class ParticleSystems : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        mtSeed(threadRandom(), 53);
        scene = device->getSceneManager();
        camera = scene->addCameraSceneNode(nullptr, {0, 0, -50}, {0, 0, 0});
    }
    void TearDown() override
    {
        if (generator) {
            generator->endOfGame();
            EXPECT_EQ(generator->statistics().liveSystems, 0u);
            generator->drop();
        }
        RenderTest::TearDown();
    }
    void makeGenerator(unsigned perSystem = 512, unsigned total = 40000)
    {
        ps::CreationParameters p;
        p.sceneManager = scene;
        p.maxParticlesPerSystem = perSystem;
        p.maxParticles = total;
        generator = ps::createParticleSystemGenerator(p);
        static char text[] = "ParticleSystem: steady\nEmitter: a\nRate: 20\nLife: 0.5\nEndParticleSystem\n"
                           "ParticleSystem: burst\nMaxParticles: 8\nEmitter: a\nBurst: 30\nLife: 1\nSpeed: 2\n"
                           "EndParticleSystem\n";
        io::IReadFile* file = scene->getFileSystem()->createMemoryReadFile(text, s32(std::strlen(text)),
                                                                           "test.spr", false);
        ASSERT_TRUE(generator->loadDefinitions(file, 0));
        file->drop();
    }
    ps::IParticleSystem* start(const wchar_t* name, float duration)
    {
        auto* stage = new ps::CCustomParticleStage;
        ps::IParticleSystem* made = generator->create(name, duration, stage, nullptr, 0);
        stage->drop(); // the library holds its own
        return made;
    }
    unsigned live() const { return generator->statistics().liveParticles; }

    scene::ISceneManager* scene = nullptr;
    scene::ICameraSceneNode* camera = nullptr;
    ps::IParticleSystemGenerator* generator = nullptr;
};

TEST_F(ParticleSystems, DefinitionsAreKnownByName)
{
    makeGenerator();
    EXPECT_TRUE(generator->isDefined(L"steady"));
    EXPECT_FALSE(generator->isDefined(L"Steady"));
    auto* stage = new ps::CCustomParticleStage;
    EXPECT_EQ(generator->create(L"nothing", 1, stage, nullptr, 0), nullptr);
    EXPECT_EQ(stage->getReferenceCount(), 1) << "an unknown name keeps no reference";
    stage->drop();
    EXPECT_EQ(generator->create(L"steady", 1, nullptr, nullptr, 0), nullptr) << "no stage, no system";
}

// Each case: steps of (seconds, near) and whether the system has finished after the last.
TEST_F(ParticleSystems, ASystemRunsItsDurationThenItsParticlesDie)
{
    const struct {
        const char* what;
        float duration;
        std::vector<std::pair<float, bool>> steps;
        bool finished;
        unsigned liveAfter;
    } cases[] = {
        {"still running", 1.f, {{0.4f, true}, {0.4f, true}}, false, 16},
        {"duration over, the last particles alive", 1.f, {{0.4f, true}, {0.4f, true}, {0.3f, true}}, false, 8},
        {"all dead after the duration", 1.f, {{0.4f, true}, {0.4f, true}, {0.3f, true}, {0.3f, true}}, true, 0},
        {"far: nothing emitted, time still runs", 1.f, {{0.5f, false}, {0.6f, false}}, true, 0},
        {"no duration: nothing to wait for", 0.f, {{0.1f, true}}, true, 0},
    };
    makeGenerator();
    for (const auto& c : cases) {
        ps::IParticleSystem* system = start(L"steady", c.duration);
        ASSERT_NE(system, nullptr);
        bool finished = false;
        for (const auto& [seconds, near] : c.steps) {
            ASSERT_FALSE(finished) << c.what << ": stepped after finishing";
            finished = system->advance(seconds, near);
        }
        EXPECT_EQ(finished, c.finished) << c.what;
        EXPECT_EQ(live(), c.liveAfter) << c.what;
        if (!finished)
            system->stop();
        EXPECT_EQ(generator->statistics().liveSystems, 0u) << c.what;
        EXPECT_EQ(live(), 0u) << c.what << ": stop takes the particles too";
    }
}

TEST_F(ParticleSystems, TheDyingListAdvancesUntilEachFinishes)
{
    makeGenerator();
    std::vector<ps::IParticleSystem*> systems{start(L"steady", 0.5f), start(L"burst", 0.f)};
    detachParticleSystems(systems);
    EXPECT_TRUE(systems.empty()) << "handed over";
    EXPECT_EQ(detachedParticleCount(), 2u);
    for (int frame = 0; frame < 100 && detachedParticleCount() > 0; ++frame)
        advanceDetachedParticles(0.05f);
    EXPECT_EQ(detachedParticleCount(), 0u);
    EXPECT_EQ(generator->statistics().liveSystems, 0u);
}

// A definition's own cap, the generator's per-system cap and the global cap each hold a burst back.
TEST_F(ParticleSystems, CapsHoldEmissionBack)
{
    const struct {
        unsigned perSystem, total, systems, liveAll;
    } cases[] = {
        {512, 40000, 1, 8}, // the definition asks for 8
        {5, 40000, 1, 5},
        {512, 20, 4, 20},   // 20 shared by four systems
    };
    for (const auto& c : cases) {
        makeGenerator(c.perSystem, c.total);
        for (unsigned i = 0; i < c.systems; ++i)
            start(L"burst", 0.f)->advance(0.01f, true);
        const ps::ParticleStatistics s = generator->statistics();
        EXPECT_EQ(s.liveParticles, c.liveAll) << c.perSystem << "/" << c.total;
        EXPECT_EQ(s.heldBack, 30ull * c.systems - s.liveParticles);
        generator->endOfGame();
        generator->drop();
        generator = nullptr;
    }
}

// A battle of a thousand ships, each with a burning subsystem: the live particles never pass the global cap.
TEST_F(ParticleSystems, ABattleOfAThousandShipsStaysUnderTheCap)
{
    makeGenerator(512, 3000);
    std::vector<ps::IParticleSystem*> systems;
    for (int i = 0; i < 1000; ++i)
        systems.push_back(start(L"steady", 5.f));
    unsigned most = 0;
    for (int frame = 0; frame < 40; ++frame) {
        for (size_t i = 0; i < systems.size();)
            if (systems[i]->advance(0.05f, true))
                systems.erase(systems.begin() + ptrdiff_t(i));
            else
                ++i;
        most = std::max(most, live());
    }
    EXPECT_LE(most, 3000u);
    EXPECT_GT(generator->statistics().heldBack, 0u);
    for (ps::IParticleSystem* s : systems)
        s->stop();
}

// One system's particles of one emitter are one draw of two triangles each; a far system draws nothing.
TEST_F(ParticleSystems, EachEmitterDrawsOneBatch)
{
    makeGenerator();
    ps::IParticleSystem* system = start(L"burst", 0.f);
    video::IVideoDriver* driver = device->getVideoDriver();
    for (const bool near : {true, false}) {
        system->advance(0.01f, near);
        driver->beginScene();
        scene->drawAll();
        driver->endScene();
        EXPECT_EQ(driver->getPrimitiveCountDrawn(), near ? 2u * live() : 0u) << near;
    }
    system->stop();
}

// The game's own particle files read without an error, every material they name among the game's materials.
TEST_F(ParticleSystems, OurParticleFilesHaveNoErrors)
{
    loadGraphicsResources();
    loadMaterialDescriptors((qvtest::sourceDir() / "Materials/materials.txt").string());
    ps::CreationParameters p;
    p.sceneManager = scene;
    generator = ps::createParticleSystemGenerator(p);
    generator->setMaterialRequestCallback(&renderState.particleMaterialFetcher);
    qvtest::LogCapture log;
    for (const auto& entry : std::filesystem::directory_iterator(qvtest::sourceDir() / "Particles")) {
        io::IReadFile* file = scene->getFileSystem()->createAndOpenFile(entry.path().string().c_str());
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(generator->loadDefinitions(file, 0));
        file->drop();
    }
    EXPECT_EQ(log.text().find(" error P"), std::string::npos) << log.text();
    for (const wchar_t* name : {L"planet_explode", L"star_explode", L"subsys_explosion", L"muzzle_flash", L"hit_sparks"})
        EXPECT_TRUE(generator->isDefined(name)) << toNarrow(name);
}

} // namespace
