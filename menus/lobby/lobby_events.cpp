// What the lobby does with the GUI events of its elements, Play, and the opening and closing of the one lobby.
#include "menus/internal/menus_state.h"
#include "menus/lobby/internal/lobby_window.h"

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIComboBox.h>
#include <irrlicht/IGUIEditBox.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIListBox.h>
#include <irrlicht/IGUISpriteBank.h>

#include <chrono>
#include <filesystem>
#include <system_error>

#include "app/IShellNetwork.h"
#include "app/command_line.h"
#include "app/game_settings.h"
#include "app/gui_event_type.h"
#include "app/test_game_hooks.h"
#include "controls/console_network.h"
#include "empire/empire_pools.h"
#include "foundation/localisation.h"
#include "foundation/log.h"
#include "foundation/text_convert.h"
#include "foundation/xml_files.h"
#include "gui/settings_widgets.h"
#include "gui/skinned_elements.h"
#include "menus/internal/empire_settings_record.h"
#include "menus/internal/menu_state.h"
#include "menus/lobby/internal/color_picker.h"
#include "render/render_state.h"

using namespace irr;

// Finds the clicked element by comparing pointers with the lobby's buttons. The answer is false
// whether or not one matched, and OnEvent passes it on unchanged, so a handled click is not
// reported as absorbed.
bool LobbyWindow::onClicked(gui::IGUIElement* caller)
{
    gui::IGUIElement* root = renderState.device.gui->getRootGUIElement();
    if (caller == cancelButton || caller == closeButton) {
        frame->remove(); // the window stays until a deleter takes it
        // Leaving a network lobby also ends the connection. Closing the frame by its own button
        // gets here too, because OnEvent treats it as a click on Cancel.
        if (isNetworkGame)
            consoleNetwork->shutdown();
    } else if (caller == advancedButton) {
        advancedDialog->setVisible(true);
        root->bringToFront(advancedDialog);
    } else if (caller == advancedOkButton) {
        advancedDialog->setVisible(false);
    } else if (caller == playButton) {
        play();
    } else if (caller == addAIButton) {
        addComputerPlayer();
        logLobbyState(*this, "changed");
    } else if (caller == resetButton) {
        resetSetup();
        logLobbyState(*this, "changed");
    } else if (caller == loadButton) {
        // Listed afresh at each opening, since loading and deleting use the selected row's number
        // as an index into setupPaths.
        listSetups(*this);
        loadDialog->setVisible(true);
        root->bringToFront(loadDialog);
    } else if (caller == saveButton) {
        saveDialog->setVisible(true);
        setupNameBox->setText(L"");
        renderState.device.gui->setFocus(setupNameBox);
        root->bringToFront(saveDialog);
    } else if (caller == saveSetupButton) {
        saveTypedSetup();
    } else if (caller == loadSetupButton) {
        loadSelectedSetup();
    } else if (caller == deleteSetupButton) {
        deleteSelectedSetup();
    } else if (caller == cancelLoadButton) {
        loadDialog->setVisible(false);
    }
    return false;
}

void LobbyWindow::saveTypedSetup()
{
    saveSetup(*this, std::wstring(setupNameBox->getText()) + L".xml");
    saveDialog->setVisible(false);
}

void LobbyWindow::loadSelectedSetup()
{
    const s32 at = setupList->getSelected();
    // The selection is negative when no row is chosen; the dialog still closes then, with the
    // setup left as it was.
    if (at >= 0 && size_t(at) < setupPaths.size()) {
        loadSetupFile(*this, setupPaths[size_t(at)]);
        logLobbyState(*this, "loaded a setup");
    }
    loadDialog->setVisible(false);
}

void LobbyWindow::sendTypedChat()
{
    // getText points at the box's own text, so the line is sent before the box is emptied.
    consoleNetwork->sendLocalChat(chatInput->getText());
    chatInput->setText(L"");
}

void LobbyWindow::deleteSelectedSetup()
{
    const s32 at = setupList->getSelected();
    if (at < 0 || size_t(at) >= setupPaths.size())
        return;
    std::error_code ec; // a failure is silent: the list shows what is there
    std::filesystem::remove(setupPaths[size_t(at)], ec);
    // Listing again keeps the rows and setupPaths in step after the removal; the dialog stays open
    // for another choice.
    listSetups(*this);
}

