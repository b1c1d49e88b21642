// The lobby window on the null device: its first rows, the row limit, the reset, teams, the mod and map lists with
// their settings panels, and saved setups written and read back.
#include <gtest/gtest.h>

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIComboBox.h>
#include <irrlicht/IGUIListBox.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/process_state.h"
#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "gui/settings_widgets.h"
#include "menus/internal/empire_settings_record.h"
#include "menus/internal/menus_state.h"
#include "menus/lobby/internal/empire_entry.h"
#include "menus/lobby/internal/lobby_window.h"
#include "tests/menus/lobby_fixture.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace menutest {
namespace {

// Runs the complete lobby window over a small data folder that is written before every test. The
// files have to exist before openLobby, because the window lists the maps and personalities it
// finds there. Tests reach the window through menusState.lobbyWindow, change records and widgets
// directly and then call its handlers. The chosen map lives in processOptions, which the window,
// the setup loader and the tests share, so several tests change it on purpose to see who sets it
// back.
void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The one game setting has the default 150, to which a reset must return.
const char* const gameLayout = R"(<settings><columns positions="10" widths="200"/>
  <range pos="0,0" tag="Systems" setting="SYSTEM_COUNT" min="20" max="400" default="150"/>
</settings>)";

// SEED stands in the advanced block and exists only in this map, while ARMS is also a setting of
// alpha. A test can thus tell a setting that goes with its map from one both maps have.
const char* const advancedMap = R"(<map name="Beta"><columns positions="10" widths="200"/>
  <spin pos="0,0" tag="Arms" setting="ARMS" min="2" max="6" default="3"/>
  <advanced width="400" height="100"><columns positions="10" widths="200"/>
    <input pos="0,0" tag="Seed" setting="SEED" min="0" max="1000000" default="0"/>
  </advanced>
</map>)";

class LobbyWindowTest : public LobbyFixture {
protected:
    void SetUp() override
    {
        LobbyFixture::SetUp();
        lobby.reset(); // the parts-only lobby of the fixture
        writeFile(data / "Game Data/main_menu.xml", gameLayout);
        writeFile(data / "Game Data/traits.xml", lobbyTraitsFile);
        writeFile(data / "Game Data/Script Data/empire_defaults.xml",
                  "<d><personality name=\"Calm\"/><personality name=\"Bold\"/><personality name=\"Sly\"/></d>");
        fs::copy_file(data / "flags.txt", data / "Game Data/EmpireFlags.txt");
        fs::copy_file(data / "portraits.txt", data / "Game Data/EmpirePortraits.txt");
        writeFile(data / "Maps/alpha.xml", "<map name=\"Alpha\"><columns positions=\"10\" widths=\"200\"/>"
                                           "<spin pos=\"0,0\" setting=\"ARMS\" min=\"2\" max=\"6\" default=\"4\"/></map>");
        writeFile(data / "Maps/alpha.as", "");
        writeFile(data / "Maps/beta.xml", advancedMap);
        writeFile(data / "Maps/beta.as", "");
        // Gamma has a script but no xml description, so it must not appear in the map list.
        writeFile(data / "Maps/gamma.as", "// a script without a description");
        foundationState.activeModName = "/";
        processOptions.mapName = "alpha.as";
        openLobby();
        // window() follows this pointer unchecked; a failed ASSERT in SetUp keeps the test body
        // from running.
        ASSERT_TRUE(menusState.lobbyWindow);
    }
    void TearDown() override
    {
        // The window is closed while the fixture's device and data are still there.
        closeLobbyWindow();
        LobbyFixture::TearDown();
    }

    LobbyWindow& window() const { return *menusState.lobbyWindow; }
    // The map's settings are searched before the game's, and an unknown name gives null. Tests
    // look a widget up anew for each use because a map change adds and removes widgets.
    ISettingsWidget* widget(const std::wstring& setting) const
    {
        for (auto* list : {&window().mapWidgets, &window().gameWidgets})
            for (const auto& w : *list)
                if (w->setting == setting)
                    return w.get();
        return nullptr;
    }
    void chooseMap(const std::wstring& script)
    {
        for (size_t i = 0; i < window().mapScripts.size(); ++i)
            if (window().mapScripts[i] == script)
                window().mapCombo->setSelected(irr::s32(i));
        // setSelected in code sends no event in Irrlicht, so the handler is called by hand. A
        // script that is not listed would leave the selection as it was.
        window().onMapChanged();
    }
};

