// Shader descriptor files and shader constants on the null driver: the loader's lines and messages, the variable
// grammar, and what a draw sends, recorded instead of reaching a GL program.
#include <gtest/gtest.h>

#include <map>

#include "app/config_settings.h"
#include "foundation/foundation_state.h"
#include "foundation/system_lock.h"
#include "foundation/text_convert.h"
#include "render/nodes/internal/mesh_node.h"
#include "render/objects/render_state.h"
#include "render/render_state.h"
#include "render/resources/internal/descriptor_loaders.h"
#include "render/resources/internal/shader_desc.h"
#include "tests/render/render_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/universe/universe_fixture.h"
#include "universe/object_state.h"
#include "universe/solar_system.h"

using namespace irr;

namespace {

// The loader tests write a descriptor file, load it on the null driver, then compare the captured
// log and the material type each shader name resolves to. The grammar test calls the variable
// parser directly, with no device. The constant tests parse variables into a descriptor, call its
// setConstants as a draw would, and read back what reached a recording sink that stands in for a
// GL program. Settings and foundation state are process-wide, so the fixtures save what they
// change and put it back in TearDown.
class ShaderFiles : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // The whole struct is copied before a test calls shaders(), so TearDown can undo both
        // fields at once. The graphics resources are loaded under the settings found here, not
        // under those the test picks later.
        kept = configSettings;
        loadGraphicsResources();
    }
    void TearDown() override
    {
        configSettings = kept;
        RenderTest::TearDown();
    }
    void shaders(bool on)
    {
        // Quality and the enabled flag are changed together so the two never disagree within a
        // test. Call this before loadShaderDescriptors, since the loader's choice between
        // compiling and using the base material depends on it.
        configSettings.shaderQuality = on ? 2 : 0;
        configSettings.shadersEnabled = on;
    }
    ConfigSettings kept;
};

// Each bad line costs that line. The null driver compiles nothing, so every shader with shaders on reports Sd004
// and stands for its base material.
TEST_F(ShaderFiles, LoaderLinesAndTheirMessages)
{
    shaders(true);
    write("Materials/p.vert", "void main() {}\n");
    write("Materials/p.frag", "void main() {}\n");
    const std::string path = write("Materials/shaders.txt",
                                   "Variable: float t = time\n"                      // 1 Sd001
                                   "Shader: twice\n"                                 // 2
                                   "Program: p.vert, p.frag, Add\n"                  // 3 Sd004 (no GLSL here)
                                   "Shader: twice\n"                                 // 4 duplicate
                                   "Program: p.vert, p.frag\n"                       // 5 Sd001
                                   "Variable: float t = time\n"                      // 6 Sd001
                                   "Shader: three\n"                                 // 7
                                   "Program: p.vert, p.frag, Solidx3\n"              // 8 Sd004
                                   "Shader: two\n"                                   // 9
                                   "Program: p.vert, p.frag, Solidx2\n"              // 10 Sd004
                                   "Shader: odd\n"                                   // 11
                                   "Program: p.vert, p.frag, Shiny\n"                // 12 Sd003, Sd004
                                   "Program: p.vert\n"                               // 13 Sd006
                                   "Colour: red\n"                                   // 14 Sd002
                                   "Variable: vec3 v = 1,2\n"                        // 15 Sd007
                                   "Variable: mat4 m = 1\n"                          // 16 ignored
                                   "Variable: float\n"                               // 17 Sd007
                                   "Shader: outside\n"                               // 18
                                   "Program: ../../x.vert, p.frag, Alpha\n");        // 19 refused, Sd004
    qvtest::LogCapture log;
    loadShaderDescriptors(path, false);
    // Each entry is the start of a message after the file's path, for example "(5) Error Sd001" is
    // looked for as the path followed by that text. The capital or small "e" in "error" is part of
    // the match.
    const char* expected[] = {"(1) Error Sd001: No shader successfully declared before this line",
        "(5) Error Sd001", "(6) Error Sd001", "(3) error Sd004: Error loading shader \"twice\", see previous lines",
        "(12) error Sd003: Invalid material base 'Shiny'",
        "(13) error Sd006: Line should be- Program: VertexProgram, PixelProgram [,BaseMaterial]",
        "(14) Error Sd002: Unrecognized key \"Colour\"",
        "(15) error Sd007: vec[1-4] variables must have as many vaues defined as indicated (default 3)",
        "(17) error Sd007: Shader variables require a \"type name\" portion",
        "(19) error: Program file 'Materials/../../x.vert' leaves the data folders"};
    for (const char* line : expected)
        EXPECT_NE(log.text().find(path + line), std::string::npos) << line << "\n" << log.text();
    EXPECT_EQ(log.text().find(path + "(16)"), std::string::npos) << "a mat4 is ignored without a message";
    EXPECT_EQ(findMaterialType(L"twice"), int(video::EMT_TRANSPARENT_ADD_COLOR));
    EXPECT_EQ(findMaterialType(L"three"), findMaterialType(L"two")) << "Solidx3 is Solidx2";
    EXPECT_EQ(findMaterialType(L"three"), solidx2MaterialType());
    // Refusing the program's path does not lose the shader: the name is still registered and
    // resolves to the Alpha base named on the same line.
    EXPECT_EQ(findMaterialType(L"outside"), int(video::EMT_TRANSPARENT_ALPHA_CHANNEL));
    EXPECT_EQ(findMaterialType(L"none"), -1);
}

