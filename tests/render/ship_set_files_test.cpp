// Ship set files on the null driver: a set file with its folder of descriptor files, the sprite icon each Model line
// gives its model, tag blocks over a real design, the fallbacks and the random choice.
#include <gtest/gtest.h>

#include <set>

#include "design/hull_list.h"
#include "foundation/random.h"
#include "render/render_state.h"
#include "render/resources/internal/descriptor_loaders.h"
#include "render/resources/ship_sets.h"
#include "tests/render/render_fixture.h"
#include "tests/support/log_capture.h"
#include "universe/hulled.h"

namespace {

class ShipSetFiles : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        registerThreadRandom();
        loadGraphicsResources();
    }
    void TearDown() override
    {
        unloadShipSets();
        RenderTest::TearDown();
    }
    // A set file and, when `models` is not empty, its folder's models.txt whose models all show one triangle.
    std::string writeSet(const std::string& name, const std::string& text, const std::vector<std::string>& models)
    {
        const std::string folder = "Game Data/ShipSets/" + name + "/";
        if (!models.empty()) {
            write(folder + "tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
            std::string list;
            for (const std::string& model : models)
                list += "Model: " + model + "\nFile: tri.obj\n";
            write(folder + "models.txt", list);
        }
        return write("Game Data/ShipSets/" + name + ".txt", text);
    }
    static std::pair<std::wstring, unsigned> sprite(const wchar_t* model)
    {
        std::wstring bank = L"none";
        unsigned index = 999;
        findShipSetSprite(findModel(model), bank, index);
        return {bank, index};
    }
};

TEST_F(ShipSetFiles, ModelLinesGiveTheirModelsTheSetsSprites)
{
    qvtest::LogCapture log;
    loadShipSets(writeSet("Alpha", "Model = first\nSprite = 3\nif class == Cargo\n\tModel = second\n"
                                   "Sprite = x7\nModel = third\nModel = unknown\n",
                          {"first", "second", "third"}));
    EXPECT_EQ(log.text().find("shaders.txt"), std::string::npos) << "a set needs no shaders file:\n" << log.text();
    ASSERT_NE(getShipSet(L"alpha"), nullptr);
    EXPECT_EQ(getShipSet(L"alpha")->getModel(nullptr), L"first");
    const struct {
        const wchar_t* model;
        std::wstring bank;
        unsigned index;
    } cases[] = {{L"first", L"Alpha_shipset", 0},
                 {L"second", L"Alpha_shipset", 3},
                 {L"third", L"Alpha_shipset", 0}, // "x7" reads as 0
                 {L"unknown", L"none", 999},      // not a loaded model: no entry
                 {L"sphereHi", L"none", 999}};
    for (const auto& c : cases)
        EXPECT_EQ(sprite(c.model), std::make_pair(c.bank, c.index)) << c.model;

    // A later set naming the same model takes its sprite over; a set of a name already loaded is dropped after its
    // descriptor files were read.
    loadShipSets(writeSet("Beta", "Sprite = 7\nModel = second\n", {"beta_only"}));
    loadShipSets(writeSet("ALPHA", "Sprite = 9\nModel = first\n", {"alpha_again"}));
    EXPECT_EQ(sprite(L"second"), std::make_pair(std::wstring(L"Beta_shipset"), 7u));
    EXPECT_EQ(sprite(L"first"), std::make_pair(std::wstring(L"Alpha_shipset"), 0u));
    EXPECT_NE(findModel(L"alpha_again"), &renderState.resources.errorModel) << "its folder loaded all the same";

    // A set file that cannot be read makes no set, but its folder's models stay.
    loadShipSets(writeSet("Gamma", "", {"gamma_model"}) + ".missing");
    unloadShipSets();
    EXPECT_EQ(sprite(L"second").first, L"none") << "the sprites go with the sets";
    EXPECT_EQ(getShipSet(L"alpha"), nullptr);
}