bool LobbyWindow::OnEvent(const GUIEvent& event)
{
    gui::IGUIElement* caller = event.Caller;
    if (!caller)
        return false;
    switch (event.EventType) {
    case GEVT_Closed:
        if (caller == loadDialog || caller == saveDialog) {
            // The two dialogs are hidden and kept for the next opening; true tells the GUI that
            // the close was dealt with, so it does not remove the element.
            caller->setVisible(false);
            return true;
        }
        if (caller == frame)
            onClicked(cancelButton);
        return false;
    case GEVT_Clicked: return onClicked(caller);
    case GEVT_Listbox_Selected_Again:
        if (caller == setupList)
            loadSelectedSetup();
        return false;
    case GEVT_EditBox_Enter_Pressed:
        if (caller == setupNameBox)
            saveTypedSetup();
        else if (caller == chatInput)
            sendTypedChat();
        return false;
    case GEVT_ComboBox_Changed:
        if (caller == mapCombo)
            onMapChanged();
        else if (caller == modCombo)
            onModChanged();
        logLobbyState(*this, "changed");
        return false;
    default: return false;
    }
}

void LobbyWindow::play()
{
    writeLastSetup(*this);
    NamedRegistry<float>& values = gameSettings();
    storeWidgets(values);
    logLobbyState(*this, "play");
    // From here on runLobbyForTest leaves this lobby alone, so it cannot press Play twice.
    started = true;
    // Nothing of the lobby shows while the game loads; the set-up reads its rows and deletes it.
    frame->setVisible(false);
    colorPicker->setVisible(false);
    endMainMenu(screenNewGame);
    if (isHost) // the players start with the settings just stored; from now on a newcomer joins the game
        shellNetwork->sendGameStart();
}

namespace {

size_t remotePlayerRows(const LobbyWindow& lobby)
{
    const unsigned host = shellNetwork->localPlayerId();
    size_t rows = 0;
    // A row adds 1 only when it has a player other than the local one: the host, two remote
    // players and a row without a player give 2.
    for (const auto& record : lobby.settings)
        rows += record->player && record->player->id != host;
    return rows;
}

} // namespace

// Made to be called repeatedly: a call opens the lobby, waits or presses Play, and the waiting
// never blocks. When no players are wanted it does nothing.
void runLobbyForTest()
{
    using clock = std::chrono::steady_clock;
    static bool opened = false;           // once: a lobby the host closed stays closed
    static clock::time_point fullSince{}; // when the rows were first all there; the epoch while they are not
    const unsigned wanted = lobbyPlayersForTest();
    if (wanted == 0)
        return;
    if (!menusState.lobbyWindow) {
        if (!opened && shellNetwork->isHostGame()) {
            opened = true;
            openLobby();
        }
        return;
    }
    LobbyWindow& lobby = *menusState.lobbyWindow;
    if (!lobby.isHost || lobby.started || remotePlayerRows(lobby) < wanted) {
        fullSince = {};
        return;
    }
    const clock::time_point now = clock::now();
    if (fullSince == clock::time_point{})
        fullSince = now;
    // The rows must stay complete for two seconds on end: full at 10.0 s, a call at 11.9 s returns
    // and one at 12.0 s plays. If a call finds a player gone in between, the wait starts over.
    if (now - fullSince < std::chrono::seconds(2))
        return;
    fullSince = {};
    logPrint("Lobby: %u players joined: Play\n", wanted);
    lobby.play();
}

// Any earlier lobby is deleted first, as menusState holds just one. The default texts, names and
// colours are loaded before the window is built, and the mods are listed once it exists.
void openLobby()
{
    closeLobbyWindow();
    menusState.defaultRaceName = translate(L"#RW_DefaultRace");
    menusState.defaultRaceDescription = translate(L"#RW_DefaultDesc");
    menusState.defaultRaceHistory = translate(L"#RW_DefaultHistory");
    forgetLobbyScriptHooks();
    loadEmpireNames();
    loadEmpireColors();
    menusState.lobbyWindow = new LobbyWindow(true);
    listLobbyMods(*menusState.lobbyWindow);
    if (menusState.lobbyWindow->isClient)
        return;
    // With no file to open, the lobby keeps the choices that listing the mods has just made.
    if (io::IXMLReader* xml = createXmlReaderFromFile(lastSetupPath())) {
        readSetupXml(*menusState.lobbyWindow, *xml);
        xml->drop();
    }
    logLobbyState(*menusState.lobbyWindow, "opened");
}

void closeLobbyWindow()
{
    delete menusState.lobbyWindow;
    // runLobbyForTest and createLobbyEmpires take a null pointer to mean that no lobby is open;
    // deleting a null one does nothing, so closing twice is allowed.
    menusState.lobbyWindow = nullptr;
}
