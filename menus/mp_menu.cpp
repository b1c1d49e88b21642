// The multiplayer menu's window: its elements, the server list's rows and the events of its elements.
#include "menus/internal/mp_menu.h"

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUICheckBox.h>
#include <irrlicht/IGUIEditBox.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIListBox.h>
#include <irrlicht/IGUIStaticText.h>
#include <irrlicht/ITimer.h>

#include <stdexcept>

#include "app/IShellNetwork.h"
#include "app/config_update.h"
#include "app/gui_event_type.h"
#include "app/server_list.h"
#include "controls/console_network.h"
#include "foundation/config_file.h"
#include "foundation/data_folders.h"
#include "foundation/foundation_state.h"
#include "foundation/localisation.h"
#include "foundation/log.h"
#include "foundation/mods.h"
#include "foundation/text_convert.h"
#include "foundation/user_folders.h"
#include "gui/skin_elements.h"
#include "gui/skinned_elements.h"
#include "menus/internal/menus_state.h"
#include "menus/lobby/internal/lobby_window.h"
#include "render/render_state.h"

using irr::core::recti;

namespace {

irr::gui::IGUIEnvironment* gui() { return renderState.device.gui; }

uint32_t timerNow() { return renderState.device.timer->getTime(); }

void addSeparator(const recti& at, const wchar_t* skin, irr::gui::IGUIElement* parent)
{
    auto* separator = new Skin::SkinnedElement(at, findSkinnable(skin), parent, -1);
    separator->drop(); // the window holds it
}

void addLabel(const recti& at, const wchar_t* key, irr::gui::IGUIElement* parent)
{
    gui()->addStaticText(translate(key).c_str(), at, false, false, parent, -1, false);
}

irr::gui::IGUIEditBox* addBox(const recti& at, const std::wstring& text, irr::gui::IGUIElement* parent)
{
    return gui()->addEditBox(text.c_str(), at, true, parent, multiplayerMenuId);
}

irr::gui::IGUIButton* addMenuButton(const recti& at, const wchar_t* key, const wchar_t* tipKey,
                                    irr::gui::IGUIElement* parent)
{
    irr::gui::IGUIButton* button = Skin::addSkinnedButton(gui(), at, parent, multiplayerMenuId, translate(key).c_str());
    if (tipKey)
        button->setToolTipText(translate(tipKey).c_str());
    return button;
}

// The config value of the Multiplayer section, or `fallback` (stored in the copy) when missing.
std::wstring multiplayerValue(ConfigFile& settings, const char* key, const char* fallback)
{
    return toWide(settings.get("Multiplayer", key, fallback, true));
}

std::wstring generatedNameFor(const std::wstring& nickname)
{
    return nickname.empty() ? translate(L"#MM_DefaultServername") : nickname + translate(L"#MM_ServerSuffix");
}

std::wstring rowText(const ServerEntry& entry)
{
    const bool standard = entry.status.empty() || entry.status == "/";
    const std::wstring mod = standard ? translate(L"#MM_StandardGame") : toWide(entry.status);
    return entry.name + L" - " + mod + translate(L"#MM_Players") + std::to_wstring(entry.players) + L"/" +
           std::to_wstring(entry.maxPlayers);
}

// Asks the network for the servers again: the local network's, or the master server's (a request that cannot
// start has nothing more to wait for).
void requestServerList(bool lan)
{
    if (lan)
        shellNetwork->pingLan();
    else if (!shellNetwork->connectToMasterServer(false))
        serverList.complete = true;
}

// The mod a listed server names, only when it is installed here: the name comes from the network and becomes a
// path. Any other name (the lobby's "Lobby" included) means the game without a mod.
std::string installedModNamed(const std::string& status)
{
    rescanMods();
    const ModInfo* mod = findMod(status);
    std::string folder = mod ? mod->folder : std::string(1, '/');
    clearMods();
    return folder;
}

// Elapsed by the engine timer, across the timer's wrap after 49 days.
bool isPast(uint32_t time, uint32_t now) { return int32_t(now - time) > 0; }

}

mp_menu::mp_menu()
{
    if (menusState.multiplayerMenu)
        throw std::runtime_error("Pre-existing multiplayer menu");
    ConfigFile settings;
    if (ConfigFile::readPath(perUserRoot() + "config.cfg", settings) != FileProblem::none)
        throw std::runtime_error("Ini file could not be opened");
    closeLobbyWindow();
    menusState.multiplayerMenu = this;
    menusState.keepConnection = false;
    nextRefresh = timerNow() + serverListRefreshMs;
    buildWindow(settings);
    requestServerList(false);
}

