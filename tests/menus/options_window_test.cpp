// The options window: opening, the bound settings, Save and Close, and each page's rules.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <filesystem>

#include "app/config_settings.h"
#include "app/config_update.h"
#include "app/gui_event_type.h"
#include "menus/internal/menus_state.h"
#include "menus/internal/options_pages.h"
#include "menus/internal/options_values.h"
#include "menus/internal/options_window.h"
#include "render/orbit_camera.h"
#include "render/render_state.h"
#include "tests/menus/options_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using menutest::OptionsFixture;
using irr::gui::EGUIET_CHECK_BOX;
using irr::gui::EGUIET_COMBO_BOX;
using irr::gui::EGUIET_EDIT_BOX;

// Drives the open window the way a player would and checks where each setting ends up. open()
// builds the window, then toggle, choose, scroll and type act on the element with a given id.
// Results are read in separate places: windowValue for what the window holds, fileValue for the
// file on disk, and configSettings or renderState for the live values. An edit reaches the
// window's value and the live variable at once, but the file only on Save. The OptionsValues tests
// need no window and call the value helpers directly.
class OptionsWindowTest : public OptionsFixture {};

TEST_F(OptionsWindowTest, ATickedBoxStoresItsVariableTheRightWayRound)
{
    // For the rows marked inverted, the box says the opposite of its key, so ticking it stores
    // "false".
    const struct {
        int id;
        const char* section;
        const char* key;
        bool* variable;
        const char* stored; // after ticking the box
    } cases[] = {
        {idTurnShips, "General", "bFakeRotation", &configSettings.bFakeRotation, "false"}, // inverted
        {idCentralZoom, "Controls", "bCentralZoomOut", &configSettings.bCentralZoomOut, "false"}, // inverted
        {idEdgeScroll, "Controls", "bEdgeScroll", &configSettings.bEdgeScroll, "true"},
        {idServerAutosave, "General", "bServerAutosave", &configSettings.bServerAutosave, "true"},
    };
    open();
    for (const auto& c : cases) {
        toggle(c.id, true);
        EXPECT_EQ(windowValue(c.section, c.key), c.stored) << c.key;
        // The variable is compared with the stored text, not with the box, so the inversion may
        // happen only once: ticking idTurnShips must give "false" in the window and false in
        // bFakeRotation.
        EXPECT_EQ(*c.variable, std::string(c.stored) == "true") << c.key;
    }
}

TEST_F(OptionsWindowTest, CloseWithoutSaveKeepsTheFileButNotTheVariable)
{
    // Starts true so that the false read below can only come from unticking the box.
    configSettings.bEdgeScroll = true;
    open();
    toggle(idEdgeScroll, false);
    EXPECT_FALSE(configSettings.bEdgeScroll);
    // The Close button shares its id with the window, so the element type is what picks it out.
    irr::gui::IGUIElement* close = element(optionsWindowId, irr::gui::EGUIET_BUTTON);
    ASSERT_NE(close, nullptr);
    fire(close, GEVT_Clicked);
    EXPECT_EQ(menusState.optionsWindow, nullptr);
    EXPECT_EQ(fileValue("Controls", "bEdgeScroll"), "true");
    // Close undoes nothing: the live value stays false while the file still says true.
    EXPECT_FALSE(configSettings.bEdgeScroll);
}

// The window writes only the keys it changed over the file as it is now: a key another writer set while the
// window was open (the script's freeform switch) is kept.
TEST_F(OptionsWindowTest, SaveKeepsWhatOtherWritersChangedMeanwhile)
{
    open();
    toggle(idEdgeScroll, false);
    ASSERT_TRUE(updateConfigValue("General", "bFreeformCamera", "true"));
    irr::gui::IGUIElement* save = element(optionsSaveId, irr::gui::EGUIET_BUTTON);
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(fire(save, GEVT_Clicked));
    EXPECT_EQ(fileValue("Controls", "bEdgeScroll"), "false");
    EXPECT_EQ(fileValue("General", "bFreeformCamera"), "true");
    // A key that neither writer touched survives too, so Save merges into the file and does not
    // replace it with the changed keys alone.
    EXPECT_EQ(fileValue("General", "fAutosaveInterval"), "5");
}

