// The particle library's editing half on the null driver: the descriptor a ".spr" file holds and gives back when
// written, the file errors of its new keys, the editor's operations, sub-systems, and the caps that hold edited
// values that would hang or flood.
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/key_value_lines.h"
#include "foundation/random.h"
#include "foundation/text_convert.h"
#include "render/particles/IParticleStage.h"
#include "render/particles/IParticleSystemGenerator.h"
#include "render/particles/internal/particle_definitions.h"
#include "tests/render/render_fixture.h"
#include "tests/support/log_capture.h"

using namespace irr;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes, so comparisons with the writer's output see line ends exactly
// as stored. A file that cannot be opened gives an empty string, which fails a comparison with
// "old" instead of passing by chance.
std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gathers names in the order the generator visits them. Returning 2 rather than 1 lets a test tell
// a sum of the visit results from a plain count: two names must make iterate return 4.
struct NameList : ps::ParticleSystemIterator {
    std::vector<std::wstring> names;
    int visit(const std::wstring& name) override
    {
        names.push_back(name);
        return 2;
    }
};

// Gives each test one generator on the null driver's scene, with helpers to load definitions and
// start systems from them. A test may swap in another generator, as long as the member holds the
// one that TearDown is to end and drop.
class ParticleDescriptors : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // A fixed seed makes the random draws repeat from run to run, so expected particle counts
        // do not vary.
        mtSeed(threadRandom(), 71);
        scene = device->getSceneManager();
        // The tests that call drawAll need an active camera; this one looks at the origin, where
        // the scene is set up.
        scene->addCameraSceneNode(nullptr, {0, 0, -50}, {0, 0, 0});
        generator = makeGenerator();
    }
    void TearDown() override
    {
        // Order matters: endOfGame first ends the systems a test left running, then the count
        // proves that none leaked, and only then is the generator released. It was built on the
        // device's scene manager, so it goes before the base fixture's teardown.
        generator->endOfGame();
        EXPECT_EQ(generator->statistics().liveSystems, 0u);
        generator->drop();
        RenderTest::TearDown();
    }
    // The caller owns the reference returned and must drop it, as the tests do with their extra
    // generators.
    ps::IParticleSystemGenerator* makeGenerator(unsigned perSystem = 512)
    {
        ps::CreationParameters p;
        p.sceneManager = scene;
        p.maxParticlesPerSystem = perSystem;
        return ps::createParticleSystemGenerator(p);
    }
    // The editor's load of a file on disk: the name it registered.
    std::wstring load(ps::IParticleSystemGenerator& into, const fs::path& path)
    {
        // For a missing file this is null, and the null is passed on to load on purpose: the
        // missing-file test expects the generator itself to answer with a ParticleSystemError.
        io::IReadFile* file = scene->getFileSystem()->createAndOpenFile(path.string().c_str());
        std::wstring name;
        try {
            into.load(file, name);
        } catch (...) {
            // The file reference is released on the throwing path too, and the exception goes on
            // unchanged, so that EXPECT_THROW sees its real type. The check is needed because a
            // missing file arrives here as null.
            if (file)
                file->drop();
            throw;
        }
        file->drop();
        return name;
    }
    std::wstring loadText(const std::string& fileName, const std::string& text)
    {
        return load(*generator, write(fileName, text));
    }
    ps::IParticleSystem* start(const wchar_t* name, float duration)
    {
        // The stage is born with one reference, which belongs to this function. Dropping it after
        // create leaves the system's own reference as the one that keeps the stage alive.
        auto* stage = new ps::CCustomParticleStage;
        ps::IParticleSystem* made = generator->create(name, duration, stage, nullptr, 0);
        stage->drop();
        return made;
    }
    unsigned live() const { return generator->statistics().liveParticles; }

    scene::ISceneManager* scene = nullptr;
    ps::IParticleSystemGenerator* generator = nullptr;
};

