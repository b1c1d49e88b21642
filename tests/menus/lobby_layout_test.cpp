// The lobby with the shipped settings layouts, maps, colours and English texts on the null device: one control per
// game setting, settings that fit their panels, headings over the columns they name, and every empire a colour of
// its own that looks owned.
#include <gtest/gtest.h>

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUICheckBox.h>
#include <irrlicht/IGUIComboBox.h>
#include <irrlicht/IGUIEditBox.h>
#include <irrlicht/IGUIFont.h>
#include <irrlicht/IGUISkin.h>
#include <irrlicht/IGUISpinBox.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "app/process_state.h"
#include "empire/empire_pools.h"
#include "foundation/foundation_state.h"
#include "foundation/localisation.h"
#include "foundation/mods.h"
#include "foundation/random.h"
#include "foundation/text_convert.h"
#include "gui/IGUIExtendedText.h"
#include "gui/IGUIPageScrollBar.h"
#include "gui/IGUIPanel.h"
#include "gui/settings_widgets.h"
#include "menus/internal/empire_settings_record.h"
#include "menus/internal/menus_state.h"
#include "menus/lobby/internal/empire_colour_choice.h"
#include "menus/lobby/internal/empire_entry.h"
#include "menus/lobby/internal/lobby_window.h"
#include "tests/menus/lobby_fixture.h"
#include "tests/support/temp_home.h"

namespace fs = std::filesystem;
using namespace irr;

namespace menutest {
namespace {

void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A font that draws nothing and keeps where each text went; 7 pixels a character.
class RecordingFont : public gui::IGUIFont {
public:
    struct Drawn {
        std::wstring text;
        core::recti at;
    };
    void draw(const core::stringw& text, const core::recti& position, video::SColor, bool, bool,
              const core::recti*) override
    {
        drawn.push_back({text.c_str(), position});
    }
    core::dimension2du getDimension(const wchar_t* text) const override
    {
        return {u32(7 * std::wcslen(text)), 14};
    }
    s32 getCharacterFromPos(const wchar_t*, s32 x) const override { return x / 7; }
    void setKerningWidth(s32) override {}
    void setKerningHeight(s32) override {}
    s32 getKerningWidth(const wchar_t*, const wchar_t*) const override { return 0; }
    s32 getKerningHeight() const override { return 0; }
    void setInvisibleCharacters(const wchar_t*) override {}

    std::vector<Drawn> drawn;
};

class ShippedLobby : public LobbyFixture {
protected:
    void SetUp() override
    {
        LobbyFixture::SetUp();
        lobby.reset(); // the parts-only lobby of the fixture
        for (const char* shipped : {"Game Data/main_menu.xml", "Game Data/EmpireColors.txt", "Maps/ring.xml",
                                    "Maps/ring.as", "Maps/spiral.xml", "Maps/spiral.as"}) {
            fs::create_directories((data / shipped).parent_path());
            fs::copy_file(qvtest::sourceDir() / shipped, data / shipped, fs::copy_options::overwrite_existing);
        }
        writeFile(data / "Game Data/traits.xml", lobbyTraitsFile);
        writeFile(data / "Game Data/Script Data/empire_defaults.xml", "<d><personality name=\"Calm\"/></d>");
        fs::copy_file(data / "flags.txt", data / "Game Data/EmpireFlags.txt");
        fs::copy_file(data / "portraits.txt", data / "Game Data/EmpirePortraits.txt");
        ASSERT_TRUE(loadLocaleFile((qvtest::sourceDir() / "Locales/english.txt").string(), true));
        foundationState.activeModName = "/";
        processOptions.mapName = "ring.as";
        openLobby();
        ASSERT_TRUE(menusState.lobbyWindow);
    }
    void TearDown() override
    {
        closeLobbyWindow();
        writeFile(data / "empty_locale.txt", "");
        loadLocaleFile((data / "empty_locale.txt").string(), true); // later tests see the keys themselves
        // The lobby put the English texts there.
        menusState.defaultRaceName = keptRaceName;
        menusState.defaultRaceDescription = keptRaceDescription;
        menusState.defaultRaceHistory = keptRaceHistory;
        LobbyFixture::TearDown();
    }

    LobbyWindow& window() const { return *menusState.lobbyWindow; }
    void chooseMap(size_t index)
    {
        window().mapCombo->setSelected(s32(index));
        window().onMapChanged();
    }
    std::string mapName(size_t index) const
    {
        return toNarrow(window().mapScripts[index]);
    }
    static void seedDraws(std::uint32_t seed) { mtSeed(threadRandom(), seed); }