TEST_F(ShipSetFiles, FallbacksAndTheRandomChoice)
{
    EXPECT_EQ(getRandomShipSetName(), L"") << "no set loaded";
    loadShipSetLines(L"Zeta", {L"Model = zeta"});
    EXPECT_EQ(getRandomShipSetName(), L"zeta");
    loadShipSetLines(L"Alpha", {L"Model = alpha"});
    EXPECT_EQ(getShipSet(L"nothing")->getModel(nullptr), L"alpha") << "the first in name order";
    loadShipSetLines(L"Neumon", {L"Model = neumon"});
    EXPECT_EQ(getShipSet(L"nothing")->getModel(nullptr), L"neumon") << "the set every unknown name falls back to";
    EXPECT_EQ(getShipSet(L"zeta")->getModel(nullptr), L"zeta");
    mtSeed(threadRandom(), 12345); // a fixed sequence of draws
    std::set<std::wstring> drawn;
    for (int i = 0; i < 200; ++i)
        drawn.insert(getRandomShipSetName());
    EXPECT_EQ(drawn, (std::set<std::wstring>{L"alpha", L"neumon", L"zeta"})) << "every set can be drawn";
}

// A hostile set file of endlessly nested blocks overflowed the stack when the set was asked for a model or dropped:
// blocks nest no deeper than 64, the deeper ones are dropped with what they hold, and the file says so once.
TEST_F(ShipSetFiles, BlocksNestNoDeeperThanTheCap)
{
    const struct {
        const char* what;
        int depth;
        const wchar_t* model;
        bool logged;
    } cases[] = {{"at the cap", 64, L"deep", false}, {"one past the cap", 65, L"after", true},
                 {"two hundred thousand deep", 200000, L"after", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        for (int i = 0; i < c.depth; ++i)
            text += "if class > 0 {\n";
        text += "Model = deep\n";
        for (int i = 0; i < c.depth; ++i)
            text += "}\n";
        text += "Model = after\n";
        qvtest::LogCapture log;
        loadShipSets(writeSet("Deep", text, {}));
        ASSERT_NE(getShipSet(L"deep"), nullptr);
        EXPECT_EQ(getShipSet(L"deep")->getModel(nullptr), c.model);
        const std::string line = "Ship set 'Deep' nests its blocks deeper than 64: the deeper blocks are dropped\n";
        EXPECT_EQ(log.text().find(line) != std::string::npos, c.logged) << log.text();
        unloadShipSets();
    }
}

// A tag block reads the design's tags; a ship without a design reads as a Combat hull.
TEST_F(ShipSetFiles, TagBlocksReadTheDesign)
{
    loadShipSetLines(L"Tags", {L"tag ShipBay {", L"Model = carrier", L"}", L"tag Weapon", L"if scale > 4",
                               L"Model = big_gun", L"if class == Combat", L"Model = combat", L"Model = plain"});
    const struct {
        const char* name;
        std::vector<std::wstring> tags;
        int role;
        float radius;
        const wchar_t* model;
    } cases[] = {
        {"a hangar", {L"Engine", L"ShipBay"}, 6, 1, L"carrier"},
        {"a big gun", {L"Engine", L"Weapon"}, 5, 3, L"big_gun"},
        {"a small gun: the brace-less tag block held only one Model", {L"Engine", L"Weapon"}, 5, 1, L"combat"},
        {"a freighter", {L"CargoBay", L"Engine"}, 1, 1, L"plain"},
    };
    for (const auto& c : cases) {
        auto* layout = new hull_list(nullptr, 1, {});
        layout->tags = c.tags;
        layout->roleCode = c.role;
        auto* ship = new objHulled(nullptr, layout, objHulled::Bare{});
        ship->radius = c.radius;
        EXPECT_EQ(getShipSet(L"tags")->getModel(ship), c.model) << c.name;
        ship->kill(true); // drops the world reference and its registry entry: nothing outlives the test
        layout->drop();   // without the design library the ship held no reference of its own
    }
}

} // namespace