// Every system of every file of ours: saved alone, read back by a fresh generator, the same descriptor.
TEST_F(ParticleDescriptors, EveryFileOfOursSavesAndReloadsToAnEqualDescriptor)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(qvtest::sourceDir() / "Particles"))
        files.push_back(entry.path());
    // A directory is listed in no promised order; sorting makes failures appear in the same order
    // on each machine.
    std::sort(files.begin(), files.end());
    // Without this check an empty or wrong folder would let the loops below pass without testing
    // anything.
    ASSERT_GE(files.size(), 3u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        // A new generator for each file keeps names apart: a system of one file can neither
        // collide with a system of another nor turn up in its list.
        ps::IParticleSystemGenerator* original = makeGenerator();
        const std::wstring first = load(*original, file);
        NameList names;
        original->iterate(names);
        EXPECT_NE(std::find(names.names.begin(), names.names.end(), first), names.names.end());
        for (const std::wstring& name : names.names) {
            // The system's name becomes the file name, so names in the shipped files must also be
            // valid as file names.
            const fs::path saved = data.path() / (toNarrow(name) + ".spr");
            original->save(name, saved.string());
            ps::IParticleSystemGenerator* again = makeGenerator();
            // The saved file holds this one system, so the name load reports, that of the first
            // system, must be the name it was saved under.
            EXPECT_EQ(load(*again, saved), name);
            ASSERT_NE(again->find(name), nullptr);
            EXPECT_TRUE(*again->find(name) == *original->find(name)) << toNarrow(name) << "\n" << readText(saved);
            again->drop();
        }
        original->drop();
    }
}

// The golden file holds every field, written as the writer writes it: it reads into those fields and is written
// back byte for byte (a field the reader dropped or the writer left out changes the text).
TEST_F(ParticleDescriptors, TheGoldenFileHoldsEveryFieldAndIsWrittenBackAsItStands)
{
    const fs::path golden = fs::path(QV_RENDER_GOLDEN_DIR) / "every_field.spr";
    // The capture starts before the load, so a key the reader rejects shows up as text here, even
    // if the field it would set happens to equal its default.
    qvtest::LogCapture log;
    EXPECT_EQ(load(*generator, golden), L"every_field");
    EXPECT_EQ(log.text(), "");
    const ps::ParticleSystemDescriptor* d = generator->find(L"every_field");
    ASSERT_NE(d, nullptr);
    // 4294967295 is 2^32 - 1. Read through a float it would round up to 4294967296, which no
    // longer fits the field.
    EXPECT_EQ(d->state, 4294967295u) << "all 32 bits, not a float's 24";
    EXPECT_EQ(d->spawn, (ps::SRandomRange<float>{0.05f, 0.1f}));
    EXPECT_EQ(d->spread, 6.25f);
    EXPECT_EQ(d->speed, (ps::SRandomRange<float>{-1.5f, 11}));
    EXPECT_EQ(d->life, (ps::SRandomRange<float>{5, 6.5f}));
    EXPECT_EQ(d->furtherValue, 0.25f);
    ASSERT_EQ(d->sizeKeys.size(), 3u);
    EXPECT_EQ(d->sizeKeys[1], (ps::PointValue<ps::SRandomRange<float>>{0.45f, {2, 4}}));
    ASSERT_EQ(d->colourKeys.size(), 3u);
    EXPECT_EQ(d->colourKeys[2].value.upper, video::SColor(0x10203040));
    ASSERT_EQ(d->subSystems.size(), 2u);
    // The name holds a comma itself, so the reader has to take the two numbers from the end of the
    // line and leave the rest as the name. The first number is the duration, the second the delay.
    EXPECT_EQ(d->subSystems[0], (ps::ParticleSystemDescriptor::PSysPair{L"hit, sparks", 1.5f, 0.125f}));
    ASSERT_EQ(d->materials.size(), 2u);
    EXPECT_EQ(d->materials[1].name, L"smoke");
    EXPECT_EQ(d->burst, 12u);
    EXPECT_EQ(d->drag, 0.5f);
    EXPECT_EQ(d->gravity, core::vector3df(0, -9.75f, 0.5f));
    EXPECT_EQ(d->label, L"core");
    EXPECT_EQ(d->maxParticles, 300u);
    // The descriptor is itself the first emitter, and this list holds the further ones. One entry
    // here therefore means two emitters in the file.
    ASSERT_EQ(d->emitters.size(), 1u);
    EXPECT_FALSE(d->emitters[0].streaming) << "no Spawn line: the burst alone";
    EXPECT_EQ(ps::writeParticleDefinition(L"every_field", *d), readText(golden));

    // A copy is equal in every field and shares nothing with its source.
    ps::ParticleSystemDescriptor* copy = generator->getOrCreate(L"copy", true);
    // Adding an entry must not move the existing ones: d was found before this call and is still
    // read after it.
    ASSERT_NE(copy, nullptr);
    *copy = *d;
    EXPECT_TRUE(*copy == *d);
    // Both a further emitter's list and a curve of the first emitter are changed in the copy,
    // since either could be shared if the copy were shallow.
    copy->emitters[0].materials.clear();
    copy->sizeKeys.setKeyPoint(0.5f, {3, 3});
    EXPECT_EQ(d->emitters[0].materials.size(), 1u);
    EXPECT_EQ(d->sizeKeys.size(), 3u);
}

