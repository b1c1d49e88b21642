// The main menu on the null device: each button ends the menu with its screen.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include "app/command_line.h"
#include "app/process_state.h"
#include "app/gui_event_type.h"
#include "gui/gui_callbacks.h"
#include "menus/internal/main_menu.h"
#include "render/device_globals.h"

namespace {

// Drawn with the menu's elements: once the menu's button is there, it clicks it as the player would. A menu without
// the button is closed after a hundred frames, so the test ends either way.
class Clicker : public irr::gui::IGUIElement {
public:
    Clicker(irr::gui::IGUIEnvironment* gui, int buttonId)
        : IGUIElement(irr::gui::EGUIET_ELEMENT, gui, gui->getRootGUIElement(), 0, {0, 0, 1, 1}), target(buttonId)
    {
    }
    void draw() override
    {
        if (++frames > 100) {
            deviceGlobals.device->closeDevice();
            return;
        }
        irr::gui::IGUIElement* button = Environment->getRootGUIElement()->getElementFromId(target, true);
        GuiCallbackEntry* entry = findGuiCallback(target);
        if (!button || !entry)
            return;
        clicked = runGuiCallback(*entry, GUIEvent{button, nullptr, GEVT_Clicked});
    }

    bool clicked = false;

private:
    int target;
    int frames = 0;
};

TEST(MainMenu, EachButtonEndsTheMenuWithItsScreen)
{
    const struct {
        int button;
        int screen;
    } cases[] = {{quickStartButtonId, screenQuickStart}, {quitGameButtonId, screenQuit}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL, {640, 480});
        ASSERT_NE(device, nullptr);
        initDeviceGlobals(device);
        auto* clicker = new Clicker(device->getGUIEnvironment(), c.button);
        processOptions.quickStartName = L"tutorial";
        EXPECT_EQ(runMainMenu(true), c.screen);
        EXPECT_TRUE(clicker->clicked) << "the menu ended before its button was clicked";
        if (c.screen == screenQuickStart) {
            EXPECT_EQ(processOptions.quickStartName, L"default");
        }
        EXPECT_EQ(device->getGUIEnvironment()->getRootGUIElement()->getElementFromId(c.button, true), nullptr)
            << "the menu takes its buttons with it";
        clicker->remove();
        clicker->drop();
        initDeviceGlobals(nullptr);
        device->drop();
    }
}

}
