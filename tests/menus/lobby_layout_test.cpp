// The lobby with the shipped settings layouts, maps, colours and English texts on the null device: one control per
// game setting and settings that fit their panels.
#include <gtest/gtest.h>

#include <irrlicht/IGUIComboBox.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/process_state.h"
#include "foundation/localisation.h"
#include "foundation/mods.h"
#include "foundation/text_convert.h"
#include "gui/IGUIPageScrollBar.h"
#include "gui/IGUIPanel.h"
#include "gui/settings_widgets.h"
#include "menus/empire_settings_record.h"
#include "menus/lobby/lobby_window.h"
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
        activeModName = "/";
        processOptions.mapName = "ring.as";
        openLobby();
        ASSERT_TRUE(lobbyWindow);
    }
    void TearDown() override
    {
        closeLobbyWindow();
        writeFile(data / "empty_locale.txt", "");
        loadLocaleFile((data / "empty_locale.txt").string(), true); // later tests see the keys themselves
        // The lobby put the English texts there.
        defaultRaceName = keptRaceName;
        defaultRaceDescription = keptRaceDescription;
        defaultRaceHistory = keptRaceHistory;
        LobbyFixture::TearDown();
    }

    LobbyWindow& window() const { return *lobbyWindow; }
    void chooseMap(size_t index)
    {
        window().mapCombo->setSelected(s32(index));
        window().onMapChanged();
    }
    std::string mapName(size_t index) const
    {
        return toNarrow(window().mapScripts[index]);
    }
    const std::wstring keptRaceName = defaultRaceName, keptRaceDescription = defaultRaceDescription,
                       keptRaceHistory = defaultRaceHistory;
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

}
}