// Each broken line of the new keys costs that line, reported with its file and line; the rest of the system reads.
TEST_F(ParticleDescriptors, ABrokenLineGivesAnErrorLineAtItsLine)
{
    // Each line is placed fourth in the text, after the system, emitter and life lines, hence the
    // (4) in each message.
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"Spawn: soon", "broken.spr(4) error P009: Invalid number 'soon'"},
        {"Spawn: 1, 2, 3", "broken.spr(4) error P008: Wrong count of numbers in '1, 2, 3'"},
        {"Spread: 99999999999999999999999999999999999999999", "broken.spr(4) error P016: Value "
                                                            "'99999999999999999999999999999999999999999' is out of range"},
        {"SizeKey: 0.5, 1", "broken.spr(4) error P008: Wrong count of numbers in '0.5, 1'"},
        {"ColorKey: 0.5", "broken.spr(4) error P008: Wrong count of colours in '0.5'"},
        {"ColorKey: 0.5, #12345, #FFFFFFFF", "broken.spr(4) error P011: Invalid colour '#12345'"},
        {"SubSystem: thrust, 1", "broken.spr(4) error P008: Wrong count of numbers in 'thrust, 1'"},
        {"SubSystem: , 1, 0", "broken.spr(4) error P006: Particle system without a name"},
        {"State: -1", "broken.spr(4) error P010: Value '-1' may not be negative"},
        {"Value: none", "broken.spr(4) error P009: Invalid number 'none'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        KeyValueFile lines;
        // Life stands before the bad line and Speed after it: the first shows that earlier values
        // survive, the second that reading goes on.
        lines.readText("broken.spr", L"ParticleSystem: s\nEmitter: a\nLife: 2\n" + toWide(c.line)
                                         + L"\nSpeed: 3\nEndParticleSystem\n");
        ps::DefinitionTable table;
        qvtest::LogCapture log;
        ps::readParticleDefinitions(lines, table, nullptr, nullptr);
        // The whole log is compared, so a second message caused by the same line would fail as
        // well.
        EXPECT_EQ(log.text(), std::string(c.error) + "\n");
        ASSERT_EQ(table.size(), 1u);
        // The expected value starts from the defaults of an emitter read from a file, not from a
        // plain descriptor. A single number fills both ends of a range, so "Life: 2" becomes {2,
        // 2}.
        ps::ParticleSystemDescriptor expected = ps::fileEmitter();
        expected.label = L"a";
        expected.life = {2, 2};
        expected.speed = {3, 3};
        EXPECT_TRUE(table.begin()->second == expected) << "the bad line changed nothing";
    }
}

TEST_F(ParticleDescriptors, TheEditorsLoadNamesTheFirstSystemAndThrowsWhenNoneRegisters)
{
    // The file puts b before a, although iterate lists a first. This tells the first system in the
    // file from the first in the table.
    EXPECT_EQ(loadText("two.spr", "ParticleSystem: b\nEmitter: x\nEndParticleSystem\n"
                                  "ParticleSystem: a\nEmitter: x\nEndParticleSystem\n"),
              L"b");
    qvtest::LogCapture log;
    EXPECT_THROW(loadText("none.spr", "// nothing\nParticleSystem: empty\nEndParticleSystem\n"),
                 ps::ParticleSystemError);
    const std::string line = "/none.spr(3) error P013: Particle system 'empty' has no emitter\n"; // the engine's path
    EXPECT_TRUE(log.text().ends_with(line)) << log.text();
    EXPECT_THROW(load(*generator, "missing.spr"), ps::ParticleSystemError);
    EXPECT_THROW(loadText("again.spr", "ParticleSystem: a\nEmitter: y\nEndParticleSystem\n"), ps::ParticleSystemError)
        << "a duplicate registers nothing";
    NameList names;
    // Two registered names at 2 each give 4. The three failed loads must have left nothing behind,
    // neither "empty" nor a second a.
    EXPECT_EQ(generator->iterate(names), 4);
    EXPECT_EQ(names.names, (std::vector<std::wstring>{L"a", L"b"}));
}