TEST_F(OptionsWindowTest, TheTitleBarCloseLeavesTheRemovalToTheWindow)
{
    irr::gui::IGUIElement* root = device->getGUIEnvironment()->getRootGUIElement();
    open();
    irr::gui::IGUIWindow* window = menusState.optionsWindow->window;
    // The extra reference keeps the element alive after it leaves the tree, so that its parent and
    // children can still be read; each grab() here is paired with a drop().
    window->grab();
    // On this path the window itself is the sender and is still handling the event, so the handler
    // clears the state and the children but leaves the element under the root.
    fire(window, GEVT_Closed);
    EXPECT_EQ(menusState.optionsWindow, nullptr);
    EXPECT_EQ(window->getParent(), root) << "the window removes itself after the event";
    EXPECT_TRUE(window->getChildren().empty());
    // fire() delivers only the event, so the test does the removal that would follow a real title
    // bar close.
    window->remove();
    window->drop();

    open();
    window = menusState.optionsWindow->window;
    window->grab();
    // Here the sender is a button, and no self-removal of the window follows. The handler has to
    // detach it, which leaves it without a parent.
    fire(element(optionsWindowId, irr::gui::EGUIET_BUTTON), GEVT_Clicked);
    EXPECT_EQ(menusState.optionsWindow, nullptr);
    EXPECT_EQ(window->getParent(), nullptr) << "the Close button removes the window";
    window->drop();
}

TEST_F(OptionsWindowTest, OpeningIsRefusedWhileOpenAndWithoutAReadableFile)
{
    open();
    OptionsWindow* first = menusState.optionsWindow;
    // The result is the error text; an empty string means the window opened. A refused call must
    // leave the open window in place.
    EXPECT_EQ(openOptionsWindow(configPath()), "Only one menu may be opened at a time.");
    EXPECT_EQ(menusState.optionsWindow, first);
    // Without this the calls below would be refused for the open window and never get as far as
    // the file.
    closeOptionsWindow();
    const std::string missing = (home.path() / "nowhere/config.cfg").string();
    // A folder exists but cannot be read as a file, so a check for existence alone would let this
    // path through.
    const std::string folder = home.path().string();
    for (const std::string& path : {missing, folder}) {
        EXPECT_EQ(openOptionsWindow(path), "Ini file could not be opened") << path;
        EXPECT_EQ(menusState.optionsWindow, nullptr);
    }
}

TEST_F(OptionsWindowTest, ASaveThatCannotBeWrittenIsLoggedAndKeepsTheWindow)
{
    const std::filesystem::path folder = home.path() / "gone";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "config.cfg").string();
    writeConfig("");
    std::filesystem::copy_file(configPath(), path);
    ASSERT_EQ(openOptionsWindow(path), "");
    toggle(idEdgeScroll, false);
    // The folder goes, not just the file: with the folder still there, a writer could simply
    // create the file anew.
    std::filesystem::remove_all(folder);
    qvtest::LogCapture log;
    EXPECT_FALSE(saveOptionsWindow());
    EXPECT_NE(log.text().find(path + " could not be opened\n"), std::string::npos) << log.text();
    ASSERT_NE(menusState.optionsWindow, nullptr);
    ASSERT_FALSE(menusState.optionsWindow->changes.empty()) << "kept for the next Save";
    // The edit is still the last pending change, so a later Save can write it.
    EXPECT_EQ(menusState.optionsWindow->changes.back().key, "bEdgeScroll");
}