// With shaders off nothing is compiled and no program file is opened (they do not even exist here): the plane
// shaders stand for their base materials.
TEST_F(ShaderFiles, DisabledShadersGiveTheirBaseMaterials)
{
    shaders(false);
    // These two names are special to the loader: besides entering the table that findMaterialType
    // searches, their types are stored in renderState.resources, which is what the checks below
    // read.
    const std::string path = write("Materials/shaders.txt",
                                   "Shader: PlaneDisc\nProgram: none.vert, none.frag, Alpha\n"
                                   "Shader: PlaneGrid\nProgram: none.vert, none.frag, Add\n");
    qvtest::LogCapture log;
    loadShaderDescriptors(path, false);
    EXPECT_EQ(log.text().find("error"), std::string::npos) << log.text();
    EXPECT_EQ(renderState.resources.planeDiscType, int(video::EMT_TRANSPARENT_ALPHA_CHANNEL));
    EXPECT_EQ(renderState.resources.planeGridType, int(video::EMT_TRANSPARENT_ADD_COLOR));
    // The second argument makes a missing file silent. The same log capture is still running, so a
    // message naming the path would be found by the next check.
    loadShaderDescriptors("Materials/absent/shaders.txt", true);
    EXPECT_EQ(log.text().find("absent"), std::string::npos) << "quiet: a ship set without shaders";
    unloadGraphicsResources();
    EXPECT_EQ(findMaterialType(L"PlaneDisc"), -1) << "the table empties with the session";
}

// The variable grammar: kinds, stored values and the thrown texts.
TEST(ShaderVariables, ValueTextsAndTheirErrors)
{
    using V = ShaderDesc::ShaderVal;
    // One row per variable line. A row with an error text expects a throw, and its kind and words
    // are then not looked at; the other rows expect a return value and, if the variable is kept, a
    // kind and stored words.
    const struct Case {
        const wchar_t* text;
        int kind; // -1: ignored without a message
        // The leading stored words, compared as raw 32-bit integers; an empty list checks none. A
        // time_cycle is given in seconds and stored in milliseconds, so 2.5 becomes 2500, while
        // time_cycle_ms 2.5 is cut to 2. In "0, 1" the space makes the second texture index read
        // as 0, unlike "0,1".
        std::vector<uint32_t> words;
        const char* error;
    } cases[] = {
        {L"float c = time_cycle 2.5", ShaderDesc::timeCycle, {2500}, nullptr},
        {L"float c = time_cycle_ms 2.5", ShaderDesc::timeCycle, {2}, nullptr},
        {L"float c = real_time_cycle 0.5", ShaderDesc::realTimeCycle, {500}, nullptr},
        {L"tex2 t = 0,1", ShaderDesc::textures, {0, 1}, nullptr},
        {L"tex2 t = 0, 1", ShaderDesc::textures, {0, 0}, nullptr},
        {L"tex t = 3", ShaderDesc::textures, {3}, nullptr},
        {L"vec4 s = state,Shields", ShaderDesc::state, {}, nullptr},
        {L"vec3 e = empire_color", ShaderDesc::empireColor, {}, nullptr},
        {L"vec4 g = glow_color", ShaderDesc::glowColor, {}, nullptr},
        {L"float r = obj_rand", ShaderDesc::objRand, {}, nullptr},
        {L"float e = empire3_endrad", ShaderDesc::empireEndRad + 2, {}, nullptr},
        {L"mat4 m = 1", -1, {}, nullptr},
        {L"vec3 v = 1,2", 0, {}, "vec[1-4] variables must have as many vaues defined as indicated (default 3)"},
        {L"vec4 e = empire_color", 0, {}, "empire_color must be a vec3"},
        {L"vec4 s = state, Shields, x", 0, {}, "State sources must be named, and must not contain spaces"},
        {L"vec3 s = state,Shields", 0, {}, "State sources are vec4 types"},
        {L"vec5 v = 1,2,3,4,5", 0, {}, "Only up to four-dimensional vectors supported"},
        {L"tex5 t = 0", 0, {}, "Only four texture indices in a single array supported"},
        {L"tex2 t = 0", 0, {}, "tex[1-4] variables must have as many vaues defined as indicated"},
        {L"float f = sometimes", 0, {}, "Unrecognized floating point value"},
        {L"float f = later 2", 0, {}, "Unrecognized floating point value type"},
        {L"float f = 1 2 3", 0, {}, "Too many values for float data type"},
        {L"vec3 v = left", 0, {}, "Unrecognized vector value"},
        {L"float", 0, {}, "Shader variables require a \"type name\" portion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << toNarrow(c.text));
        V v;
        if (c.error) {
            try {
                // The parser must throw before returning; reaching the next line fails the row. An
                // exception that is not a std::runtime_error is not caught here and ends the test.
                parseShaderVariable(c.text, v);
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), c.error);
            }
            continue;
        }
        // False means the line was ignored without an error, as for the mat4 row with kind -1. The
        // contents of v are then not examined.
        const bool kept = parseShaderVariable(c.text, v);
        EXPECT_EQ(kept, c.kind >= 0);
        if (!kept)
            continue;
        // Kinds that exist per empire are consecutive, counted from zero: empire3_endrad is
        // expected at empireEndRad + 2.
        EXPECT_EQ(v.kind, c.kind);
        for (size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(v.values.words[i], c.words[i]) << i;
    }
    V state;
    parseShaderVariable(L"vec4 s = state,Shields", state);
    // The state's name stays a wide string, while the variable's own name is narrow, the form
    // findConstant takes.
    EXPECT_EQ(state.stateName, L"Shields");
    EXPECT_EQ(state.name, "s");
}

