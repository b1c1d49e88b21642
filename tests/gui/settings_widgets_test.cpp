// Settings layouts on the null driver: cells, groups, skipped sections, tabs, the advanced section, and each
// widget kind's values through store and load.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <filesystem>
#include <fstream>

#include "app/gui_event_type.h"
#include "app/process_state.h"
#include "gui/IGUIPageScrollBar.h"
#include "gui/IGUIPanel.h"
#include "gui/gui_callbacks.h"
#include "gui/internal/settings_widget_kinds.h"
#include "gui/settings_widgets.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"

namespace fs = std::filesystem;
using namespace irr;

namespace {

// Checks how XML settings layouts become GUI widgets, and how those widgets trade values with a
// registry of floats. Fixture tests mostly hand XML to build(), which writes it to a file, reads
// it back and refills the shared widget list; they then inspect positions, parents, texts or
// stored values. The working folder and the chosen map name belong to the whole process, so SetUp
// saves both and TearDown puts them back. Two plain tests check cell geometry and number text
// without a device.
class SettingsLayout : public testing::Test {
protected:
    void SetUp() override
    {
        // Layout files and the Maps folder are named by relative path, so each test runs inside
        // its temporary home.
        previousFolder = fs::current_path();
        fs::current_path(home.path());
        device = createDevice(video::EDT_NULL, core::dimension2du(800, 600));
        ASSERT_TRUE(device);
        gui = device->getGUIEnvironment();
        panel = gui->addStaticText(L"", {0, 0, 600, 500}, false, false, nullptr, -1);
        previousMap = processOptions.mapName;
    }
    void TearDown() override
    {
        // The widgets own elements of the device's GUI, so they must go before the device is
        // dropped.
        widgets.clear();
        device->drop();
        fs::current_path(previousFolder);
        processOptions.mapName = previousMap;
    }
    // Builds the layout `xml` into the panel (or with an advanced element); returns the widgets made now.
    SettingsWidgets& build(const std::string& xml, bool networkGame = false, gui::IGUIElement* advanced = nullptr,
                           bool* hasAdvanced = nullptr)
    {
        // The unnamed stream is flushed and closed at the end of this statement, so the reader
        // below finds a complete file.
        std::ofstream("layout.xml") << "<?xml version=\"1.0\"?>\n<map>\n" << xml << "\n</map>\n";
        io::IXMLReader* reader = gui->getFileSystem()->createXMLReader("layout.xml");
        EXPECT_TRUE(reader);
        // Cleared even when no reader was made, so a test can't see its previous build. References
        // to the old widgets die here.
        widgets.clear();
        if (reader) {
            buildSettingsPanel(*reader, {gui, panel, advanced, hasAdvanced, networkGame}, widgets);
            reader->drop();
        }
        return widgets;
    }
    template <class W>
    W& only()
    {
        // ASSERT macros can't be used in a function that returns a value, so the throw below ends
        // the test before a null is dereferenced.
        EXPECT_EQ(widgets.size(), 1u);
        W* w = widgets.empty() ? nullptr : dynamic_cast<W*>(widgets.front().get());
        if (!w)
            throw std::runtime_error("not the widget kind expected");
        return *w;
    }
    // Gives -999 for a name that was never stored, so one comparison checks either a value or its
    // absence.
    static float stored(NamedRegistry<float>& values, const wchar_t* name)
    {
        const int at = values.find(name);
        return at >= 0 ? values[size_t(at)].value : -999.0f;
    }

