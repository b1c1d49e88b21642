// The new-game lobby: one row per empire of the coming game, the mod, map and settings choices, saved setups, and
// Play, which hands the rows to the new game's set-up.
#pragma once
#include <irrlicht/IXMLReader.h>
#include <irrlicht/rect.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/named_registry.h"
#include "gui/gui_callbacks.h"
#include "gui/skin_elements.h"

namespace irr::gui {
class IGUIButton;
class IGUIComboBox;
class IGUIEditBox;
class IGUIElement;
class IGUIExtendedText;
class IGUIListBox;
class IGUIPanel;
class IGUIStaticText;
class GUIDraggable;
}
namespace irr::io {
class IXMLWriter;
}
namespace irr::video {
class ITexture;
}
namespace Skin {
class SkinnedDraggable;
class SkinnedGuiWindow;
}
class BitStream;
class ColorPicker;
class EmpireEntry;
class EmpireSettings;
class ISettingsWidget;
class RaceWindow;

// At most this many rows; row i lies at y = 2 + 38 i in the player panel.
inline constexpr size_t mostLobbyRows = 28;
inline constexpr int lobbyRowHeight = 38;

// The lobby owns the records, the widgets and the race window; the element pointers are held by the GUI tree (the
// frame and the top-level dialogs with one reference each held here). Main thread.
class LobbyWindow : public GuiCallback {
public:
    // The parts alone (rows, picker and lists are filled by the caller): what the rows and the race window need.
    LobbyWindow();
    // The whole window, in the roles of the network's present state; `openLobby` makes it.
    explicit LobbyWindow(bool buildWindow);
    ~LobbyWindow() override;

    bool OnEvent(const GUIEvent& event) override;

    // The network roles: hosting a network game, or a client of one.
    bool hosting() const;
    bool client() const;
    // The races folder of the chosen mod's profile folder, ending in '/'; empty when no mod entry is chosen.
    std::string racesFolder() const;

    // A row for the record, which the lobby takes (refused, and the record freed, past 28 rows). The row, or null.
    EmpireEntry* addEntry(std::unique_ptr<EmpireSettings> settings);
    // Detaches the entry's row from the GUI, destroys the record and moves the rows below up by one row.
    void removeEntry(EmpireSettings* settings);
    // A computer player with a fresh identity and the lowest free team, when there is room.
    void addComputerPlayer();
    // The smallest team from 1 up that no record has.
    int nextFreeTeam() const;
    // Row 0 back to the default race with a new identity, the computer players replaced (three in a single-player
    // lobby), every settings widget at its default.
    void resetSetup();
    // Writes the last setup, stores the widgets into the game settings and ends the menu with the new game.
    void play();
    // The decoration beneath the frame's children.
    void drawFrame(const irr::core::recti& area, const irr::core::recti& clip);
    void draw(const irr::core::recti& area, const irr::core::recti& clip) { drawFrame(area, clip); }

    // Lists (lobby_lists.cpp).
    void onModChanged();
    void onMapChanged();
    void rescanMapsAndShipSets();
    void listMaps(const std::vector<std::pair<std::string, std::string>>& files); // (file name, path) in order
    void listShipSets(const std::vector<std::pair<std::string, std::string>>& files);

    // Network game (lobby_sync.cpp, lobby_entry_update.cpp, lobby_window.cpp). Main thread.
    // Host: the whole lobby for one player (message 141 with its id byte): mod, map, every setting, every row, the
    // receiver's own row marked and with its race texts and traits. `ping` gives a row player's ping.
    void writeState(BitStream& out, unsigned receiverId, const std::function<float(unsigned playerId)>& ping);
    // Client: rebuilds the lobby from the host's state (the stream after the id); a host ignores it. A cut message
    // changes the lobby up to the cut only; at most 28 rows are applied.
    void readState(BitStream& in, unsigned peerVersion);
    // Host: one change of the sender's own row (the stream after the id), applied only when it passes the checks
    // of its field; a sender without a row changes nothing.
    void readEntryUpdate(unsigned playerId, BitStream& in);
    // Host: a row for a connected player with a fresh identity and the lowest free team; false when 28 rows exist.
    bool addPlayer(unsigned playerId, const std::wstring& name);
    // The row the player plays leaves as a removed row does; nothing when no row has the player.
    void removePlayer(unsigned playerId);
    void renamePlayer(unsigned playerId, const std::wstring& name);
    // The colour of the player's row, 0xFFDDDDDD when no row has the player.
    uint32_t getPlayerColor(unsigned playerId) const;
    // The chat view takes `log` when `lastChatId` is new; a view that showed its end keeps showing it.
    void showChat(unsigned lastChatId, const std::wstring& log);

    // Every settings widget, maps' first, stores its value into `values`.
    void storeWidgets(NamedRegistry<float>& values) const;
    void loadWidgets(NamedRegistry<float>& values) const;

    unsigned lastChatVersion = 0; // the chat id the chat view last showed
    bool isNetworkGame = false;
    bool isHost = false;
    bool isClient = false;
    bool started = false;
    int elementId = -1;