    const std::wstring keptRaceName = menusState.defaultRaceName,
                       keptRaceDescription = menusState.defaultRaceDescription,
                       keptRaceHistory = menusState.defaultRaceHistory;
};

// Every panel at or below the element, the element included.
void collectPanels(gui::IGUIElement* element, std::vector<gui::IGUIPanel*>& panels)
{
    if (auto* panel = dynamic_cast<gui::IGUIPanel*>(element))
        panels.push_back(panel);
    for (gui::IGUIElement* child : element->getChildren())
        collectPanels(child, panels);
}

// A setting that two controls edit keeps only the value of the one stored last, whatever the other shows: the
// galaxy's size belongs to the map, and the size the player sets there is the size the game gets.
TEST_F(ShippedLobby, EachSettingHasOneControlAndTheMapsGalaxySizeActs)
{
    ASSERT_GE(window().mapScripts.size(), 2u) << "the ring and the spiral";
    for (size_t map = 0; map < window().mapScripts.size(); ++map) {
        chooseMap(map);
        std::map<std::wstring, int> controls;
        for (const auto* list : {&window().mapWidgets, &window().gameWidgets})
            for (const auto& widget : *list)
                if (!widget->setting.empty())
                    ++controls[widget->setting];
        for (const auto& [setting, count] : controls)
            EXPECT_EQ(count, 1) << mapName(map) << ": controls of " << toNarrow(setting);
        ISettingsWidget* systems = nullptr;
        for (const auto& widget : window().mapWidgets)
            if (widget->setting == L"SYSTEM_COUNT")
                systems = widget.get();
        ASSERT_TRUE(systems) << mapName(map) << " offers the galaxy's size beside the map";
        systems->value = 20;
        systems->showValue();
        NamedRegistry<float> values;
        window().storeWidgets(values);
        const int at = values.find(L"SYSTEM_COUNT");
        ASSERT_GE(at, 0) << mapName(map);
        EXPECT_FLOAT_EQ(values[size_t(at)].value, 20.0f) << mapName(map);
    }
}

// The settings panels (and the panels of a map's tabs) have room for their columns: nothing waits behind a
// sideways scroll bar.
TEST_F(ShippedLobby, EverySettingShowsWithoutScrollingSideways)
{
    for (size_t map = 0; map < window().mapScripts.size(); ++map) {
        chooseMap(map);
        std::vector<gui::IGUIPanel*> panels;
        collectPanels(window().gameSettingsPanel, panels);
        collectPanels(window().mapSettingsPanel, panels);
        ASSERT_GE(panels.size(), 2u);
        for (size_t i = 0; i < panels.size(); ++i) {
            EXPECT_FALSE(panels[i]->getHorizontalScrollBar()->isVisible())
                << mapName(map) << ": panel " << i << (i == 0 ? " (game settings)" : "") << ", "
                << panels[i]->getAbsolutePosition().getWidth() << " wide";
        }
    }
}

// Each heading stands over what the rows show beneath it: a human row's race sits with the computers' difficulty,
// and the column saying who plays a row has a heading of its own.
TEST_F(ShippedLobby, EachHeadingStandsOverTheColumnItNames)
{
    ASSERT_GE(window().entries.size(), 2u);
    EmpireEntry& human = *window().entries[0];
    EmpireEntry& computer = *window().entries[1];
    ASSERT_TRUE(human.settings->isLocalPlayer);
    ASSERT_TRUE(computer.settings->isAI);
    human.settings->raceName = L"Quorvani";

    // The headings' tab stops, from the left of the headings (each label is narrower than the gap to the next).
    std::vector<std::pair<s32, std::wstring>> headings;
    const std::wstring text = translate(L"#LW_Headings");
    const std::wregex tab(L"#tab:([0-9]+)#([^#]*)");
    for (std::wsregex_iterator it(text.begin(), text.end(), tab), end; it != end; ++it)
        headings.emplace_back(window().headings->getAbsolutePosition().UpperLeftCorner.X + std::stoi((*it)[1]),
                              (*it)[2]);
    ASSERT_FALSE(headings.empty()) << "no headings text";
    // The heading over a column starting at x: the last one beginning left of it, give or take a field's margin
    // (a check box's text begins after its box).
    const auto headingOver = [&](s32 x) {
        std::wstring over = L"(none)";
        for (const auto& [left, label] : headings)
            if (left <= x + 12)
                over = label;
        return toNarrow(over);
    };

    auto* font = new RecordingFont;
    gui::IGUISkin* skin = device->getGUIEnvironment()->getSkin();
    gui::IGUIFont* was = skin->getFont();
    was->grab();
    skin->setFont(font);
    device->getGUIEnvironment()->drawAll();
    skin->setFont(was);
    was->drop();
    const auto drawnAt = [&](const std::wstring& what) {
        for (const RecordingFont::Drawn& d : font->drawn)
            if (d.text == what)
                return d.at.UpperLeftCorner.X;
        ADD_FAILURE() << "never drawn: " << toNarrow(what);
        return s32(-1000);
    };
    const auto left = [](const gui::IGUIElement* e) { return e->getAbsolutePosition().UpperLeftCorner.X; };

    struct Case {
        const char* what;
        s32 x;
        const char* word; // in the heading over it
    };
    const Case cases[] = {
        {"the empire's name", left(human.nameBox), "Empire"},
        {"the team", left(human.teamBox), "Team"},
        {"who plays a human row", drawnAt(translate(L"#LW_HumanPlayer")), "Played by"},
        {"who plays a computer row", drawnAt(translate(L"#LW_AIPlayer")), "Played by"},
        {"a human row's race", drawnAt(L"Quorvani"), "Race"},
        {"a computer's difficulty", left(computer.difficultyBox), "Difficulty"},
        {"a computer's personality", left(computer.personalityBox), "Personality"},
        {"a computer's cheats", left(computer.cheatsBox), "Cheats"},
    };
    font->drop();
    for (const Case& c : cases)
        EXPECT_NE(headingOver(c.x).find(c.word), std::string::npos)
            << c.what << " at " << c.x << " stands under \"" << headingOver(c.x) << "\"";
}

// However the draws fall, a full lobby gives every empire its own colour, none passing for unowned space or white,
// and no two told apart only by a shade.
TEST_F(ShippedLobby, AFullLobbyGivesEveryEmpireItsOwnClearColour)
{
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        seedDraws(seed);
        window().resetSetup();
        while (window().entries.size() < mostLobbyRows)
            window().addComputerPlayer();
        std::set<uint32_t> colours;
        for (size_t i = 0; i < window().settings.size(); ++i) {
            const uint32_t colour = window().settings[i]->color;
            colours.insert(colour);
            for (const uint32_t unowned : {firstSpecialEmpireColor(), 0xFFFFFFFFu})
                EXPECT_GE(colourDifference(colour, unowned), unownedColourMargin)
                    << "seed " << seed << ", row " << i << std::hex << ": " << colour << " beside " << unowned;
            for (size_t j = 0; j < i; ++j)
                EXPECT_GE(colourDifference(colour, window().settings[j]->color), empireColourMargin)
                    << "seed " << seed << std::hex << ": rows " << i << " and " << j << ", " << colour;
        }
        EXPECT_EQ(colours.size(), window().settings.size()) << "seed " << seed;
    }
}

// A pool of a mod's own: space's colour, one close to it, white, red, a shade of red, blue and green. Whatever is
// drawn, the first three rows take blue, green and one of the reds; a fourth row takes the other red rather than
// a colour in use or one that looks unowned; past the last such colour a row repeats one, never an unowned one.
TEST_F(ShippedLobby, RowsTakeTheColoursThatStandApartFirst)
{
    writeFile(data / "Game Data/EmpireColors.txt", "FF A0 A0 A8\nFF A0 A0 A8\nFF A4 A2 AA\nFF FF FF FF\n"
                                                   "FF FF 00 00\nFF F0 10 08\nFF 00 60 FF\nFF 00 C0 00\n");
    loadEmpireColors();
    const std::set<uint32_t> owned = {0xFFFF0000, 0xFFF01008, 0xFF0060FF, 0xFF00C000};
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        seedDraws(seed);
        while (window().entries.size() > 1)
            window().removeEntry(window().settings.back().get());
        window().entries[0]->randomizeIdentity();
        window().addComputerPlayer();
        window().addComputerPlayer();
        std::set<uint32_t> first;
        for (const auto& s : window().settings)
            first.insert(s->color);
        ASSERT_EQ(first.size(), 3u) << "seed " << seed;
        EXPECT_TRUE(first.count(0xFF0060FF) && first.count(0xFF00C000)) << "seed " << seed;
        EXPECT_EQ(first.count(0xFFFF0000) + first.count(0xFFF01008), 1u) << "seed " << seed;
        window().addComputerPlayer();
        const uint32_t fourth = window().settings.back()->color;
        EXPECT_TRUE(owned.count(fourth) && !first.count(fourth)) << "seed " << seed << std::hex << ": " << fourth;
        window().addComputerPlayer();
        const uint32_t fifth = window().settings.back()->color;
        EXPECT_TRUE(owned.count(fifth)) << "seed " << seed << std::hex << ": " << fifth;
    }
}

}
}