TEST_F(ParticleDescriptors, GetOrCreateFindsOrMakesAFreshDescriptor)
{
    EXPECT_EQ(generator->find(L"__internal"), nullptr);
    // With false the call just looks up; the next call, with true, is the one that makes the
    // entry.
    EXPECT_EQ(generator->getOrCreate(L"__internal", false), nullptr);
    ps::ParticleSystemDescriptor* made = generator->getOrCreate(L"__internal", true);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(*made == ps::ParticleSystemDescriptor{});
    EXPECT_EQ(made->spawn, (ps::SRandomRange<float>{0, 1}));
    EXPECT_EQ(made->furtherValue, 1.f);
    // A second call must return the same object and not a fresh one, or edits made through the
    // first pointer would be lost.
    EXPECT_EQ(generator->getOrCreate(L"__internal", true), made);
    EXPECT_EQ(generator->find(L"__internal"), made);
    EXPECT_TRUE(generator->isDefined(L"__internal"));
}

// Save writes beside the target and renames: a failed save leaves the old file whole.
TEST_F(ParticleDescriptors, SaveReplacesTheFileOrThrowsAndLeavesIt)
{
    *generator->getOrCreate(L"fresh", true) = ps::ParticleSystemDescriptor{};
    const fs::path target = data.path() / "fresh.spr";
    write("fresh.spr", "old");
    // Two different failures: a name the generator does not know, and below it a folder that does
    // not exist. The old text is checked after the first, the one aimed at the existing file.
    EXPECT_THROW(generator->save(L"unknown", target.string()), ps::ParticleSystemError);
    EXPECT_EQ(readText(target), "old");
    EXPECT_THROW(generator->save(L"fresh", (data.path() / "no folder" / "fresh.spr").string()), ps::ParticleSystemError);
    generator->save(L"fresh", target.string());
    EXPECT_EQ(readText(target), ps::writeParticleDefinition(L"fresh", ps::ParticleSystemDescriptor{}));
    // The text is first written to the target's name plus ".tmp"; after the rename nothing may
    // remain under that name.
    EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
}

// A descriptor whose file would not give it back is refused with the reason, and the old file stays.
TEST_F(ParticleDescriptors, SaveRefusesWhatTheFileCouldNotGiveBack)
{
    using Change = void (*)(ps::ParticleSystemDescriptor&);
    // The limits are tried one past the edge. 17 materials exceed 16 directly, while 16 further
    // emitters are already too many because the descriptor counts as the first, which makes 17.
    const struct {
        const wchar_t* name;
        Change change;
        const char* reason;
    } cases[] = {
        {L"two\nlines", [](ps::ParticleSystemDescriptor&) {}, "Particle system name 'two\nlines' holds a line break or '//'"},
        {L" padded", [](ps::ParticleSystemDescriptor&) {}, "Particle system name ' padded' starts or ends with a blank"},
        {L"ok", [](ps::ParticleSystemDescriptor& d) { d.materials.push_back({L"a//b", {}}); },
         "Material name 'a//b' holds a line break or '//'"},
        {L"ok", [](ps::ParticleSystemDescriptor& d) { d.subSystems.push_back({L"", 1, 0}); }, "Sub-system name is empty"},
        {L"ok", [](ps::ParticleSystemDescriptor& d) { d.life.upper = HUGE_VALF; },
         "Spawn, spread, speed, life or value is not a finite number"},
        {L"ok", [](ps::ParticleSystemDescriptor& d) { d.sizeKeys.setKeyPoint(0.5f, {NAN, 1}); },
         "A size key is not a finite number"},
        {L"ok", [](ps::ParticleSystemDescriptor& d) { d.materials.resize(17); }, "More than 16 materials in an emitter"},
        {L"ok", [](ps::ParticleSystemDescriptor& d) { d.emitters.resize(16); }, "More than 16 emitters"},
    };
    const fs::path target = data.path() / "kept.spr";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // The old content is written anew for each case, so one that wrongly replaced the file
        // cannot disturb the check of the next.
        write("kept.spr", "old");
        // getOrCreate accepts these names as they are; the refusal comes at save. Six cases share
        // the name "ok", so the descriptor is reset before the change, or the previous case's
        // fault would be reported again.
        ps::ParticleSystemDescriptor* d = generator->getOrCreate(c.name, true);
        *d = ps::ParticleSystemDescriptor{};
        c.change(*d);
        // A plain try is used instead of EXPECT_THROW because the message is compared too.
        // Reaching the line after save is itself a failure.
        try {
            generator->save(c.name, target.string());
            ADD_FAILURE() << "saved";
        } catch (const ps::ParticleSystemError& e) {
            EXPECT_STREQ(e.what(), c.reason);
        }
        EXPECT_EQ(readText(target), "old");
    }
}