TEST(OptionsValues, OfferedSizesFitTheDesktopAndEndWithItOnce)
{
    // A size is offered only if both its width and its height fit. On 1600x900, 1280x960 and
    // 1280x1024 are narrow enough but too tall and drop out, while 1440x900 stays because an equal
    // height fits. The desktop's own size comes last.
    const struct {
        WindowSize desktop;
        std::vector<WindowSize> sizes;
    } cases[] = {
        {{1920, 1080}, {{1024, 768}, {1280, 800}, {1280, 960}, {1280, 1024}, {1366, 768}, {1440, 900}, {1680, 1050},
                           {1920, 1080}}},
        {{1600, 900}, {{1024, 768}, {1280, 800}, {1366, 768}, {1440, 900}, {1600, 900}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(offeredWindowSizes(c.desktop), c.sizes) << c.desktop.width;
}

TEST(OptionsValues, AutosaveTextDropsTheZerosAtBothEnds)
{
    // Zeros go only from the ends of the decimal text: 0.5 loses the one before the point, 5 loses
    // its decimals and the point, and 0 has nothing left. The zero in 10 belongs to the number and
    // stays.
    const struct {
        float minutes;
        const char* shown;
    } cases[] = {{5.f, "5"}, {2.5f, "2.5"}, {0.5f, ".5"}, {0.f, ""}, {10.f, "10"}};
    for (const auto& c : cases)
        EXPECT_EQ(autosaveText(c.minutes), c.shown) << c.minutes;
}

TEST_F(OptionsWindowTest, DesktopSizeIsStoredAndChosenAgain)
{
    open();
    // Entry 2 stores the word "desktop" and not a width and height, and reopening must find the
    // same entry from that word.
    choose(idResolution, 2);
    EXPECT_EQ(windowValue("Graphics", "resolution"), "desktop");
    ASSERT_TRUE(saveOptionsWindow());
    closeOptionsWindow();
    open();
    auto* box = static_cast<irr::gui::IGUIComboBox*>(element(idResolution, EGUIET_COMBO_BOX));
    EXPECT_EQ(box->getSelected(), 2);
    choose(idResolution, 0); // "custom" changes nothing
    EXPECT_EQ(windowValue("Graphics", "resolution"), "desktop");
}

TEST_F(OptionsWindowTest, ShadersOffMoveThePlaneInformationToTheRings)
{
    // Turning shaders off moves modes 0 and 2 to 1, while 1 and 3 are left as they are.
    const struct {
        int modeBefore;
        int modeAfter;
    } cases[] = {{0, 1}, {2, 1}, {3, 3}, {1, 1}};
    for (const auto& c : cases) {
        configSettings.iInfoMode = c.modeBefore;
        open();
        choose(idShaderQuality, 0);
        EXPECT_FALSE(configSettings.shadersEnabled);
        EXPECT_EQ(windowValue("Graphics", "sShaderQuality"), "Disabled");
        EXPECT_EQ(configSettings.iInfoMode, c.modeAfter) << c.modeBefore;
        // The box has to follow the variable, or the page would show a mode that is no longer in
        // force. The entry numbers equal the mode numbers.
        auto* box = static_cast<irr::gui::IGUIComboBox*>(element(idInfoMode, EGUIET_COMBO_BOX));
        EXPECT_EQ(box->getSelected(), c.modeAfter) << c.modeBefore;
        // Needed before the next round, as a second window is refused while one is open.
        closeOptionsWindow();
    }
}

TEST_F(OptionsWindowTest, RatesKeepTheirDirectionAndActOnTheCamera)
{
    open();
    // The invert box changes only the sign; the size of the rate stays 0.25.
    toggle(idHorizontalInvert, true);
    EXPECT_EQ(windowValue("Controls", "fHorizontalSensitivity"), "-0.250000");
    // The bar sets only the size: position 30 means 1.5, and the minus sign comes from the box
    // ticked above. The pan bar has another scale, where 25 means 2.5.
    scroll(idHorizontalSensitivity, 30);
    EXPECT_EQ(windowValue("Controls", "fHorizontalSensitivity"), "-1.500000");
    EXPECT_FLOAT_EQ(renderState.orbitCamera.yawSensitivity, -1.5f);
    scroll(idPanSpeed, 25); // the pan bar and its box share one id
    EXPECT_EQ(windowValue("Controls", "fPanSpeed"), "2.500000");
    EXPECT_FLOAT_EQ(renderState.orbitCamera.panSpeed, 2.5f);
}

TEST_F(OptionsWindowTest, ZoomPresetsFollowTheInvertBox)
{
    open();
    // The preset list and the invert box share one id: toggle reaches the check box and choose the
    // combo box. The list must keep showing the same preset whichever way the box stands.
    auto* box = static_cast<irr::gui::IGUIComboBox*>(element(idZoomSpeed, EGUIET_COMBO_BOX));
    EXPECT_EQ(box->getSelected(), 3); // "#OM_Default"
    toggle(idZoomSpeed, true);
    EXPECT_EQ(windowValue("Controls", "fZoomSpeed"), "1.500000");
    EXPECT_EQ(box->getSelected(), 3);
    // Chosen while the box is ticked, preset 5 is stored in its inverted form, 1.8. Unticking the
    // box then turns that same preset into 0.4.
    choose(idZoomSpeed, 5);
    EXPECT_EQ(windowValue("Controls", "fZoomSpeed"), "1.800000");
    EXPECT_FLOAT_EQ(renderState.orbitCamera.zoomBase, 1.8f);
    toggle(idZoomSpeed, false);
    EXPECT_EQ(windowValue("Controls", "fZoomSpeed"), "0.400000");
    choose(idZoomSpeed, 0); // "custom" changes nothing
    EXPECT_EQ(windowValue("Controls", "fZoomSpeed"), "0.400000");
    EXPECT_FLOAT_EQ(zoomInverted(0.33f), 0.8f);
}

TEST_F(OptionsWindowTest, MusicRunsToTwiceItsLevel)
{
    // Position 50 is full level for music and half level for the master bar: music divides the
    // position by 50, the master volume by 100.
    const struct {
        int id;
        int position;
        const char* key;
        const char* stored;
    } cases[] = {
        {idMusicVolume, 50, "fMusicVolume", "1.000000"},
        {idMusicVolume, 100, "fMusicVolume", "2.000000"},
        {idMasterVolume, 50, "fMasterVolume", "0.500000"},
    };
    open();
    for (const auto& c : cases) {
        scroll(c.id, c.position);
        EXPECT_EQ(windowValue("Sound", c.key), c.stored) << c.position;
    }
    EXPECT_FLOAT_EQ(configSettings.fMusicVolume, 2.f);
}

TEST_F(OptionsWindowTest, TypedNumbersAreStoredByTheirRules)
{
    // A limit unlike the typed ones, so that the ignored 5 can be seen to leave it alone.
    configSettings.fMaxFPS = 75;
    open();
    type(idMaxFps, L"5");
    EXPECT_EQ(windowValue("Graphics", "fMaxFPS"), "<none>") << "a limit under 10 is ignored";
    EXPECT_FLOAT_EQ(configSettings.fMaxFPS, 75.f);
    // The lowest limit accepted. It is stored as typed, without the six decimals that the autosave
    // interval gets below.
    type(idMaxFps, L"10");
    EXPECT_EQ(windowValue("Graphics", "fMaxFPS"), "10");
    EXPECT_FLOAT_EQ(configSettings.fMaxFPS, 10.f);

    const struct {
        const wchar_t* typed;
        const char* stored;
        const wchar_t* shownAgain;
    } cases[] = {{L"2.5", "2.500000", L"2.5"}, {L"0.5", "0.500000", L".5"}};
    for (const auto& c : cases) {
        type(idAutosave, c.typed);
        EXPECT_EQ(windowValue("General", "fAutosaveInterval"), c.stored);
        // Saving, closing and reopening fills the box anew; otherwise it would still hold the
        // typed text, and "0.5" would never turn into ".5".
        ASSERT_TRUE(saveOptionsWindow());
        closeOptionsWindow();
        open();
        EXPECT_EQ(std::wstring(element(idAutosave, EGUIET_EDIT_BOX)->getText()), c.shownAgain);
    }
}

TEST_F(OptionsWindowTest, TheSingleThreadedSwitchChangesOnlyBetweenGames)
{
    // The section is there but its key is not, so the window has to supply the value itself.
    writeConfig("[Threading]\n");
    open();
    EXPECT_EQ(windowValue("Threading", "bSingleThreaded"), "false") << "a missing key is stored with its default";
    // The box says the opposite of its key: ticked means bSingleThreaded is false, so unticking it
    // stores "true".
    auto* box = static_cast<irr::gui::IGUICheckBox*>(element(idMulticore, EGUIET_CHECK_BOX));
    EXPECT_TRUE(box->isChecked());
    toggle(idMulticore, false);
    EXPECT_EQ(windowValue("Threading", "bSingleThreaded"), "true");
    EXPECT_TRUE(configSettings.bSingleThreaded);
}

}