mp_menu::~mp_menu()
{
    if (window) {
        if (!windowClosing)
            window->remove();
        window->drop();
    }
    if (!menusState.keepConnection)
        consoleNetwork->shutdown();
    clearServerList();
    if (menusState.multiplayerMenu == this)
        menusState.multiplayerMenu = nullptr;
}

void mp_menu::buildWindow(ConfigFile& settings)
{
    window = new Skin::SkinnedGuiWindow(findSkinnable(L"Dialog"), findSkinnable(L"CloseButton"), nullptr,
                                        multiplayerMenuId, {202, 200, 832, 621});
    setGuiCallbackObject(multiplayerMenuId, this);
    addSeparator({6, 48, 624, 55}, L"HSep", window);
    addSeparator({6, 73, 624, 80}, L"HSep", window);
    addSeparator({6, 332, 624, 339}, L"HSep", window);
    addSeparator({311, 338, 318, 415}, L"VSepPlain", window);
    addLabel({16, 26, 96, 44}, L"#MM_Nickname", window);
    nicknameBox = addBox({85, 26, 385, 44}, multiplayerValue(settings, "sNickname", ""), window);
    buildListArea();
    buildJoinArea(settings);
    buildHostArea();
}

void mp_menu::buildListArea()
{
    internetButton = addMenuButton({16, 55, 116, 74}, L"#MM_Internet", nullptr, window);
    internetButton->setIsPushButton(true);
    internetButton->setPressed(true);
    lanButton = addMenuButton({120, 55, 220, 74}, L"#MM_LAN", nullptr, window);
    lanButton->setIsPushButton(true);
    lanButton->setPressed(false);
    refreshButton = addMenuButton({535, 26, 610, 44}, L"#MM_Refresh", L"#MMTT_Refresh", window);
    openChatButton = addMenuButton({435, 26, 530, 44}, L"#MM_OpenChat", L"#MMTT_OpenChat", window);
    list = gui()->addListBox({16, 81, 614, 330}, window, multiplayerMenuId, false);
    list->addItem(translate(L"#MM_Fetching").c_str());
}

void mp_menu::buildJoinArea(ConfigFile& settings)
{
    addLabel({16, 343, 70, 361}, L"#MM_IP", window);
    addressBox = addBox({71, 343, 308, 361}, multiplayerValue(settings, "sLastIP", "127.0.0.1"), window);
    addLabel({16, 365, 70, 383}, L"#MM_Port", window);
    joinPortBox = addBox({71, 365, 308, 383}, multiplayerValue(settings, "iLastPort", "12100"), window);
    connectButton = addMenuButton({242, 388, 307, 406}, L"#MM_Connect", L"#MMTT_Connect", window);
}

void mp_menu::buildHostArea()
{
    addLabel({322, 343, 402, 361}, L"#MM_Servername", window);
    generatedServerName = generatedNameFor(nickname());
    serverNameBox = addBox({403, 343, 615, 361}, generatedServerName, window);
    addLabel({322, 365, 376, 383}, L"#MM_Port", window);
    hostPortBox = addBox({403, 365, 493, 383}, L"12100", window);
    publicBox = gui()->addCheckBox(true, {510, 365, 660, 383}, window, -1, translate(L"#MM_Public").c_str());
    addLabel({322, 388, 402, 406}, L"#MM_MaxPlayers", window);
    maxPlayersBox = addBox({403, 388, 475, 406}, L"4", window);
    hostButton = addMenuButton({480, 388, 545, 406}, L"#MM_Host", L"#MMTT_Host", window);
    hostLoadButton = addMenuButton({550, 388, 615, 406}, L"#MM_HostLoad", L"#MMTT_HostLoad", window);
}

std::wstring mp_menu::nickname() const { return nicknameBox->getText(); }

void mp_menu::refreshServerList()
{
    const bool lan = lanButton->isPressed();
    refreshButton->setEnabled(lan || serverList.complete);
    if (serverList.entries.size() != shownCount)
        rebuildRows();
    if (!lan && !serverList.complete)
        return;
    if (!emptyShown && serverList.entries.empty() && !lan) {
        list->clear();
        list->addItem(translate(L"#MM_Empty").c_str());
        emptyShown = true;
    }
    const uint32_t now = timerNow();
    if (!isPast(nextRefresh, now))
        return;
    nextRefresh = now + serverListRefreshMs;
    emptyShown = false;
    logPrint("Refreshing server list...\n");
    clearServerList();
    requestServerList(lan);
}