TEST_F(LobbyWindowTest, ASinglePlayerLobbyOpensWithFourRowsOfDifferentEmpires)
{
    ASSERT_EQ(window().entries.size(), 4u);
    std::set<std::wstring> names;
    std::set<uint32_t> colours, flags, portraits;
    for (size_t i = 0; i < 4; ++i) {
        const EmpireSettings& s = *window().settings[i];
        // Entries and records are parallel lists: entry i must point at record i, not at a copy.
        EXPECT_EQ(window().entries[i]->settings, &s);
        EXPECT_EQ(s.team, int(i) + 1);
        EXPECT_EQ(s.isAI, i > 0);
        EXPECT_EQ(window().entries[i]->getRelativePosition().UpperLeftCorner.Y, 2 + 38 * int(i));
        names.insert(s.name);
        colours.insert(s.color);
        flags.insert(s.flag);
        portraits.insert(s.portrait);
    }
    EXPECT_TRUE(window().settings[0]->isLocalPlayer);
    EXPECT_FALSE(window().entries[0]->removable);
    EXPECT_EQ(names.size(), 4u);
    EXPECT_EQ(colours.size(), 4u);
    EXPECT_EQ(flags.size(), 4u);
    EXPECT_EQ(portraits.size(), 4u);
}

TEST_F(LobbyWindowTest, TwentyEightRowsDisableAddAIAndARemovalMovesTheRowsBelowUp)
{
    while (window().entries.size() < 28)
        window().addComputerPlayer();
    EXPECT_FALSE(window().addAIButton->isEnabled());
    // The call goes past the disabled button, so the limit has to hold in the function itself.
    window().addComputerPlayer();
    EXPECT_EQ(window().entries.size(), 28u) << "a 29th row is refused";
    // Row 11 lies directly below the one removed next; it must take index 10 and move up one row
    // height of 38 pixels.
    EmpireEntry* below = window().entries[11];
    const irr::core::recti was = below->getRelativePosition();
    window().removeEntry(window().settings[10].get());
    EXPECT_EQ(window().entries.size(), 27u);
    EXPECT_EQ(window().entries[10], below);
    EXPECT_EQ(below->getRelativePosition().UpperLeftCorner.Y, was.UpperLeftCorner.Y - 38);
    EXPECT_EQ(below->getRelativePosition().LowerRightCorner.Y, was.LowerRightCorner.Y - 38);
    EXPECT_EQ(below->getRelativePosition().UpperLeftCorner.X, was.UpperLeftCorner.X);
    EXPECT_TRUE(window().addAIButton->isEnabled());
}

TEST_F(LobbyWindowTest, ResetKeepsThePlayerAndGivesThreeNewComputerPlayers)
{
    window().addComputerPlayer();
    window().addComputerPlayer();
    // The address is compared after the reset, which has to keep this very record and not make an
    // equal one.
    EmpireSettings* own = window().settings[0].get();
    own->team = 7;
    widget(L"SYSTEM_COUNT")->value = 300;
    window().resetSetup();
    ASSERT_EQ(window().entries.size(), 4u);
    EXPECT_EQ(window().settings[0].get(), own);
    EXPECT_EQ(own->team, 7);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_TRUE(window().settings[i]->isAI);
        // The player holds team 7, so the three new rows take the smallest free teams, 1, 2 and 3.
        EXPECT_EQ(window().settings[i]->team, int(i));
    }
    EXPECT_EQ(widget(L"SYSTEM_COUNT")->value, 150);
}