    qvtest::TempHome home;
    fs::path previousFolder;
    std::string previousMap;
    IrrlichtDevice* device = nullptr;
    gui::IGUIEnvironment* gui = nullptr;
    gui::IGUIElement* panel = nullptr;
    SettingsWidgets widgets;
};

TEST(LayoutCell, CellsFollowTheGridTheGroupOffsetsAndTheRules)
{
    // Rows start at 6, are 24 apart and 20 high: row 2 spans 6 + 2 * 24 = 54 to 74, and a row
    // offset of 3 moves it to 6 + 5 * 24 = 126. A column outside the grid, negative or too large
    // once the offset is added, becomes the last one.
    const SettingsGrid grid{{10, 200}, {180, 180}};
    struct Case {
        const wchar_t* pos;
        SettingsGrid grid;
        s32 column, row;
        core::recti cell;
    };
    // Text without both numbers gives the first cell and ignores the offsets. A grid without
    // columns, or with fewer widths than positions, gives a 100 by 15 cell at the origin.
    for (const Case& c : {Case{L"1,2", grid, 0, 0, {200, 54, 380, 74}},
                          Case{L"1,2", grid, 0, 3, {200, 126, 380, 146}},
                          Case{L" 1 , 2 ", grid, 0, 0, {200, 54, 380, 74}},
                          Case{L"5,0", grid, 0, 0, {200, 6, 380, 26}},
                          Case{L"-1,0", grid, 0, 0, {200, 6, 380, 26}},
                          Case{L"1,0", grid, 1, 0, {200, 6, 380, 26}},
                          Case{L"1", grid, 1, 3, {10, 6, 190, 26}},
                          Case{L"", grid, 0, 0, {10, 6, 190, 26}},
                          Case{L"1,2", SettingsGrid{}, 0, 0, {0, 0, 100, 15}},
                          Case{L"1,2", SettingsGrid{{10, 20}, {30}}, 0, 0, {0, 0, 100, 15}}})
        EXPECT_EQ(layoutCellRect(c.pos, c.grid, c.column, c.row), c.cell) << testing::PrintToString(std::wstring(c.pos));
}

TEST_F(SettingsLayout, GroupsOffsetTheirCellsAndSkippedSectionsLeaveThemAlone)
{
    // The outer group starts at row 3, so the tag lands at 6 + 3 * 24 = 78 and the input at 6 + 5
    // * 24 = 126. The nested group is skipped with its section, so its closing tag must not end
    // the outer group's offsets.
    const std::string xml = "<columns positions=\"10, 200\" widths=\"180,180\"/>\n"
                            "<group pos=\"0,3\">\n"
                            "  <multiplayer><group pos=\"1,1\"><tag pos=\"0,0\" text=\"net\"/></group></multiplayer>\n"
                            "  <singleplayer><tag pos=\"0,0\" text=\"alone\"/></singleplayer>\n"
                            "  <input pos=\"1,2\" setting=\"A\"/>\n"
                            "</group>\n"
                            "<input pos=\"1,2\" setting=\"B\"/>\n";
    build(xml);
    ASSERT_EQ(widgets.size(), 3u) << "multiplayer content is not built in a single-player game";
    EXPECT_EQ(static_cast<TagWidget&>(*widgets[0]).text()->getRelativePosition().UpperLeftCorner,
              core::position2di(10, 78));
    auto* inGroup = static_cast<InputWidget*>(widgets[1].get());
    auto* after = static_cast<InputWidget*>(widgets[2].get());
    EXPECT_EQ(inGroup->editBox()->getRelativePosition().UpperLeftCorner.Y, 126)
        << "a group skipped with its section does not close the group around it";
    EXPECT_EQ(inGroup->editBox()->getRelativePosition().LowerRightCorner, core::position2di(380, 146));
    EXPECT_EQ(after->editBox()->getRelativePosition().UpperLeftCorner.Y, 54) << "the group's offsets end with it";

    // Now the nested offsets count: column 0 + 1 and row 3 + 1 give x 200 and y 6 + 4 * 24 = 102.
    build(xml, true);
    ASSERT_EQ(widgets.size(), 3u);
    EXPECT_EQ(static_cast<TagWidget&>(*widgets[0]).text()->getRelativePosition(), core::recti(200, 102, 380, 122))
        << "a network game builds the multiplayer section, offsets added up";
}

TEST_F(SettingsLayout, WidgetsTakeIdsFromTheSharedCounterAndDisabledOnesStayDisabled)
{
    // This call uses up an id itself, so the first widget built gets the one after it.
    const int first = nextSettingsWidgetId() + 1;
    build("<columns positions=\"0\" widths=\"300\"/>\n"
          "<input pos=\"0,0\" setting=\"A\" enabled=\"FALSE\"/><checkbox pos=\"0,1\" setting=\"B\"/>");
    ASSERT_EQ(widgets.size(), 2u);
    auto& input = static_cast<InputWidget&>(*widgets[0]);
    auto& check = static_cast<CheckboxWidget&>(*widgets[1]);
    EXPECT_EQ(input.editBox()->getID(), first);
    EXPECT_EQ(check.checkBox()->getID(), first + 1);
    EXPECT_EQ(nextSettingsWidgetId(), first + 2);
    EXPECT_FALSE(input.editBox()->isEnabled());
    EXPECT_TRUE(check.checkBox()->isEnabled());
    // The two widgets account for three children of the panel, so one widget can own several
    // elements and must remove them all.
    const size_t children = panel->getChildren().size();
    widgets.clear();
    EXPECT_EQ(panel->getChildren().size(), children - 3) << "a deleted widget takes its parts away";
}

TEST_F(SettingsLayout, InputsTakeWhatFitsAndRefuseTheRest)
{
    struct Case {
        const char* attributes;
        const wchar_t* typed;
        float stored;
        const wchar_t* shownAfter;
    };
    const float nothing = -999.0f; // a refused text writes no setting
    // Text that isn't a number of the input's type stores nothing and the default returns, while
    // 11 with a maximum of 10 stores the default 5. "2e3" is accepted but read only up to the e,
    // as 2. Type names ignore case: "Float" takes a number too large for a 32-bit integer.
    for (const Case& c : {Case{"type=\"float\" default=\"7\"", L"2e3", 2.0f, L"2e3"},
                          Case{"default=\"7\"", L"2.5", nothing, L"7"},
                          Case{"default=\"7\"", L"", nothing, L"7"},
                          Case{"default=\"7\"", L"12x", nothing, L"7"},
                          Case{"type=\"Float\"", L"1000000000000", 1e12f, L"1000000000000"},
                          Case{"min=\"1\" max=\"10\" default=\"5\"", L"11", 5.0f, L"5"},
                          Case{"type=\"float\" default=\"0.25\"", L"0.5", 0.5f, L"0.5"}}) {
        build(std::string("<input setting=\"S\" ") + c.attributes + "/>");
        auto& input = only<InputWidget>();
        input.editBox()->setText(c.typed);
        NamedRegistry<float> values;
        input.storeValue(values);
        EXPECT_FLOAT_EQ(stored(values, L"S"), c.stored) << c.attributes << " typed " << testing::PrintToString(std::wstring(c.typed));
        // Accepted text stays as typed: 0.5 is not rewritten as the .5 that floatToWideString
        // gives.
        EXPECT_STREQ(input.editBox()->getText(), c.shownAfter) << c.attributes;
    }
}

TEST(FloatText, SixDecimalsWithoutZerosAtEitherEnd)
{
    // Trailing zeros go only after the point, so 100 keeps its own, and a value that rounds to
    // zero still gives "0", not an empty text. A leading zero goes only as the first character, so
    // -0.5 keeps it.
    const struct {
        float value;
        const wchar_t* text;
    } cases[] = {{0.5f, L".5"}, {0.05f, L".05"}, {-0.5f, L"-0.5"}, {2.5f, L"2.5"}, {1.25f, L"1.25"}, {10, L"10"},
                 {100, L"100"}, {0, L"0"}, {0.0000001f, L"0"}, {-3, L"-3"}};
    for (const auto& c : cases)
        EXPECT_EQ(floatToWideString(c.value), c.text) << c.value;
}

TEST_F(SettingsLayout, EachKindShowsAndStoresItsValue)
{
    NamedRegistry<float> values;
    build("<spin setting=\"S\" default=\"2.5\" digits=\"1\"/>");
    only<SpinWidget>().storeValue(values);
    EXPECT_FLOAT_EQ(stored(values, L"S"), 3.0f) << "an integer spin rounds half up";
    // Half up means towards positive infinity: -2.5 becomes -2, not -3. It replaces the 3 already
    // stored under S.
    build("<spin setting=\"S\" default=\"-2.5\" min=\"-10\" max=\"10\"/>");
    only<SpinWidget>().storeValue(values);
    EXPECT_FLOAT_EQ(stored(values, L"S"), -2.0f);

    // Slightly above 5 even as a float, so the box is checked only if the on value is compared
    // with a tolerance.
    values.getOrAdd(L"C").value = 5.000001f;
    build("<checkbox setting=\"C\" on=\"5\" off=\"2\"/>");
    auto& check = only<CheckboxWidget>();
    check.loadValue(values);
    EXPECT_TRUE(check.checkBox()->isChecked());
    check.checkBox()->setChecked(false);
    check.storeValue(values);
    EXPECT_FLOAT_EQ(stored(values, L"C"), 2.0f);

    // Options 1 and 2 share the value 2, and the later one is shown. Storing goes from the
    // selected index back to its value: index 0 gives 1.
    build("<select setting=\"P\"><option value=\"1\" tag=\"one\"/><option value=\"2\" tag=\"two\"/>"
          "<option value=\"2\" tag=\"also two\"/></select>");
    auto& select = only<SelectWidget>();
    select.value = 2.0f;
    select.showValue();
    EXPECT_EQ(select.comboBox()->getSelected(), 2) << "the last option of the value";
    select.comboBox()->setSelected(0);
    select.storeValue(values);
    EXPECT_FLOAT_EQ(stored(values, L"P"), 1.0f);

    // A float range maps its bounds to bar positions 0 to 100: (15 - 10) / (20 - 10) * 100 = 50.
    build("<range setting=\"R\" type=\"float\" min=\"10\" max=\"20\" default=\"15\"/>");
    EXPECT_EQ(only<RangeWidget>().scrollBar()->getPos(), 50);
    EXPECT_STREQ(only<RangeWidget>().valueText()->getText(), L"15");
}

TEST_F(SettingsLayout, LoadingTakesTheStoredValueOrTheDefault)
{
    // Only A is in the registry, so its 3 beats the default 9, while B falls back to 8.
    NamedRegistry<float> values;
    values.getOrAdd(L"A").value = 3.0f;
    build("<input setting=\"A\" default=\"9\"/><input setting=\"B\" default=\"8\"/><tag text=\"x\"/>");
    for (auto& w : widgets)
        w->loadValue(values);
    EXPECT_STREQ(static_cast<InputWidget&>(*widgets[0]).editBox()->getText(), L"3");
    EXPECT_STREQ(static_cast<InputWidget&>(*widgets[1]).editBox()->getText(), L"8");
    NamedRegistry<float> out;
    for (auto& w : widgets)
        w->storeValue(out);
    EXPECT_EQ(out.size(), 2u) << "a tag stores nothing";
    EXPECT_FLOAT_EQ(stored(out, L"A"), 3.0f);
    EXPECT_FLOAT_EQ(stored(out, L"B"), 8.0f);
}

TEST_F(SettingsLayout, ARangeFollowsItsBarAndLeavesTheCallbackTableWithIt)
{
    build("<range setting=\"R\" type=\"float\" min=\"10\" max=\"20\" default=\"15\"/>");
    auto& range = only<RangeWidget>();
    const int id = range.scrollBar()->getID();
    const GuiCallbackEntry* entry = findGuiCallback(id);
    ASSERT_TRUE(entry);
    // Position 80 between 10 and 20 means 10 + 0.8 * 10 = 18. The test hands the scrolled event to
    // the callback itself.
    range.scrollBar()->setPos(80);
    GUIEvent scrolled;
    scrolled.Caller = range.scrollBar();
    scrolled.EventType = GEVT_Scrolled;
    EXPECT_FALSE(runGuiCallback(*entry, scrolled)) << "the event goes on";
    EXPECT_FLOAT_EQ(range.value, 18.0f);
    widgets.clear();
    EXPECT_EQ(findGuiCallback(id), nullptr) << "a deleted range leaves no entry that names it";

    build("<range setting=\"R\" type=\"float\" min=\"5\" max=\"5\" default=\"5\"/>");
    EXPECT_EQ(only<RangeWidget>().scrollBar()->getPos(), 0) << "equal ends: position 0, not a division by zero";
    // Without the float type the bar position is the value itself, not a share of 100.
    build("<range setting=\"R\" default=\"3\"/>");
    EXPECT_EQ(only<RangeWidget>().scrollBar()->getPos(), 3) << "missing bounds do not overflow an integer bar";
}

TEST_F(SettingsLayout, RandomDefaultsStayWithinTheirBounds)
{
    for (int i = 0; i < 20; ++i) {
        build("<input setting=\"S\" type=\"float\" min=\"10\" max=\"20\" default=\"rand\"/>");
        const float v = only<InputWidget>().value;
        EXPECT_GE(v, 10.0f);
        EXPECT_LE(v, 20.0f);
    }
}

TEST_F(SettingsLayout, TabsHoldScrollingPanelsAndTheAdvancedSectionGoesWhereItIsSent)
{
    // Row 9 would start at 6 + 9 * 24 = 222, well below the control's bottom edge at 6 + 24 * 3 +
    // 35 = 113.
    build("<columns positions=\"0\" widths=\"300\"/><tabs pos=\"0,0\" height=\"3\"><tab tag=\"First\">"
          "<input pos=\"0,9\" setting=\"A\"/></tab></tabs><input pos=\"0,1\" setting=\"B\"/>");
    // Widgets follow document order: the tab control, the input inside the tab, the input after
    // it. The tab itself adds none.
    ASSERT_EQ(widgets.size(), 3u);
    auto& tabs = static_cast<TabControlWidget&>(*widgets[0]);
    EXPECT_EQ(tabs.control()->getRelativePosition().LowerRightCorner.Y, 6 + 24 * 3 + 35);
    ASSERT_EQ(tabs.control()->getTabCount(), 1);
    gui::IGUIElement* tabPanel = static_cast<InputWidget&>(*widgets[1]).editBox()->getParent();
    EXPECT_EQ(tabPanel->getParent(), tabs.control()->getTab(0));
    EXPECT_TRUE(static_cast<gui::IGUIPanel*>(tabPanel)->getVerticalScrollBar()->isVisible())
        << "row 9 reaches past the tab: the panel scrolls";
    EXPECT_EQ(static_cast<InputWidget&>(*widgets[2]).editBox()->getParent(), panel) << "after the tab, the panel";

    const std::string advancedLayout = "<columns positions=\"40\" widths=\"300\"/><advanced width=\"200\" "
                                       "height=\"100\"><input pos=\"0,1\" setting=\"A\"/></advanced>"
                                       "<input pos=\"0,1\" setting=\"B\"/>";
    bool hasAdvanced = false;
    // With no element to receive it, the section is built in the panel on the surrounding grid, so
    // the right edge is 40 + 300 = 340.
    build(advancedLayout, false, nullptr, &hasAdvanced);
    EXPECT_TRUE(hasAdvanced);
    EXPECT_EQ(static_cast<InputWidget&>(*widgets[0]).editBox()->getParent(), panel);
    EXPECT_EQ(static_cast<InputWidget&>(*widgets[0]).editBox()->getRelativePosition().LowerRightCorner.X, 340);

    gui::IGUIElement* advanced = gui->addStaticText(L"", {0, 0, 10, 10}, false, false, nullptr, -1);
    // A given element is resized to 200 by 100 and centred: (800 - 200) / 2 = 300, (600 - 100) / 2
    // = 250. Its input gets the gridless 100 by 15 cell although it asks for row 1.
    build(advancedLayout, false, advanced);
    EXPECT_EQ(advanced->getRelativePosition(), core::recti(300, 250, 500, 350)) << "centred on the 800 x 600 screen";
    EXPECT_EQ(static_cast<InputWidget&>(*widgets[0]).editBox()->getParent(), advanced);
    EXPECT_EQ(static_cast<InputWidget&>(*widgets[0]).editBox()->getRelativePosition().LowerRightCorner,
              core::position2di(100, 15)) << "the section starts without a grid";
    EXPECT_EQ(static_cast<InputWidget&>(*widgets[1]).editBox()->getParent(), panel);
}

TEST_F(SettingsLayout, TheDefaultMapMustBeAMapFileByItsPlainName)
{
    fs::create_directories("Maps");
    std::ofstream("Maps/ring.as") << "// a map\n";
    // This file exists, so "../outside.as" is refused for its path, not for being absent.
    std::ofstream("outside.as") << "// not a map\n";
    struct Case {
        const char* map;
        const char* expected;
    };
    for (const Case& c : {Case{"ring.as", "ring.as"}, Case{"../outside.as", "kept.as"}, Case{"missing.as", "kept.as"},
                          Case{"/etc/passwd", "kept.as"}, Case{"", "kept.as"}, Case{"Maps\\ring.as", "kept.as"}}) {
        // Reset for each case, or the accepted ring.as would show through the refused ones.
        processOptions.mapName = "kept.as";
        build(std::string("<default map=\"") + c.map + "\"/>");
        EXPECT_EQ(processOptions.mapName, c.expected) << c.map;
    }
}

// The shipped layouts: the new game's settings and the spiral map's, with its tabs and advanced section.
TEST_F(SettingsLayout, TheShippedLayoutsBuildTheSettingsTheGameReads)
{
    // The shipped files lie beside the program, while the working folder is the temporary home.
    const fs::path content = fs::path(qvtest::programPath()).parent_path();
    struct Case {
        const char* file;
        std::vector<std::wstring> settings;
        bool advanced;
    };
    for (const Case& c : {Case{"Game Data/main_menu.xml",
                               {L"FLIGHT_MESSAGE", L"GAME_CONTACT_START", L"GAME_HOSTILE_START",
                                L"RES_START_LEVEL"},
                               false},
                          Case{"Maps/spiral.xml",
                               {L"GAME_BLOCKADES", L"GAME_BLOCKADE_RATIO", L"LIMIT_SHIPS", L"SEED", L"SPIRAL_ARMS",
                                L"SYSTEM_COUNT"},
                               true}}) {
        io::IXMLReader* reader = gui->getFileSystem()->createXMLReader((content / c.file).c_str());
        ASSERT_TRUE(reader) << c.file;
        gui::IGUIElement* advanced = gui->addStaticText(L"", {0, 0, 10, 10}, false, false, nullptr, -1);
        bool hasAdvanced = false;
        processOptions.mapName = "none";
        fs::create_directories("Maps");
        // A default map is taken only if Maps holds its file, so the spiral layout needs one here.
        std::ofstream("Maps/spiral.as") << "// stands in for the map script\n";
        widgets.clear();
        buildSettingsPanel(*reader, {gui, panel, advanced, &hasAdvanced, false}, widgets);
        reader->drop();
        NamedRegistry<float> values;
        for (auto& w : widgets)
            w->storeValue(values);
        std::vector<std::wstring> names;
        for (const auto& v : values)
            names.push_back(v.name);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.settings) << c.file;
        EXPECT_EQ(hasAdvanced, c.advanced) << c.file;
        if (c.advanced) {
            EXPECT_EQ(processOptions.mapName, "spiral.as");
        }
    }
    // The widgets are still those of the last layout, the spiral map's, and were never loaded, so
    // they store their defaults.
    NamedRegistry<float> defaults;
    for (auto& w : widgets)
        w->storeValue(defaults);
    EXPECT_FLOAT_EQ(stored(defaults, L"SYSTEM_COUNT"), 150.0f);
}

}
