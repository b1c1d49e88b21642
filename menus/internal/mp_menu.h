// The multiplayer menu: the nickname, the known servers, joining by address and hosting (fresh or from a save).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "gui/gui_callbacks.h"

namespace irr::gui {
class IGUIButton;
class IGUICheckBox;
class IGUIElement;
class IGUIEditBox;
class IGUIListBox;
class IGUIWindow;
}
class ConfigFile;
struct ServerEntry;

// The window and every element that reports to the menu.
inline constexpr int multiplayerMenuId = -45000;
// Milliseconds between two automatic refreshes of the list.
inline constexpr unsigned serverListRefreshMs = 10000;

// A port typed into a box: digits accumulate, ',' and '.' are skipped, a '-' first is skipped, anything else ends
// the number. A value above 65535 reads as 0 (an unusable port) rather than wrapping onto another port.
uint16_t readMenuPort(std::string_view text);
// A player limit read the same way; above 255 reads as 0 (unusable).
uint8_t readMenuPlayerLimit(std::string_view text);

class mp_menu : public GuiCallback {
public:
    // Builds the window and asks for the server list. Throws std::runtime_error "Ini file could not be opened"
    // when config.cfg cannot be read and "Pre-existing multiplayer menu" while another menu is open (that one is
    // left as it is). The menu becomes menusState.multiplayerMenu; whoever deletes it clears that.
    mp_menu();
    ~mp_menu() override;
    // True only for a click on Refresh. May delete the menu (close, join, host): nothing touches it afterwards.
    bool OnEvent(const GUIEvent& event) override;

    // Rebuilds the rows when the number of servers changed, shows "#MM_Empty" for an empty list and asks again
    // every 10 seconds once the last request finished. Once per pass of the main menu's loop.
    void refreshServerList();
    // Connects to the entry's address, or the typed one when null, and waits for the outcome; on success the menu
    // is deleted and the lobby opens. On failure the menu stays.
    void joinServer(const ServerEntry* entry);
    // Hosts on the typed port for the typed player limit; either 0 does nothing. On success the menu is deleted
    // and the lobby opens, or the load-game window when `fromSave`.
    void hostServer(bool fromSave);

    irr::gui::IGUIWindow* window = nullptr; // one reference of ours besides the GUI's
    irr::gui::IGUIEditBox *addressBox = nullptr, *joinPortBox = nullptr, *serverNameBox = nullptr,
                          *hostPortBox = nullptr, *maxPlayersBox = nullptr, *nicknameBox = nullptr;
    irr::gui::IGUICheckBox* publicBox = nullptr;
    irr::gui::IGUIButton *connectButton = nullptr, *hostButton = nullptr, *refreshButton = nullptr,
                         *hostLoadButton = nullptr, *openChatButton = nullptr, *internetButton = nullptr,
                         *lanButton = nullptr;
    irr::gui::IGUIListBox* list = nullptr;
    // The server name the menu itself put into its box; a name the player typed differs from it.
    std::wstring generatedServerName;
    uint32_t shownCount = 0;   // entries the rows were last built from
    uint32_t nextRefresh = 0;  // engine timer milliseconds
    bool emptyShown = false;   // the "#MM_Empty" row is displayed

private:
    void buildWindow(ConfigFile& settings);
    void buildListArea();
    void buildJoinArea(ConfigFile& settings);
    void buildHostArea();
    void rebuildRows();
    void restartListRequest();
    void onFocusLost(const irr::gui::IGUIElement* caller) const;
    void onNicknameChanged();
    bool onClicked(const irr::gui::IGUIElement* caller);
    void onRowSelected(bool again);
    void openChat() const;
    void closedByWindow();
    std::wstring nickname() const;

    bool windowClosing = false; // the window removes itself after its close event
};

// Opens a menu unless one is open; errors of construction are swallowed (nothing is shown).
void openMultiplayerMenu();
// Deletes the open menu, if any.
void closeMultiplayerMenu();