TEST_F(LobbyWindowTest, TheNextFreeTeamIsTheSmallestUnused)
{
    struct Case {
        std::vector<int> teams;
        int next;
    };
    // {1, 3, 2} has no gap and gives 4 whatever its order; {2, 3} leaves 1 free. The loop below
    // only removes rows, so the longer case must come first.
    for (const Case& c : {Case{{1, 3, 2}, 4}, Case{{2, 3}, 1}}) {
        while (window().settings.size() > c.teams.size())
            window().removeEntry(window().settings.back().get());
        for (size_t i = 0; i < c.teams.size(); ++i)
            window().settings[i]->team = c.teams[i];
        EXPECT_EQ(window().nextFreeTeam(), c.next);
    }
}

TEST_F(LobbyWindowTest, OnlyTheStandardGameAndTheDescribedMapsAreListed)
{
    EXPECT_EQ(window().modCombo->getItemCount(), 1u);
    EXPECT_EQ(window().modNames, std::vector<std::wstring>{L"/"});
    EXPECT_EQ(window().mapScripts, (std::vector<std::wstring>{L"alpha.as", L"beta.as"}));
    EXPECT_EQ(window().personalityNames, (std::vector<std::wstring>{L"Calm", L"Bold", L"Sly"}));
}

TEST_F(LobbyWindowTest, AMapWithAdvancedSettingsShortensTheMapList)
{
    EXPECT_EQ(window().mapCombo->getRelativePosition().getWidth(), 376);
    EXPECT_FALSE(window().advancedButton->isVisible());
    chooseMap(L"beta.as");
    EXPECT_EQ(processOptions.mapName, "beta.as");
    // The list gives up 90 pixels of its 376 while the advanced button shows, and gets them back
    // with a map that has no such block.
    EXPECT_EQ(window().mapCombo->getRelativePosition().getWidth(), 286);
    EXPECT_EQ(window().mapCombo->getRelativePosition().getHeight(), 20);
    EXPECT_TRUE(window().advancedButton->isVisible());
    ASSERT_TRUE(widget(L"SEED"));
    chooseMap(L"alpha.as");
    EXPECT_EQ(window().mapCombo->getRelativePosition().getWidth(), 376);
    EXPECT_FALSE(window().advancedButton->isVisible());
    EXPECT_FALSE(widget(L"SEED"));
}

TEST_F(LobbyWindowTest, AModChangeRedrawsOnlyRandomNamesAndEmptiesTraits)
{
    EmpireEntry& named = *window().entries[1];
    EmpireEntry& random = *window().entries[2];
    // The name now differs from the row's last draw, so it counts as typed by hand and must
    // survive; row 2 still has its drawn name and gets a new one.
    named.settings->name = L"Kept";
    random.settings->traits[L"strong"] = nullptr;
    widget(L"SYSTEM_COUNT")->value = 222;
    window().onModChanged();
    EXPECT_EQ(named.settings->name, L"Kept");
    EXPECT_NE(named.lastRandomName, L"Kept");
    EXPECT_EQ(random.settings->name, random.lastRandomName);
    EXPECT_TRUE(random.settings->traits.empty());
    EXPECT_EQ(widget(L"SYSTEM_COUNT")->value, 222) << "the value survives a layout that has its setting";
}