// Records what a draw sends; knows the constants in `present`.
class RecordingConstants : public IShaderConstants {
public:
    explicit RecordingConstants(std::map<std::string, int> names) : present(std::move(names)) {}
    int findConstant(const char* name) override
    {
        // Counted before the search, so a name the program lacks is counted too. This lets a test
        // show that a failed lookup is not repeated.
        ++lookups[name];
        auto found = present.find(name);
        return found == present.end() ? -1 : found->second;
    }
    void setFloats(int index, const float* values, int count) override
    {
        // The values are copied because the pointer is the caller's. An entry stays until the same
        // index is set again or the map is cleared, so a draw that skips a constant leaves the
        // previous value visible.
        sent[index] = std::vector<float>(values, values + count);
    }
    void setInts(int index, const int* values, int count) override
    {
        // Integers are widened to float so that both setters share one map; texture layers 0,1 are
        // therefore compared as 0.f, 1.f.
        sent[index] = std::vector<float>(values, values + count);
    }

    std::map<std::string, int> present;
    std::map<std::string, int> lookups;
    std::map<int, std::vector<float>> sent; // by index, the last draw's values
};

// Builds a descriptor straight from variable lines, without a file or a program. The caller ends
// its life with drop(). Lines the parser ignores are left out, and a malformed line throws out of
// the test.
ShaderDesc* shaderWith(std::initializer_list<const wchar_t*> lines)
{
    auto* shader = new ShaderDesc("test");
    for (const wchar_t* line : lines) {
        ShaderDesc::ShaderVal v;
        if (parseShaderVariable(line, v))
            shader->variables.push_back(std::move(v));
    }
    return shader;
}

class ShaderConstants : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        keptShaders = configSettings.shadersEnabled;
        configSettings.shadersEnabled = true;
        wasSingleThreaded = foundationState.singleThreaded;
        foundationState.singleThreaded = false;
        system = new solarSystem();
        // Iterating by reference to the pointer fills the fixture's array itself. Both objects are
        // parented to the one system, so a state value can differ between them only through the
        // object.
        for (generic_object*& object : objects) {
            object = new qvtest::CountingObject();
            object->setParent(system);
        }
    }
    void TearDown() override
    {
        // The nodes go first because each carries a render state attached for one of the objects.
        // The objects then go before the system that is their parent, and the base fixture comes
        // last because the nodes belong to its device's scene manager.
        for (scene::ISceneNode* node : nodes)
            node->remove();
        for (generic_object* object : objects)
            object->kill(true);
        system->kill(true);
        foundationState.singleThreaded = wasSingleThreaded;
        configSettings.shadersEnabled = keptShaders;
        RenderTest::TearDown();
    }
    // A node of ours drawing `object`, with its render state.
    scene::ISceneNode* nodeFor(generic_object* object)
    {
        // No mesh is needed: the tests hand the node to setConstants themselves and never render
        // the scene.
        scene::CMeshNode* node = scene::addMeshNode(device->getSceneManager(), nullptr, nullptr);
        attachRenderState(node, object);
        nodes.push_back(node);
        return node;
    }

    solarSystem* system = nullptr;
    generic_object* objects[2] = {};
    std::vector<scene::ISceneNode*> nodes;
    bool keptShaders = false;
    bool wasSingleThreaded = false;
};

