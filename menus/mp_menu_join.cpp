// The multiplayer menu's join and host, and the numbers they read from its boxes.
#include "menus/internal/mp_menu.h"

#include <irrlicht/IGUICheckBox.h>
#include <irrlicht/IGUIEditBox.h>
#include <irrlicht/IrrlichtDevice.h>

#include <optional>
#include <stdexcept>

#include "app/IShellNetwork.h"
#include "controls/console_network.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "menus/internal/load_game_menu.h"
#include "menus/internal/menus_state.h"
#include "app/server_list.h"
#include "menus/lobby/internal/lobby_window.h"
#include "render/render_state.h"

namespace {

// Milliseconds between two looks at the connection attempt.
constexpr unsigned joinPollMs = 50;

// Pumps the network until the attempt connected or failed. The window is not redrawn meanwhile; the network layer
// shows why a join failed.
bool waitForJoin()
{
    do {
        shellNetwork->update();
        renderState.device.device->sleep(joinPollMs);
    } while (!shellNetwork->connected() && !shellNetwork->joinFailed());
    return shellNetwork->connected();
}

}

uint16_t readMenuPort(std::string_view text) { return parseShortNumber(text).value_or(0); }

uint8_t readMenuPlayerLimit(std::string_view text)
{
    const uint16_t limit = readMenuPort(text);
    return limit > 255 ? 0 : uint8_t(limit);
}

void mp_menu::joinServer(const ServerEntry* entry)
{
    // Taken before the menu goes: deleting it empties the server list the entry lies in.
    const std::string host = entry ? dottedAddress(entry->address) : toNarrow(addressBox->getText());
    const uint16_t port = entry ? entry->port : readMenuPort(toNarrow(joinPortBox->getText()));
    if (port == 0 || !consoleNetwork->connectToServer(host, port))
        return;
    if (!waitForJoin())
        return;
    menusState.keepConnection = true;
    consoleNetwork->setPlayerName(nickname());
    closeMultiplayerMenu();
    openLobby();
}

void mp_menu::hostServer(bool fromSave)
{
    const uint16_t port = readMenuPort(toNarrow(hostPortBox->getText()));
    const uint8_t limit = readMenuPlayerLimit(toNarrow(maxPlayersBox->getText()));
    if (port == 0 || limit == 0)
        return;
    const std::wstring serverName = serverNameBox->getText();
    const std::wstring player = nickname();
    const bool listed = publicBox->isChecked();
    // Deleting the menu leaves any network game first, as hosting wants.
    closeMultiplayerMenu();
    if (!shellNetwork->hostFromMenu(port, limit, serverName, player, listed))
        return;
    if (!fromSave) {
        openLobby();
        return;
    }
    try {
        openLoadGameMenu();
    } catch (const std::exception&) {
        // the load window could not be built: the game is hosted without it
    }
}

void openMultiplayerMenu()
{
    try {
        new mp_menu(); // it owns itself: its close, join or host deletes it
    } catch (const std::exception&) {
        // no config.cfg, or a menu is open already: nothing opens
    }
}

void closeMultiplayerMenu()
{
    delete menusState.multiplayerMenu;
    menusState.multiplayerMenu = nullptr;
}
