// The main menu: image buttons over a turning planet, music, and the windows opened from it.
#include "menus/internal/main_menu.h"

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIImage.h>
#include <irrlicht/IGUIStaticText.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/ITimer.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/IrrlichtDevice.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/config_settings.h"
#include "app/IShellNetwork.h"
#include "app/gui_event_type.h"
#include "app/process_state.h"
#include "app/test_frames.h"
#include "app/test_game_hooks.h"
#include "audio/CMusicBox.h"
#include "audio/audio_state.h"
#include "controls/console_window.h"
#include "controls/galaxy_view_input.h"
#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "foundation/string_helpers.h"
#include "foundation/user_folders.h"
#include "gui/gui_callbacks.h"
#include "gui/hover_refresh.h"
#include "gui/skin.h"
#include "gui/skin_elements.h"
#include "menus/internal/load_game_menu.h"
#include "menus/internal/menu_backdrop_cache.h"
#include "menus/internal/menu_buttons.h"
#include "menus/internal/menu_random.h"
#include "menus/internal/menu_scene.h"
#include "menus/internal/menu_state.h"
#include "menus/internal/menu_textures.h"
#include "menus/internal/menus_state.h"
#include "menus/internal/mp_menu.h"
#include "menus/internal/options_window.h"
#include "menus/internal/save_scan.h"
#include "menus/lobby/internal/lobby_window.h"
#include "menus/internal/version_check.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"

namespace {

constexpr int newVersionMessageId = -82000;

// Yes in the new-version message box ends the menu for the updater.
bool onNewVersionMessage(const GUIEvent& event)
{
    if (event.EventType == GEVT_MSGBOX_Yes)
        endMainMenu(screenUpdater);
    return false;
}

// The main theme or its remix, chosen by the menu's random numbers; it replaces whatever plays.
void playMenuMusic()
{
    if ((nextMenuRandom() >> 2) % 2 == 0)
        audio::audioState.musicBox.playFile(L"Sounds/Music/slow_drift.ogg", L"Slow Drift");
    else
        audio::audioState.musicBox.playFile(L"Sounds/Music/far_beacon.ogg", L"Far Beacon");
}

void loadMenuTextures(bool withContinue)
{
    irr::video::IVideoDriver* driver = renderState.device.driver;
    driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, false);
    loadGuiSkin(renderState.device.gui);
    loadImageButtonTextures(withContinue);
    registerMenuTexture(L"Title", "Images/Menu/title.png");
    registerMenuTexture(L"Lobby_Empire", "Images/GUI/lobby_empire.png");
    registerMenuTexture(L"Lobby_Close", "Images/GUI/planet_closewin.png");
    registerMenuTexture(L"Lobby_Remove", "Images/GUI/lobby_empire_remove.png");
    registerMenuTexture(L"portrait_frame", "Images/GUI/portrait_frame.png");
    addMenuSpriteBank("Race_Name", "Images/GUI/race_win_name.png", 564, 31);
    addMenuSpriteBank("Race_Description", "Images/GUI/race_win_description.png", 564, 81);
    loadMenuSceneResources(nextMenuRandom());
    driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, true);
    loadMenuSkin(); // "gui_skin" and "Game Data/skin.txt"
    shellNetwork->applyIrcWindowSkin();
}

std::vector<irr::gui::IGUIElement*> addElements(bool withContinue)
{
    std::vector<irr::gui::IGUIElement*> added = addImageButtons(withContinue);
    bindGuiCallbackFunction(newVersionMessageId, onNewVersionMessage);
    for (irr::gui::IGUIElement* button : addTextButtons())
        added.push_back(button);
    irr::gui::IGUIEnvironment* gui = renderState.device.gui;
    if (irr::video::ITexture* title = findTexture(L"Title")) {
        irr::gui::IGUIImage* image = gui->addImage(title, {10, 10}, true, nullptr, -1);
        added.push_back(image);
    }
    const int w = int(renderState.device.driver->getScreenSize().Width);
    irr::gui::IGUIStaticText* version =
        gui->addStaticText(L"1.2.1.2", {w - 100, 0, w, 20}, false, false, nullptr, -1, false);
    version->setTextAlignment(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_CENTER);
    version->setAlignment(irr::gui::EGUIA_LOWERRIGHT, irr::gui::EGUIA_LOWERRIGHT, irr::gui::EGUIA_UPPERLEFT,
                          irr::gui::EGUIA_UPPERLEFT);
    added.push_back(version);
    return added;
}

void drawFrame()
{
    irr::video::IVideoDriver* driver = renderState.device.driver;
    turnMenuSun();
    if (renderState.device.device->isWindowMinimized())
        return;
    if (appState.fpsText && appState.fpsText->isVisible()) {
        const std::wstring text = std::to_wstring(driver->getFPS()) + L" fps, " +
                                  std::to_wstring(driver->getPrimitiveCountDrawn()) + L" tris";
        appState.fpsText->setText(text.c_str());
    }
    // With the backdrop cached the scene's depth is cleared in its texture and the window gets 2D drawing only:
    // clearing the window's (multisampled) depth buffer would be a whole-screen fill for nothing.
    const bool cached = prepareMenuBackdropCache();
    driver->beginScene(false, !cached, irr::video::SColor(255, 0, 0, 0));
    drawMenuBackground(cached);
    refreshStaleHover(renderState.device.gui, renderState.device.device->getCursorControl());
    renderState.device.gui->drawAll();
    driver->endScene();
    noteDrawnFrame(renderState.device.device);
}