// The writer's numbers read back to the same float whatever their size, in the "C" form whatever the locale.
TEST(ParticleWriter, EveryFloatReadsBackAsWritten)
{
    // The values cover both ends of the float range, with 1e-40 below the smallest normal float,
    // and some with no short exact decimal form.
    const float values[] = {0.1f, -2.5f, 1e-7f, 123456.78f, 1e30f, FLT_MAX, -FLT_MAX, FLT_MIN, 1e-40f, 0.f};
    for (const float v : values) {
        ps::ParticleSystemDescriptor d = ps::fileEmitter();
        // Streaming stands for the presence of a Spawn line; the golden file, which has none for
        // its second emitter, reads back as false. It is set here so that the spawn range is part
        // of the round trip.
        d.streaming = true;
        d.spawn = {v, v};
        // For a positive v the upper end lies below the lower one. The pair must come back as it
        // stands, neither sorted nor refused.
        d.sizeKeys.setKeyPoint(v, {v, -v});
        const std::string text = ps::writeParticleDefinition(L"n", d);
        // A digit followed by e or E marks exponent notation such as 1e+30. The loop starts at 1
        // because it looks at the character before.
        for (size_t i = 1; i < text.size(); ++i)
            ASSERT_FALSE(std::isdigit((unsigned char)text[i - 1]) && (text[i] == 'e' || text[i] == 'E'))
                << "no exponent: " << text;
        KeyValueFile lines;
        lines.readText("n.spr", toWide(text));
        ps::DefinitionTable table;
        qvtest::LogCapture log;
        ps::readParticleDefinitions(lines, table, nullptr, nullptr);
        EXPECT_EQ(log.text(), "") << v;
        ASSERT_EQ(table.count(L"n"), 1u) << v;
        EXPECT_TRUE(table.at(L"n") == d) << v << "\n" << text;
    }
}

// The curve keeps one key per exact time, in order, and at most its cap of keys.
TEST(ParticleCurves, KeysAreSortedUniqueAndCapped)
{
    ps::SBezier<ps::SRandomRange<float>> curve;
    // The keys go in out of order, so the sorted result below is the curve's work.
    for (const float t : {1.f, 0.f, 0.45f})
        EXPECT_TRUE(curve.setKeyPoint(t, {t, t}));
    EXPECT_TRUE(curve.setKeyPoint(0.45f, {3, 5})) << "replaces";
    EXPECT_TRUE(curve.setKeyPoint(0.5f, {4, 4}));
    std::vector<float> times;
    for (const auto& key : curve.points())
        times.push_back(key.time);
    EXPECT_EQ(times, (std::vector<float>{0, 0.45f, 0.5f, 1}));
    EXPECT_EQ(curve[1].value, (ps::SRandomRange<float>{3, 5}));
    // This time is a few float steps away from 0.45, close enough that a comparison with a
    // tolerance would remove the key.
    EXPECT_FALSE(curve.removeKeyPoint(0.4500001f)) << "times match exactly";
    EXPECT_TRUE(curve.removeKeyPoint(0.5f));
    // An editor that adds keys without bound: each insertion stays cheap, the curve stops at its cap.
    for (int i = 0; i < 100000; ++i)
        curve.setKeyPoint(float(i) / 100000.f, {1, 2});
    // The loop offers far more distinct times than fit. Once the curve is full, a new time is
    // refused with false, as the next line checks.
    EXPECT_EQ(curve.size(), ps::maxCurveKeys);
    EXPECT_FALSE(curve.setKeyPoint(2.f, {1, 1}));
}