// Rows are rebuilt only when the number of servers changes: a server whose player count changed keeps its old row
// until then.
void mp_menu::rebuildRows()
{
    const std::vector<ServerEntry>& entries = serverList.entries;
    const uint32_t oldRows = list->getItemCount();
    for (uint32_t i = 0; i < entries.size(); ++i) {
        const std::wstring row = rowText(entries[i]);
        if (i < oldRows)
            list->setItem(i, row.c_str(), -1);
        else
            list->addItem(row.c_str());
    }
    shownCount = uint32_t(entries.size());
    for (int row = int(oldRows) - 1; row >= int(entries.size()); --row)
        list->removeItem(uint32_t(row));
}

// The Refresh button's steps, also taken by a switch between Internet and LAN.
void mp_menu::restartListRequest()
{
    const bool lan = lanButton->isPressed();
    shownCount = 0;
    list->clear();
    clearServerList();
    emptyShown = false;
    if (!lan) {
        list->addItem(translate(L"#MM_Fetching").c_str());
        refreshButton->setEnabled(false);
    }
    requestServerList(lan);
    refreshServerList();
}

// Only the changed key is written over what config.cfg holds now, so keys other windows wrote meanwhile survive.
void mp_menu::onFocusLost(const irr::gui::IGUIElement* caller) const
{
    const char* key = caller == nicknameBox ? "sNickname"
                      : caller == addressBox ? "sLastIP"
                      : caller == joinPortBox ? "iLastPort"
                                              : nullptr;
    if (!key)
        return;
    if (!updateConfigValues({{"Multiplayer", key, toNarrow(caller->getText())}}))
        logError("Config could not be opened\n");
}

// A server name the player typed is left alone; the menu's own follows the nickname.
void mp_menu::onNicknameChanged()
{
    if (generatedServerName != serverNameBox->getText())
        return;
    generatedServerName = generatedNameFor(nickname());
    serverNameBox->setText(generatedServerName.c_str());
}

bool mp_menu::onClicked(const irr::gui::IGUIElement* caller)
{
    if (caller == connectButton) {
        joinServer(nullptr);
    } else if (caller == refreshButton) {
        restartListRequest();
        return true;
    } else if (caller == internetButton || caller == lanButton) {
        internetButton->setPressed(caller == internetButton);
        lanButton->setPressed(caller == lanButton);
        restartListRequest();
    } else if (caller == hostButton || caller == hostLoadButton) {
        hostServer(caller == hostLoadButton);
    } else if (caller == openChatButton) {
        openChat();
    }
    return false;
}

// The chat opens under the nickname in the box, which is stored first: the window reads it from config.cfg.
void mp_menu::openChat() const
{
    onFocusLost(nicknameBox);
    shellNetwork->setIrcNickname(toNarrow(nickname()));
    shellNetwork->openIrcWindow();
}

// A click copies the server's address into the boxes; a double click joins it unless it is full.
void mp_menu::onRowSelected(bool again)
{
    const int row = list->getSelected();
    if (row < 0 || size_t(row) >= serverList.entries.size())
        return;
    const ServerEntry entry = serverList.entries[size_t(row)];
    if (!again) {
        joinPortBox->setText(std::to_wstring(entry.port).c_str());
        addressBox->setText(toWide(dottedAddress(entry.address)).c_str());
        return;
    }
    foundationState.activeModName = installedModNamed(entry.status);
    if (entry.players < entry.maxPlayers)
        joinServer(&entry);
}

// The window removes itself once this event returns unconsumed. Closing always leaves the network game (the
// destructor does it).
void mp_menu::closedByWindow()
{
    windowClosing = true;
    menusState.keepConnection = false;
    delete this;
}

bool mp_menu::OnEvent(const GUIEvent& event)
{
    const irr::gui::IGUIElement* caller = event.Caller;
    if (!caller)
        return false;
    switch (event.EventType) {
    case GEVT_Focus_Lost: onFocusLost(caller); return false;
    case GEVT_EditBox_Changed:
        if (caller == nicknameBox)
            onNicknameChanged();
        return false;
    case GEVT_Closed:
        if (caller == window)
            closedByWindow();
        return false;
    case GEVT_EditBox_Enter_Pressed:
        if (caller == addressBox || caller == joinPortBox)
            joinServer(nullptr);
        else if (caller == serverNameBox || caller == maxPlayersBox || caller == hostPortBox)
            hostServer(false);
        return false;
    case GEVT_Clicked: return onClicked(caller);
    case GEVT_Listbox_Changed:
    case GEVT_Listbox_Selected_Again:
        if (caller == list)
            onRowSelected(event.EventType == GEVT_Listbox_Selected_Again);
        return false;
    default: return false;
    }
}