TEST_F(LobbyWindowTest, ASavedSetupComesBackWithoutItsSeed)
{
    chooseMap(L"beta.as");
    EmpireSettings& first = *window().settings[1];
    first.team = 5;
    first.difficulty = 1;
    first.cheats = true;
    // The choice counts from 1, so 3 stands for Sly, the third name.
    first.personality = 3; // the last of the list
    window().settings[2]->name = L"Renamed";
    window().settings[3]->color = 0xFF123456;
    widget(L"SEED")->value = 42;
    widget(L"SEED")->showValue();
    widget(L"ARMS")->value = 5;
    widget(L"ARMS")->showValue();
    saveSetup(window(), L"mine.xml");
    const std::string text = qvtest::readFileBytes(root() / "Setups/mine.xml");
    ASSERT_EQ(text.rfind("<?xml", 0), 0u) << "8-bit text, not wide characters";
    // The first and the last match at the same place mean that there is no second one; the search
    // for Renamed then shows that there is one at all.
    EXPECT_EQ(text.find("<name "), text.rfind("<name ")) << "only the changed name";
    EXPECT_NE(text.find("Renamed"), std::string::npos);
    EXPECT_EQ(text.find("<color "), text.rfind("<color ")) << "only the changed colour";

    // Map, rows, row count and ARMS are all changed before loading, so each value checked
    // afterwards must come from the file.
    chooseMap(L"alpha.as");
    window().resetSetup();
    window().addComputerPlayer();
    widget(L"ARMS")->value = 2;
    loadSetupFile(window(), (root() / "Setups/mine.xml").string());
    // The fifth row added above has to go, since the file describes only four.
    ASSERT_EQ(window().entries.size(), 4u);
    EXPECT_EQ(processOptions.mapName, "beta.as");
    const EmpireSettings& back = *window().settings[1];
    EXPECT_EQ(back.team, 5);
    EXPECT_EQ(back.difficulty, 1);
    EXPECT_TRUE(back.cheats);
    EXPECT_EQ(back.personality, 3);
    EXPECT_EQ(window().settings[2]->name, L"Renamed");
    EXPECT_EQ(window().settings[3]->color, 0xFF123456u);
    EXPECT_EQ(window().settings[1]->name, window().entries[1]->lastRandomName) << "a random name stays random";
    EXPECT_EQ(widget(L"ARMS")->value, 5);
    // The saved 42 is gone and the map's default of 0 is back.
    EXPECT_EQ(widget(L"SEED")->value, 0) << "a setup never fixes the seed";
}

TEST_F(LobbyWindowTest, ThirtyComputerPlayersFillTheLobbyAndTheLastChangeTheTwentySeventh)
{
    std::string text = "<?xml version=\"1.0\"?><settings mod=\"/\" map=\"../../etc/passwd\"/>";
    // The lobby has 27 places beside the player. Elements 28 to 30 each overwrite the last row,
    // and since element i carries team i + 1, that row ends with 31.
    for (int i = 1; i <= 30; ++i)
        text += "<emp><team v=\"" + std::to_string(i + 1) + "\"/></emp>";
    writeFile(data / "thirty.xml", text);
    loadSetupFile(window(), (data / "thirty.xml").string());
    ASSERT_EQ(window().entries.size(), 28u);
    EXPECT_EQ(window().settings.back()->team, 31);
    EXPECT_EQ(processOptions.mapName, "alpha.as") << "a map that is not listed is never chosen";
}

TEST_F(LobbyWindowTest, SetupNamesStayInsideTheSetupsFolderAndOnlyXmlFilesAreListed)
{
    saveSetup(window(), L"../../outside.xml");
    // Only the last part of the given path is used, so the folders in front of it lead nowhere.
    EXPECT_TRUE(fs::exists(root() / "Setups/outside.xml"));
    EXPECT_FALSE(fs::exists(root() / "outside.xml"));
    writeFile(root() / "Setups/LOUD.XML", "<settings/>");
    writeFile(root() / "Setups/notes.txt", "");
    // A folder with a fitting name must not be listed either.
    fs::create_directories(root() / "Setups/x.xml");
    listSetups(window());
    std::vector<std::wstring> listed;
    for (irr::u32 i = 0; i < window().setupList->getItemCount(); ++i)
        listed.push_back(window().setupList->getListItem(i));
    // The extension is accepted in capitals and left out of the list, and notes.txt does not
    // appear.
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"LOUD", L"outside"}));
}

TEST_F(LobbyWindowTest, PlayWritesTheLastSetupThatTheNextLobbyReads)
{
    chooseMap(L"beta.as");
    window().settings[1]->team = 9;
    window().play();
    EXPECT_TRUE(window().started);
    EXPECT_TRUE(fs::exists(root() / "last_setup.xml"));
    // With alpha.as set here, beta.as can only return through the setup that play wrote.
    processOptions.mapName = "alpha.as";
    // This opens a second window, so any reference into the first would be stale; window() asks
    // for the current one each time.
    openLobby();
    EXPECT_EQ(processOptions.mapName, "beta.as");
    EXPECT_EQ(window().settings[1]->team, 9);
}

}
}