// Names are looked up once for the shader's life; a constant the program lacks is reported once and never set.
TEST_F(ShaderConstants, OneLookupPerVariableAndAMissingConstantReportedOnce)
{
    ShaderDesc* shader = shaderWith({L"float t = time", L"tex2 layers = 0,1", L"float gone = time_second",
                                     L"float c = time_cycle 2.5", L"float zero = time_cycle 0", L"vec3 up = up"});
    // "gone" is left out on purpose, so its lookup answers -1. The other five get distinct
    // indices, by which the sent values are read below.
    RecordingConstants out({{"t", 0}, {"layers", 1}, {"c", 2}, {"zero", 3}, {"up", 4}});
    qvtest::LogCapture log;
    ShaderInputs in;
    // Three draws make a repeated lookup or report show up as a count above 1. The values checked
    // below are those of the last draw, at 6000 ms.
    for (uint32_t time : {1250u, 3750u, 6000u}) {
        in.time = time;
        shader->setConstants(out, in);
    }
    for (const char* name : {"t", "layers", "gone", "c", "zero", "up"})
        EXPECT_EQ(out.lookups[name], 1) << name;
    size_t reports = 0;
    // The comparison adds 1 for each log line holding the message and 0 otherwise.
    for (const std::string& line : log.lines())
        reports += line.find("Unable to locate shader constant \"gone\" in shader \"test\"") != std::string::npos;
    EXPECT_EQ(reports, 1u);
    EXPECT_EQ(out.sent[0], std::vector<float>{6000.f});
    EXPECT_EQ(out.sent[1], (std::vector<float>{0.f, 1.f}));
    EXPECT_EQ(out.sent[2], std::vector<float>{1000.f / 2500.f}) << "6000 ms is 0.4 into a 2.5 s cycle";
    EXPECT_EQ(out.sent[3], std::vector<float>{0.f}) << "a 0 ms cycle sends 0";
    EXPECT_EQ(out.sent[4], (std::vector<float>{0.f, 1.f, 0.f}));
    shader->drop();
}

// obj_rand is a number of the node, the same on every draw; state values are the drawn object's own. A draw without
// a node sends nothing for them, and the next draw with a node sends them again.
TEST_F(ShaderConstants, NodeValuesFollowTheDrawnNodeAndADrawWithoutOneSkipsThemOnce)
{
    objects[0]->getOrCreateState(L"Shields") = State{30, 100, 0, 0, nullptr};
    objects[1]->getOrCreateState(L"Shields") = State{80, 100, 0, 0, nullptr};
    ShaderDesc* shader = shaderWith({L"float r = obj_rand", L"vec4 s = state,Shields", L"vec3 e = empire_color"});
    RecordingConstants out({{"r", 0}, {"s", 1}, {"e", 2}});
    ShaderInputs in;
    scene::ISceneNode* first = nodeFor(objects[0]);
    scene::ISceneNode* second = nodeFor(objects[1]);

    // The node in a fresh ShaderInputs is null. None of the three variables can be answered
    // without one, so not even the names' first draw sends a value.
    shader->setConstants(out, in); // no node being drawn
    EXPECT_TRUE(out.sent.empty());

    in.node = first;
    // The second call is needed: this one yields zeros for Shields, and the next overwrites them
    // with 30, 100, 0, 0.
    shader->setConstants(out, in); // a new state name answers zeros once
    shader->setConstants(out, in);
    // Copied now, because the draws for the second node overwrite index 0 and the value is
    // compared again at the end.
    const std::vector<float> rand = out.sent[0];
    ASSERT_EQ(rand.size(), 1u);
    EXPECT_GE(rand[0], 0.f);
    EXPECT_LT(rand[0], 1.f);
    EXPECT_EQ(out.sent[1], (std::vector<float>{30, 100, 0, 0}));
    EXPECT_EQ(out.sent[2], (std::vector<float>{1, 1, 1})) << "no owner: white";
    // The sent number must equal what objectRandom gives for the node, so code that asks for it
    // directly agrees with the shader.
    EXPECT_EQ(objectRandom(first), rand[0]);

    in.node = second;
    shader->setConstants(out, in);
    shader->setConstants(out, in);
    EXPECT_EQ(out.sent[1], (std::vector<float>{80, 100, 0, 0})) << "each node its own object's value";
    EXPECT_EQ(out.sent[0], std::vector<float>{objectRandom(second)});

    in.node = first;
    // Without clearing, index 0 and 1 would still hold the second node's values if this draw sent
    // nothing. One call is enough here, since the first node's state has already been asked for.
    out.sent.clear();
    shader->setConstants(out, in);
    EXPECT_EQ(out.sent[0], rand) << "fixed for the node";
    EXPECT_EQ(out.sent[1], (std::vector<float>{30, 100, 0, 0}));
    shader->drop();
}

} // namespace