// The multiplayer menu's server list and the lobby's network side, after the pass's network update.
void pollMenuNetwork()
{
    if (menusState.multiplayerMenu)
        menusState.multiplayerMenu->refreshServerList();
    if (menusState.lobbyWindow)
        shellNetwork->syncLobby();
    runLobbyForTest();
}

// Draws at most fMaxFPS frames a second; between frames it sleeps half of what is left, so the loop polls more
// often than it draws.
void runFrames()
{
    if (!renderState.device.device->run())
        return;
    using clock = std::chrono::steady_clock;
    clock::time_point last = clock::now();
    double accumulated = 0;
    while (appState.sessionActive) {
        onWindowFocusChange();
        const clock::time_point now = clock::now();
        accumulated += std::chrono::duration<double>(now - last).count();
        last = now;
        updateVersionCheck(); // on every pass, so a check started from the menu never waits for the network
        shellNetwork->update();
        pollMenuNetwork();
        const float fps = configSettings.fMaxFPS > 0 ? configSettings.fMaxFPS : 1000.f; // 0 or less: 1000
        const double frameSeconds = 1.0 / double(fps);
        if (accumulated >= frameSeconds) {
            accumulated = 0;
            drawFrame();
        } else {
            renderState.device.device->sleep(menuSleepMs(frameSeconds, accumulated));
        }
        if (!renderState.device.device->run())
            break;
    }
}

void leaveMenu(std::vector<irr::gui::IGUIElement*>& added)
{
    renderState.device.gui->setFocus(nullptr);
    removeMenuScene();
    endMenuBackdropCache();
    for (irr::gui::IGUIElement* element : added)
        element->remove();
    added.clear();
    hideConsole();
    cancelVersionCheck();
    closeMultiplayerMenu();
    closeLoadGameMenu();
    closeOptionsWindow();
    shellNetwork->deleteOnlineExplorer();
    shellNetwork->unskinIrcWindow();
    unloadMenuSkin();
    unloadGraphicsResources();
    clearGuiCallbackTable();
    bindConsoleWindowCallbacks(); // the console and the chat window stay for the next screen
    shellNetwork->bindIrcWindowCallbacks();
}

// Test hook: QUORVANE_TEST_MENU_STILL=T holds the engine's game time at T milliseconds while the menu runs, so its
// scene (the sun's angle, the turning station and planet) shows the same picture in every run and screenshots of
// two runs compare. Frames still come: the frame loop paces itself by the steady clock, not the engine's timer.
class StillMenuClock {
public:
    StillMenuClock()
    {
        const char* value = std::getenv("QUORVANE_TEST_MENU_STILL");
        const int ms = value ? parseIntNarrow(value) : 0;
        if (ms <= 0 || !renderState.device.timer)
            return;
        renderState.device.timer->setTime(irr::u32(ms));
        renderState.device.timer->stop();
        stopped = true;
    }
    ~StillMenuClock()
    {
        if (stopped)
            renderState.device.timer->start(); // the engine's stops are counted: one start for our one stop
    }
    StillMenuClock(const StillMenuClock&) = delete;
    StillMenuClock& operator=(const StillMenuClock&) = delete;

private:
    bool stopped = false;
};

}

unsigned menuSleepMs(double frameSeconds, double accumulated)
{
    const double ms = (frameSeconds - accumulated) * 1000.0 * 0.5;
    return ms > 0 && ms < 1000.0 ? unsigned(ms) : (ms >= 1000.0 ? 1000u : 0u);
}

int runMainMenu(bool firstTime)
{
    if (!renderState.device.device)
        return screenQuit;
    const unsigned testSeed = seedForTest();
    seedMenuRandom(testSeed ? testSeed : renderState.device.timer->getRealTime());
    menusState.mainMenuActive = true;
    appState.sessionActive = true;
    menusState.menuResult = screenQuit;
    processOptions.saveToLoad.clear();
    if (!firstTime) {
        foundationState.activeModName.assign(1, '/');
        setUserFolders();
    }
    const bool withContinue = anySaveExists();
    playMenuMusic();
    clearGuiCallbackTable();
    bindConsoleWindowCallbacks();
    shellNetwork->bindIrcWindowCallbacks();
    loadMenuTextures(withContinue);
    std::vector<irr::gui::IGUIElement*> added = addElements(withContinue);
    {
        const StillMenuClock stillForTest;
        buildMenuScene();
        runFrames();
        leaveMenu(added);
    }
    menusState.mainMenuActive = false;
    return menusState.menuResult;
}
