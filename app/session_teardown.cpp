// A game session's teardown: the game first (workers, modules, galaxy), then its data, the scene and the
// registries, announcing each stage on the loading screen.
#include <irrlicht/irrlicht.h>

#include "app/ISessionEmpires.h"
#include "app/ISessionOrders.h"
#include "app/ISessionRender.h"
#include "app/ISessionGui.h"
#include "app/ISessionGuiScripts.h"
#include "app/ISessionScripts.h"
#include "app/ISessionUniverse.h"
#include "app/IShellAudio.h"
#include "app/IShellControls.h"
#include "app/IShellMenus.h"
#include "app/app_state.h"
#include "app/main_thread_queue.h"
#include "app/IShellNetwork.h"
#include "app/IShellRender.h"
#include "app/command_line.h"
#include "app/data_files.h"
#include "app/internal/game_session_data.h"
#include "app/profiler_windows.h"
#include "app/loading_screen.h"
#include "app/process_state.h"
#include "app/session_state.h"
#include "foundation/log.h"
#include "foundation/thread_data.h"

namespace {

void removeProfilerWindows()
{
    irr::gui::IGUIElement* root = appState.engineDevice->getGUIEnvironment()->getRootGUIElement();
    for (int id : {profilingWindowId, scriptProfilingWindowId, serverProfilingWindowId, networkProfilingWindowId})
        if (irr::gui::IGUIElement* window = root->getElementFromId(id, true))
            window->remove();
    forgetProfilerWindows();
}

// Processing runs while the workers stop (a worker may wait on a system), and is paused once they have.
void stopWorkers(GameSession& session)
{
    shellNetwork->stopGalaxyTransfers(); // a transfer holds processing paused and reads the galaxy
    if (appState.sessionActive.load(std::memory_order_acquire))
        shellAudio->stopMusic();
    sessionUniverse->resumeSystemProcessing();
    session.workers.stop();
    sessionUniverse->pauseSystemProcessing();
}

void removeNode(irr::scene::ISceneNode*& node)
{
    if (node)
        node->remove();
    node = nullptr;
}

void clearScene(GameSession& session)
{
    removeNode(session.loop.skyBox);
    removeNode(session.loop.backdrop);
    irr::scene::ICameraSceneNode* camera = session.loop.camera;
    session.loop.camera = nullptr;
    if (!camera) {
        sessionRender->bindCamera(nullptr);
        return;
    }
    // The renderer takes the node out of the scene when it lets go of it; held here, so the removal below (for a
    // session without a renderer) never touches a freed node.
    camera->grab();
    sessionRender->bindCamera(nullptr);
    if (appState.engineDevice->getSceneManager()->getActiveCamera() == camera)
        appState.engineDevice->getSceneManager()->setActiveCamera(nullptr);
    camera->remove();
    camera->drop();
}

} // namespace

void tearDownGame(GameSession& session)
{
    stopWorkers(session);
    shellControls->bindEscapeKey(false);
    shellControls->hideConsole();
    sessionGuiScripts->tearDown(); // the Escape stack and the animations hold elements: before the modules go
    sessionOrders->stopGame(); // its thread calls the modules and walks the galaxy
    removeProfilerWindows();
    if (!shellNetwork->sessionEndKeepsNetwork())
        shellNetwork->shutdownNetworkManager();
    appState.gameStarted.store(false, std::memory_order_release);
    sessionScripts->deinitModules();
    sessionGuiScripts->removeScriptedElements(); // their handlers are script objects of the modules
    sessionScripts->clearModules();
    showLoadingStage(L"#EV_GuiCleared");
    sessionRender->clearSelection();
    sessionRender->clearEffects();
    shellControls->resetGalaxyView(); // the hovered objects and the dialog's, and the cached hooks
    clearMainThreadQueue(); // camera work the scripts asked for holds graphics of this galaxy
    shellRender->releaseCameraTarget(); // the followed graphics go with their object
    sessionUniverse->destroyGalaxy();
    sessionOrders->endGame();
    appState.galaxyLive.store(false, std::memory_order_release);
    showLoadingStage(L"#EV_GalaxyDestroyed");
    freeThreadData(); // its script contexts go before the engines do
}

int tearDownGameData(GameSession& session)
{
    if (session.galaxyFailed) {
        // What a failed load made of a galaxy goes too, and this thread's contexts before the engines.
        sessionOrders->stopGame(); // searches its scripts started, before their modules go
        sessionRender->clearSelection();
        sessionRender->clearEffects();
        shellControls->resetGalaxyView();
        shellRender->releaseCameraTarget();
        sessionUniverse->destroyGalaxy();
        sessionScripts->clearModules();
        freeThreadData();
    }
    sessionUniverse->unbindScriptHooks();
    shellMenus->closeOptions(); // its elements and ids go with the GUI below
    shellNetwork->deleteOnlineExplorer(); // its window too; the next use logs in afresh
    clearScene(session);
    sessionEmpires->clearData(); // empires hold script objects: before the engines go
    unloadDataFiles();           // clause and effect definitions name script functions: before the engines go too
    shellControls->destroyActionList(); // its entries erase their ids from the table
    sessionGui->clearCallbacks(); // its script objects and functions too
    shellControls->bindConsoleWindowCallbacks(); // the console and the chat window outlive the session
    shellNetwork->bindIrcWindowCallbacks();
    sessionScripts->releaseScripts();
    shellNetwork->unskinIrcWindow();
    sessionGui->clearSkin(); // the script elements that drew with it went with the scripts
    showLoadingStage(L"#EV_GameDataCleared");
    if (session.galaxyFailed)
        appState.engineDevice->getSceneManager()->getRootSceneNode()->removeAll();
    logInfo("Game ending. Total game time (not session): %f seconds\n", currentGameTime());
    if (!session.galaxyFailed)
        sessionUniverse->reportLeakedObjects();
    sessionUniverse->clearObjects();
    sessionRender->unloadResources(); // no object is left to draw with them
    closeLoadingScreen();
    // The main thread goes on into the menus: give it per-thread data again (without script contexts now).
    initThreadData();
    return appState.sessionActive.load(std::memory_order_acquire) ? screenQuit : screenMainMenu;
}
