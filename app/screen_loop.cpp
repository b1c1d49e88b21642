// The screen loop and what each screen number runs.
#include "app/internal/screen_loop.h"

#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IrrlichtDevice.h>

#include <filesystem>
#include <system_error>

#include "app/IShellEditors.h"
#include "app/IShellGui.h"
#include "app/IShellMenus.h"
#include "app/IShellScripts.h"
#include "app/app_state.h"
#include "app/command_line.h"
#include "app/config_settings.h"
#include "app/game_settings.h"
#include "app/internal/updater_launch.h"
#include "app/process_state.h"
#include "app/test_game_hooks.h"
#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "foundation/user_folders.h"

namespace {

// Each pass starts from the default galaxy; the lobby and quick-start profiles change it afterwards.
void setDefaultGameSettings()
{
    setGameSetting(L"SYSTEM_COUNT", 150);
    setGameSetting(L"AI_COUNT", 3);
}

irr::gui::IGUIEnvironment* guiEnvironment()
{
    return appState.engineDevice ? appState.engineDevice->getGUIEnvironment() : nullptr;
}

// The screen this pass runs. A first screen other than the menu or the script test loads the skin the menu
// would have loaded, and later passes show the menu.
int chooseScreen(int& request, bool& firstMenu)
{
    if (request == screenScriptTest)
        return screenScriptTest;
    if (request == screenMainMenu) {
        const int chosen = shellMenus->runMainMenu(firstMenu);
        firstMenu = false;
        return chosen;
    }
    shellGui->loadGuiSkin(guiEnvironment());
    const int screen = request;
    request = screenMainMenu;
    return screen;
}

// Runs sessions while the console or the network asks for another (currentScreen 1 or 2); false when one
// ended the program.
bool runSessions(SessionRunner runSession)
{
    do {
        appState.currentScreen = screenQuit;
        const ProcessOptions& o = processOptions;
        const std::string& name = o.saveToLoad.empty() ? o.mapName : o.saveToLoad;
        if (runSession(name) == screenQuit)
            return false;
    } while (appState.currentScreen == screenNewGame || appState.currentScreen == screenLoadGame);
    processOptions.lastModName = foundationState.activeModName;
    foundationState.activeModName.assign(1, '/'); // (assigning the literal trips a false g++ 12 -Wrestrict warning)
    setUserFolders();
    return true;
}

std::string workingFolder()
{
    std::error_code ec;
    return std::filesystem::current_path(ec).string();
}

// Runs screen S; false when the program ends after it, with the program's exit code in `exitCode`.
bool runScreen(int screen, SessionRunner runSession, int& exitCode)
{
    switch (screen) {
    case screenQuickStart:
        shellMenus->loadQuickStart();
        applyEnvironmentGameSettingsForTest(); // a test's settings win over the profile's
        return runSessions(runSession);
    case screenNewGame:
    case screenLoadGame: return runSessions(runSession);
    case screenParticleEditor: shellEditors->runParticleEditor(); return appState.sessionActive;
    case screenModelEditor: shellEditors->runModelEditor(); return appState.sessionActive;
    case screenScriptTest: exitCode = shellScripts->runScriptTest(processOptions.dumpApi); return false;
    case screenUpdater: launchUpdater(configSettings.sPatcher, workingFolder(), buildNumber); return false;
    default: // 3 quit, 7 (a menu that returns itself) and unknown numbers end the program
        return false;
    }
}

}

int runScreenLoop(int initialScreen, SessionRunner runSession)
{
    int request = initialScreen;
    bool firstMenu = true;
    int exitCode = 0;
    for (;;) {
        setDefaultGameSettings();
        applyEnvironmentGameSettingsForTest();
        const int screen = chooseScreen(request, firstMenu);
        appState.currentScreen = screen;
        if (!runScreen(screen, runSession, exitCode))
            return exitCode;
    }
}
