// The main menu on the null device: each button ends the menu with its screen.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include "app/app_state.h"
#include "app/command_line.h"
#include "controls/console.h"
#include "controls/console_commands.h"
#include "app/process_state.h"
#include "app/gui_event_type.h"
#include "foundation/foundation_state.h"
#include "gui/gui_callbacks.h"
#include "foundation/mods.h"
#include "foundation/user_folders.h"
#include "menus/internal/load_game_menu.h"
#include "menus/internal/main_menu.h"
#include "menus/internal/menu_buttons.h"
#include "menus/internal/menu_scene.h"
#include "menus/internal/menus_state.h"
#include "menus/internal/render_bg.h"
#include "render/render_state.h"
#include "tests/support/temp_home.h"

namespace {

// Drawn with the menu's elements: once the menu's button is there, it clicks it as the player would. A menu without
// the button is closed after a hundred frames, so the test ends either way.
class Clicker : public irr::gui::IGUIElement {
public:
    // The parent takes its own reference to the new element, so the creator still holds one and
    // must drop it after remove().
    Clicker(irr::gui::IGUIEnvironment* gui, int buttonId, bool loadWindowFirst)
        : IGUIElement(irr::gui::EGUIET_ELEMENT, gui, gui->getRootGUIElement(), 0, {0, 0, 1, 1}), target(buttonId),
          openLoadWindow(loadWindowFirst)
    {
    }
    // runMainMenu does not return until the menu ends, so the test acts from inside it, through
    // the drawing of the GUI tree.
    void draw() override
    {
        // The counter rises before the test, so frames 1 to 100 may click and frame 101 closes the
        // device. `clicked` then stays false if the button never came.
        if (++frames > 100) {
            renderState.device.device->closeDevice();
            return;
        }
        // The button and its callback are both needed; while either is missing, the next frame
        // tries again.
        irr::gui::IGUIElement* button = Environment->getRootGUIElement()->getElementFromId(target, true);
        GuiCallbackEntry* entry = findGuiCallback(target);
        if (!button || !entry)
            return;
        // Returning here puts the click in a later frame, when the load window is already open. If
        // it did not open, the next frame tries again.
        if (openLoadWindow && !menusState.openLoadGameWindow) {
            openLoadGameMenu();
            return;
        }
        // Runs the callback directly instead of sending a mouse event, so neither the button's
        // position nor a window on top of it matters.
        clicked = runGuiCallback(*entry, GUIEvent{button, nullptr, GEVT_Clicked});
    }

    bool clicked = false;

private:
    int target;
    bool openLoadWindow;
    int frames = 0;
};

TEST(MainMenu, EachButtonEndsTheMenuWithItsScreen)
{
    // The tutorial ends with the same screen as quick start; the start name and the active mod
    // checked below tell them apart.
    const struct {
        int button;
        int screen;
        bool loadWindowOpen; // the load window stays open over the menu meanwhile
    } cases[] = {{quickStartButtonId, screenQuickStart, false}, {quitGameButtonId, screenQuit, false},
                 {tutorialButtonId, screenQuickStart, false}, {tutorialButtonId, screenQuickStart, true}};
    qvtest::TempHome home;
    foundationState.gamesFolder = (home.path() / "Documents/My Games").string();
    // Each case gets its own device, GUI tree and clicker, so no element is left over from the
    // case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << (c.loadWindowOpen ? " over the load window" : ""));
        irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL, {640, 480});
        ASSERT_NE(device, nullptr);
        initDeviceGlobals(device);
        auto* clicker = new Clicker(device->getGUIEnvironment(), c.button, c.loadWindowOpen);
        // Starts as the tutorial's name, so that the "default" expected after quick start must
        // have been set during the menu.
        processOptions.quickStartName = L"tutorial";
        EXPECT_EQ(runMainMenu(true), c.screen);
        EXPECT_TRUE(clicker->clicked) << "the menu ended before its button was clicked";
        if (c.button == quickStartButtonId) {
            EXPECT_EQ(processOptions.quickStartName, L"default");
        }
        if (c.button == tutorialButtonId) {
            EXPECT_EQ(processOptions.quickStartName, L"tutorial");
            EXPECT_EQ(foundationState.activeModName, "Tutorials") << "closing the load window keeps the tutorial's mod";
            // The global state outlives the case, so the mod name is put back before the next one.
            foundationState.activeModName.assign(1, '/');
        }
        // Checked while the device still lives, since the GUI tree goes with it.
        EXPECT_EQ(device->getGUIEnvironment()->getRootGUIElement()->getElementFromId(c.button, true), nullptr)
            << "the menu takes its buttons with it";
        // remove() takes the element out of the tree with the tree's reference, and drop() gives
        // up the one from `new`. Both come before the device and its GUI are released.
        clicker->remove();
        clicker->drop();
        // The globals let go of the device before its last reference is dropped, so they do not
        // point to a destroyed one.
        initDeviceGlobals(nullptr);
        device->drop();
    }
}