TEST(ParticleCurves, AParticleReadsBetweenKeysWithinTheirRanges)
{
    ps::ParticleSystemDescriptor e;
    e.sizeKeys.setKeyPoint(0, {1, 3});
    e.sizeKeys.setKeyPoint(1, {5, 5});
    // At age 0.5 the range lies halfway between {1, 3} and {5, 5}, which is {3, 4}; a draw of 0.5
    // then gives 3.5. Ages -1 and 2 take the values of the first and last key instead of extending
    // the line.
    const struct {
        float age, draw, size;
    } cases[] = {{0, 0, 1}, {0, 1, 3}, {0.5f, 0, 3}, {0.5f, 0.5f, 3.5f}, {1, 0, 5}, {-1, 0, 1}, {2, 1, 5}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ps::sizeAt(e, c.age, c.draw), c.size) << c.age << " " << c.draw;
    EXPECT_EQ(ps::colourAt(e, 0, 0), video::SColor(0xFFFFFFFF)) << "no colour keys: white fading out";
    EXPECT_EQ(ps::colourAt(e, 1, 0), video::SColor(0x00FFFFFF));
}

// A file of 100 000 keys reads without a hang and costs one error line, not 100 000.
TEST_F(ParticleDescriptors, AHugeKeyListIsCappedWithOneLine)
{
    std::wstring text = L"ParticleSystem: many\nEmitter: a\n";
    for (int i = 0; i < 100000; ++i)
        text += L"SizeKey: " + std::to_wstring(i) + L", 1, 2\n";
    text += L"EndParticleSystem\n";
    KeyValueFile lines;
    lines.readText("many.spr", text);
    ps::DefinitionTable table;
    qvtest::LogCapture log;
    ps::readParticleDefinitions(lines, table, nullptr, nullptr);
    EXPECT_EQ(log.text(), "many.spr(259) error P017: More than 256 keys on a curve of 'many'\n");
    EXPECT_EQ(table.at(L"many").sizeKeys.size(), ps::maxCurveKeys);
}