    irr::gui::GUIDraggable* frame = nullptr;        // one reference held here
    irr::gui::IGUIPanel* playerPanel = nullptr;
    ColorPicker* colorPicker = nullptr;             // under the GUI root (or a frame while open)
    irr::gui::IGUIButton* closeButton = nullptr;
    irr::gui::IGUIExtendedText* headings = nullptr;
    irr::gui::IGUIButton *addAIButton = nullptr, *cancelButton = nullptr, *playButton = nullptr,
                         *loadButton = nullptr, *saveButton = nullptr, *resetButton = nullptr;
    Skin::SkinnedDraggable* advancedDialog = nullptr; // one reference held here
    irr::gui::IGUIButton *advancedButton = nullptr, *advancedOkButton = nullptr;
    irr::gui::IGUIStaticText *mapLabel = nullptr, *modLabel = nullptr;
    irr::gui::IGUIComboBox *mapCombo = nullptr, *modCombo = nullptr;
    irr::gui::IGUIPanel *mapSettingsPanel = nullptr, *gameSettingsPanel = nullptr;
    irr::gui::IGUIPanel* chatPanel = nullptr;
    irr::gui::IGUIExtendedText* chatLog = nullptr;
    irr::gui::IGUIEditBox* chatInput = nullptr;
    irr::gui::IGUIStaticText* chatLabel = nullptr;
    Skin::SkinnedGuiWindow* loadDialog = nullptr; // one reference held here
    irr::gui::IGUIListBox* setupList = nullptr;
    std::vector<std::string> setupPaths; // parallel to setupList
    irr::gui::IGUIButton *loadSetupButton = nullptr, *deleteSetupButton = nullptr, *cancelLoadButton = nullptr;
    Skin::SkinnedGuiWindow* saveDialog = nullptr; // one reference held here
    irr::gui::IGUIEditBox* setupNameBox = nullptr;
    irr::gui::IGUIButton* saveSetupButton = nullptr;

    std::vector<EmpireEntry*> entries; // top to bottom, one reference each
    std::vector<std::unique_ptr<EmpireSettings>> settings; // the rows' records, in the same order
    std::vector<std::wstring> personalityNames;  // the computer players' personality names
    std::vector<std::wstring> shipSetNames;
    std::vector<irr::video::ITexture*> shipSetIcons; // parallel to the names; null when a set has no icon
    std::vector<std::wstring> mapScripts, mapLayouts; // per map entry: script file name, layout path
    std::vector<std::unique_ptr<ISettingsWidget>> mapWidgets, gameWidgets;
    std::vector<std::wstring> modNames, modMenuLayouts, modTraitFiles, modEmpireDefaults;
    std::vector<std::string> modProfileFolders; // per mod entry, ending in '/'
    int selectedMod = 0;
    RaceWindow* raceWindow = nullptr;
    irr::video::ITexture* removeImage = nullptr;  // the rows' remove button
    irr::video::ITexture* rowBackground = nullptr;
    irr::video::ITexture* portraitFrame = nullptr;

private:
    void build();
    void buildButtons();
    void buildDialogs(const irr::core::recti& screen);
    void buildLists();
    void buildChat();
    void addFirstRows();
    bool onClicked(irr::gui::IGUIElement* caller);
    void loadSelectedSetup();
    void deleteSelectedSetup();
    void saveTypedSetup();
    void sendTypedChat();
    void fitPlayerPanel();
    void enableAddAI();
    void removeShipSetIcons();
    void dropRetiredRows();
    void forgetRow(EmpireEntry* row);
    EmpireEntry* rowOfPlayer(unsigned playerId) const;

    // The decoration's skin elements, looked up once (a reloaded skin table makes them draw nothing).
    Skin::SkinRef frameSkin, darkSkin, hsepSkin, vsepSkin;
    std::vector<EmpireEntry*> retiredRows; // removed rows, one reference each, freed at the next removal
};

// A test hook (QUORVANE_TEST_LOBBY_PLAYERS=N), called on every pass of the main menu: a program that hosts (as
// autoexec.ini's "host <port>" makes it) opens the lobby once, as New Game would, and that lobby presses Play once
// N remote players have rows, two real seconds after it first saw them all (each has had the whole lobby by then).
// Nothing without the hook.
void runLobbyForTest();
// Deletes any lobby, then opens a new one with its mods, maps, settings and the last setup (not on a client).
void openLobby();
// Deletes the lobby when there is one.
void closeLobbyWindow();
// A verbose log line "Lobby <occasion>: map "<script>", <n> rows: <row>; <row>...", each row its quoted name, team,
// and "player" or "computer difficulty <d> personality <p>" (" cheats"). Nothing is built unless the log is verbose.
void logLobbyState(const LobbyWindow& lobby, const char* occasion);
// Fills the lobby's mod list and selects the active mod (or the standard game).
void listLobbyMods(LobbyWindow& lobby);

// Saved setups (lobby_setups.cpp). The folder of named setups is the per-user root's "Setups/".
void writeSetupXml(LobbyWindow& lobby, irr::io::IXMLWriter& xml);
void readSetupXml(LobbyWindow& lobby, irr::io::IXMLReader& xml);
// Writes "last_setup.xml" of the per-user root; false when it cannot be written.
bool writeLastSetup(LobbyWindow& lobby);
// `name` is reduced to one plain file name in the setups folder; a message box tells how it went.
void saveSetup(LobbyWindow& lobby, const std::wstring& name);
void listSetups(LobbyWindow& lobby);
void loadSetupFile(LobbyWindow& lobby, const std::string& path);
std::string setupsFolder();
std::string lastSetupPath();

// Game start (lobby_game_start.cpp): one empire per row, registered in row order, with teams met and the
// computer players told of teams and hostilities. An empire the registry refuses is left out with a log line.
void createLobbyEmpires();
// The "empire_ai" functions are looked up again at the next game start.
void forgetLobbyScriptHooks();
