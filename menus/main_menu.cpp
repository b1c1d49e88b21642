// The main menu. The full menu (backdrop, image buttons, lobby, options) comes with the menus; until then it
// offers a Quick start button, which starts a new game with the default profile, and a Quit button.
#include "menus/internal/main_menu.h"

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIStaticText.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/IrrlichtDevice.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/config_settings.h"
#include "app/gui_event_type.h"
#include "app/process_state.h"
#include "app/test_frames.h"
#include "audio/CMusicBox.h"
#include "controls/console_window.h"
#include "gui/gui_callbacks.h"
#include "gui/skin.h"
#include "gui/skin_elements.h"
#include "gui/skinned_elements.h"
#include "render/device_globals.h"

namespace {

int menuResult = screenQuit;

bool onQuitGameButton(const GUIEvent& event)
{
    if (event.EventType != GEVT_Clicked)
        return false;
    menuResult = screenQuit;
    sessionActive = false;
    return true;
}

bool onQuickStartButton(const GUIEvent& event)
{
    if (event.EventType != GEVT_Clicked)
        return false;
    processOptions.quickStartName = L"default";
    menuResult = screenQuickStart;
    sessionActive = false;
    return true;
}

struct MenuButton {
    int id;
    const wchar_t* text;
    GuiCallbackFunction onClick;
};

// The buttons from the bottom of the screen upwards.
const MenuButton menuButtons[] = {
    {quitGameButtonId, L"Quit", onQuitGameButton},
    {quickStartButtonId, L"Quick start", onQuickStartButton},
};

std::vector<irr::gui::IGUIButton*> addButtons()
{
    const irr::core::dimension2du screen = deviceGlobals.driver->getScreenSize();
    const irr::s32 width = 160, height = 32;
    const irr::s32 left = irr::s32(screen.Width) / 2 - width / 2;
    irr::s32 top = irr::s32(screen.Height) - 3 * height;
    std::vector<irr::gui::IGUIButton*> added;
    for (const MenuButton& b : menuButtons) {
        bindGuiCallbackFunction(b.id, b.onClick);
        added.push_back(
            Skin::addSkinnedButton(deviceGlobals.gui, {left, top, left + width, top + height}, nullptr, b.id, b.text));
        top -= height + height / 2;
    }
    return added;
}

// Once a second the frame rate goes into the FPS text (shown by the console's cl_showfps).
void updateFpsText(irr::u32 now, irr::u32& lastUpdate)
{
    if (!fpsText || now - lastUpdate < 1000)
        return;
    lastUpdate = now;
    fpsText->setText((L"FPS: " + std::to_wstring(deviceGlobals.driver->getFPS())).c_str());
}

void drawFrame()
{
    deviceGlobals.driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
    deviceGlobals.gui->drawAll();
    deviceGlobals.driver->endScene();
    noteDrawnFrame(deviceGlobals.device);
}

// Draws at most fMaxFPS frames a second and sleeps the rest of each frame's share.
void runFrames()
{
    irr::u32 lastFps = deviceGlobals.timer->getRealTime();
    while (deviceGlobals.device->run() && sessionActive) {
        const irr::u32 start = deviceGlobals.timer->getRealTime();
        drawFrame();
        updateFpsText(start, lastFps);
        const irr::u32 frameMs = irr::u32(1000.0f / configSettings.fMaxFPS);
        const irr::u32 spent = deviceGlobals.timer->getRealTime() - start;
        if (spent < frameMs)
            deviceGlobals.device->sleep(frameMs - spent);
    }
}

// The menu's theme is the music list's first track until the menus bring a theme of their own. It plays as a file
// of its own, so that the list takes over when it ends; music already playing (back from a game) goes on.
void playMenuMusic()
{
    const std::vector<audio::CMusicBox::Track> tracks = audio::musicBox.tracks();
    if (!tracks.empty() && audio::musicBox.getCurrentTrackName() == L"Idle")
        audio::musicBox.playFile(tracks.front().file, tracks.front().name.c_str());
}

}

int runMainMenu(bool)
{
    sessionActive = true;
    processOptions.saveToLoad.clear();
    menuResult = screenQuit;
    if (!deviceGlobals.device)
        return menuResult;
    loadGuiSkin(deviceGlobals.gui);
    loadMenuSkin();
    bindConsoleWindowCallbacks();
    const std::vector<irr::gui::IGUIButton*> buttons = addButtons();
    playMenuMusic();
    runFrames();
    for (irr::gui::IGUIButton* button : buttons)
        button->remove();
    for (const MenuButton& b : menuButtons)
        eraseGuiCallback(b.id);
    unloadMenuSkin(); // its buttons are gone
    hideConsole();
    return menuResult;
}