// Values an editor stored without bounds: the systems hold them to the library's caps, warn once, and a step ends.
TEST_F(ParticleDescriptors, EditedValuesThatWouldFloodAreHeldToTheCaps)
{
    // The step limits come from the interval in force: 0.1 s at the raised 0.001 s gives 100
    // particles, and at 0.05 s gives 2, each with one more allowed for a particle due at the edge
    // of the step.
    const struct {
        const char* what;
        ps::SRandomRange<float> spawn, life;
        unsigned mostPerStep; // particles one 0.1 s step may bring at most
        const char* warning;
    } cases[] = {
        {"spawn 0", {0, 0}, {1, 1}, 101, "Particle spawn interval 0 raised to 0.001 seconds\n"},
        {"spawn negative", {-5, -1}, {1, 1}, 101, "Particle spawn interval"},
        {"life negative", {0.05f, 0.05f}, {-3, -2}, 3, "Particle life"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ps::IParticleSystemGenerator* fresh = makeGenerator();
        // The new generator takes the member's place and the old one is dropped, so each case
        // starts with an unused "edited" entry and TearDown still finds the last generator to
        // release.
        std::swap(fresh, generator);
        fresh->drop();
        ps::ParticleSystemDescriptor* d = generator->getOrCreate(L"edited", true);
        d->spawn = c.spawn;
        d->life = c.life;
        qvtest::LogCapture log;
        ps::IParticleSystem* first = start(L"edited", 1e35f);
        // A second system from the same descriptor shows that the warning is given once and not
        // once per system.
        ps::IParticleSystem* second = start(L"edited", 1e35f);
        for (int step = 0; step < 3; ++step) {
            // The emitted count is a running total of the generator, so one step's share is the
            // difference.
            const unsigned long long emittedBefore = generator->statistics().emitted;
            EXPECT_FALSE(first->update(0.1f, true));
            EXPECT_LE(generator->statistics().emitted - emittedBefore, c.mostPerStep);
        }
        second->stop();
        first->stop();
        EXPECT_EQ(log.lines().size(), 1u) << log.text();
        // rfind from position 0 tests whether the log starts with the text, as two of the cases
        // give just the beginning of the message.
        EXPECT_EQ(log.text().rfind(c.warning, 0), 0u) << log.text();
    }
}

// Sub-systems start after their delay on the same stage, run their own duration, and end with the system; a system
// that names itself stops nesting at the cap.
TEST_F(ParticleDescriptors, SubSystemsStartAfterTheirDelayAndEndWithTheSystem)
{
    // The child runs 0.5 s after a delay of 0.25 s. The loop system names itself with no delay, so
    // nothing but the nesting cap stops it.
    loadText("subs.spr", "ParticleSystem: child\nEmitter: a\nSpawn: 0.1\nLife: 0.2\nEndParticleSystem\n"
                         "ParticleSystem: parent\nEmitter: a\nBurst: 1\nLife: 0.1\nSubSystem: child, 0.5, 0.25\n"
                         "EndParticleSystem\n"
                         "ParticleSystem: loop\nEmitter: a\nLife: 0.1\nSubSystem: loop, 1, 0\nEndParticleSystem\n");
    ps::IParticleSystem* parent = start(L"parent", 0.5f);
    ASSERT_NE(parent, nullptr);
    // The times add up to 0.2, 0.3, 0.6 and 1.1 s. The child appears between the first two. At 0.6
    // the parent's own 0.5 s and its particle are over, but the child is still running, so the
    // parent has not finished. By 1.1 the child and its 0.2 s particles are gone too.
    const struct {
        float seconds;
        unsigned systems;
        bool finished;
    } steps[] = {{0.2f, 1, false}, {0.1f, 2, false}, {0.3f, 2, false}, {0.5f, 0, true}}; // waits for its child
    for (const auto& s : steps) {
        EXPECT_EQ(parent->advance(s.seconds, true), s.finished);
        EXPECT_EQ(generator->statistics().liveSystems, s.systems);
    }
    parent = start(L"parent", 1);
    // One step of 0.3 s passes the 0.25 s delay, so the child is alive when stop is called on the
    // parent.
    parent->advance(0.3f, true);
    EXPECT_EQ(generator->statistics().liveSystems, 2u);
    parent->stop();
    EXPECT_EQ(generator->statistics().liveSystems, 0u) << "stop takes the sub-systems along";

    qvtest::LogCapture log;
    ps::IParticleSystem* loop = start(L"loop", 1);
    // Ten steps make 0.5 s, inside the duration of 1 s, so no level has ended when the systems are
    // counted.
    for (int i = 0; i < 10; ++i)
        loop->advance(0.05f, true);
    EXPECT_EQ(generator->statistics().liveSystems, 5u) << "the system and four nested";
    EXPECT_EQ(log.lines().size(), 1u) << log.text();
    generator->endOfGame(); // ends the nested ones through their starters
}

// The editor's step draws every live system but lets only the newest emit.
TEST_F(ParticleDescriptors, UpdateWithoutEmittingKeepsDrawingWhatLives)
{
    // A spawn interval of 0.05 s gives 10 particles in the first 0.5 s. With a life of 10 s none
    // dies during the test, so a changed count can come from emission alone.
    loadText("steady.spr", "ParticleSystem: steady\nEmitter: a\nSpawn: 0.05\nLife: 10\nEndParticleSystem\n");
    ps::IParticleSystem* system = start(L"steady", 100);
    system->update(0.5f, true);
    const unsigned grown = live();
    EXPECT_EQ(grown, 10u);
    system->update(0.5f, false);
    EXPECT_EQ(live(), grown) << "none emitted";
    video::IVideoDriver* driver = device->getVideoDriver();
    driver->beginScene();
    scene->drawAll();
    driver->endScene();
    // Each particle is two triangles, so 10 particles make 20. This differs from advance with near
    // false, after which a system draws nothing.
    EXPECT_EQ(driver->getPrimitiveCountDrawn(), 2u * grown) << "but all drawn";
    system->stop();
}

} // namespace