// The menu lights its scene through the console line "set_ambient 444", so the command table must answer it; a short
// colour's digit is the high half of its byte.
TEST(MainMenu, LightsItsSceneWithTheAmbientColour444)
{
    qvtest::TempHome home;
    foundationState.gamesFolder = (home.path() / "Documents/My Games").string();
    initConsole();
    registerConsoleCommands();
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL, {640, 480});
    ASSERT_NE(device, nullptr);
    initDeviceGlobals(device);
    appState.engineDevice = device;
    // Starts from black with zero alpha, so the values checked below cannot be left over from
    // before the menu.
    device->getSceneManager()->setAmbientLight(irr::video::SColorf(0, 0, 0, 0));
    auto* clicker = new Clicker(device->getGUIEnvironment(), quitGameButtonId, false);
    EXPECT_EQ(runMainMenu(true), screenQuit);
    const irr::video::SColorf ambient = device->getSceneManager()->getAmbientLight();
    // The digit 4 becomes 0x40 = 64, about 0.251 of 255. Doubling the digit to 0x44 = 68 would
    // give about 0.267 and fail.
    EXPECT_FLOAT_EQ(ambient.r, 0x40 / 255.f);
    EXPECT_FLOAT_EQ(ambient.g, 0x40 / 255.f);
    EXPECT_FLOAT_EQ(ambient.b, 0x40 / 255.f);
    EXPECT_FLOAT_EQ(ambient.a, 1.f);
    clicker->remove();
    clicker->drop();
    appState.engineDevice = nullptr;
    initDeviceGlobals(nullptr);
    device->drop();
}

TEST(MainMenu, ImageButtonsStackFromTheirTextureHeights)
{
    // At height 600 the first button ends at 600 - 44 = 556 and starts at 524. The next ends 14
    // higher, at 510, and starts at 470. The empty texture gets no height but still uses its gap,
    // at 456, so the last one ends at 442.
    const std::vector<irr::core::dimension2du> sizes = {{200, 32}, {180, 40}, {0, 0}, {64, 10}};
    const std::vector<irr::core::recti> expected = {
        {-1, 524, 199, 556}, {-1, 470, 179, 510}, {-1, 456, -1, 456}, {-1, 432, 63, 442}};
    EXPECT_EQ(layoutImageButtons(600, sizes), expected);
}

TEST(MainMenu, SleepsHalfOfWhatIsLeftOfTheFrame)
{
    // 0.04 s are left of the frame, and half of that is 20 ms. A frame used up or overrun gives 0
    // rather than a negative time wrapped to a huge unsigned one. The last case would be 5000 ms
    // and is held at 1000.
    EXPECT_EQ(menuSleepMs(0.1, 0.06), 20u);
    EXPECT_EQ(menuSleepMs(0.1, 0.1), 0u);
    EXPECT_EQ(menuSleepMs(0.1, 0.2), 0u);
    EXPECT_EQ(menuSleepMs(10.0, 0.0), 1000u) << "a second at most";
}

TEST(MenuBackdrop, ShowsTheImagePartThatFitsAndTurnsTheSunEvery450Seconds)
{
    // The expected range is the image's size over the screen's, at most 1: 400 / 800 gives 0.5 and
    // 256 / 1024 gives 0.25, while 1024 / 800 is held at 1.
    const struct {
        irr::core::dimension2du image, screen;
        float u, v;
    } cases[] = {{{1024, 768}, {800, 600}, 1, 1}, {{800, 600}, {800, 600}, 1, 1}, {{400, 600}, {800, 600}, 0.5f, 1},
                 {{256, 150}, {1024, 600}, 0.25f, 0.25f}};
    for (const auto& c : cases) {
        const irr::core::vector2df range = backdropTextureRange(c.image, c.screen);
        EXPECT_FLOAT_EQ(range.X, c.u);
        EXPECT_FLOAT_EQ(range.Y, c.v);
    }
    // The argument is in milliseconds: 225000 / 450000 of 360 degrees is 180. A full turn is
    // reported as 360, not wrapped to 0.
    EXPECT_FLOAT_EQ(menuSunAngle(0), 0);
    EXPECT_FLOAT_EQ(menuSunAngle(225000), 180) << "half a turn after 225 s";
    EXPECT_FLOAT_EQ(menuSunAngle(450000), 360);
}

}
