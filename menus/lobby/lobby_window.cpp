// The lobby window: its construction and layout, its decoration, and the rows it holds.
#include "menus/lobby/internal/lobby_window.h"

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIComboBox.h>
#include <irrlicht/IGUIEditBox.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIListBox.h>
#include <irrlicht/IGUIStaticText.h>
#include <irrlicht/IVideoDriver.h>

#include <algorithm>

#include "app/IShellNetwork.h"
#include "controls/console_network.h"
#include "empire/empire_pools.h"
#include "foundation/localisation.h"
#include "gui/IGUIExtendedText.h"
#include "gui/IGUIPanel.h"
#include "gui/gui_element_ids.h"
#include "gui/settings_widgets.h"
#include "gui/skin_elements.h"
#include "gui/skinned_elements.h"
#include "menus/internal/empire_settings_record.h"
#include "menus/lobby/internal/color_picker.h"
#include "menus/lobby/internal/delegated_drawer.h"
#include "menus/lobby/internal/empire_entry.h"
#include "menus/lobby/internal/race_window.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"

using namespace irr;

namespace {

// The child positions below are fixed numbers within this frame size, and so are the separators in
// drawFrame. A change here means moving them as well.
constexpr s32 frameWidth = 912, frameHeight = 690;
// The player panel is 905 - 8 = 897 wide, so rows ending at 879 leave 18 pixels free at its right
// side.
constexpr s32 rowRight = 879;

const video::SColor white(0xFFFFFFFF);

// The reference is resolved at each draw, and one that yields no skin draws nothing.
void drawSkin(const Skin::SkinRef& ref, const core::recti& at, const core::recti& clip)
{
    if (const Skin::Skinnable* skin = ref.get())
        skin->draw(at, white, &clip, 0);
}

gui::IGUIButton* addButton(gui::IGUIElement* parent, s32 id, const core::recti& at, const wchar_t* key)
{
    return Skin::addSkinnedButton(renderState.device.gui, at, parent, id, translate(key).c_str());
}

// Gives the place of a row inside the player panel, counted from 0 with 2 pixels above the first.
// addEntry uses it for new rows, and removeEntry shifts later rows by the same height to keep this
// spacing.
core::recti rowRect(size_t row)
{
    const s32 y = 2 + lobbyRowHeight * s32(row);
    return {2, y, rowRight, y + lobbyRowHeight};
}

// A lobby record before its identity is drawn: no flag or portrait yet, so no row's draw counts it as taken.
std::unique_ptr<EmpireSettings> freshRecord(bool computer)
{
    auto record = std::make_unique<EmpireSettings>();
    record->isAI = computer;
    record->flag = record->portrait = 0xFFFFFFFF;
    return record;
}

}

LobbyWindow::LobbyWindow() = default;

// With `false` no GUI window is made, yet records and rows can still be handled. That is why other
// methods test the panel, buttons, picker and race window for null before using them.
LobbyWindow::LobbyWindow(bool buildWindow)
{
    if (buildWindow)
        build();
}

// Builds from the outside in. The network role comes first because the helper methods choose their
// controls by it, then the frame as parent of most controls, and the first rows last.
void LobbyWindow::build()
{
    elementId = takeGuiElementId();
    isHost = consoleNetwork->isServer();
    // A process that is server and client at once counts as the host, so isHost and isClient are
    // never both true. In a single-player lobby both are false.
    isClient = consoleNetwork->isClient() && !isHost;
    isNetworkGame = isHost || isClient;
    gui::IGUIEnvironment* env = renderState.device.gui;
    const core::dimension2du size = renderState.device.driver->getScreenSize();
    const core::recti screen(0, 0, s32(size.Width), s32(size.Height));
    const s32 cx = screen.getWidth() / 2, cy = screen.getHeight() / 2;
    // Centres the frame on the screen: at 1280 x 1024 the middle is (640, 512) and the frame spans
    // 184 to 1096 across and 167 to 857 down.
    const core::recti place(cx - frameWidth / 2, cy - frameHeight / 2, cx + frameWidth / 2, cy + frameHeight / 2);
    frameSkin = findSkinnableOrDefault(L"WindowFrame");
    darkSkin = findSkinnableOrDefault(L"DarkBackground");
    hsepSkin = findSkinnableOrDefault(L"HSep");
    vsepSkin = findSkinnableOrDefault(L"VSep");
    frame = new gui::GUIDraggable(place, nullptr, elementId, false, true);
    auto* drawer = new CGUIDelegatedDrawer<LobbyWindow>(this, frame, elementId, {0, 0, frameWidth, frameHeight});
    // The frame holds the drawer as its child, so the reference from `new` can be given up at
    // once.
    drawer->drop();
    rowBackground = findTexture(L"Lobby_Empire");
    removeImage = findTexture(L"Lobby_Remove");
    portraitFrame = findTexture(L"portrait_frame");
    advancedDialog = new Skin::SkinnedDraggable(findSkinnableOrDefault(L"Dialog"), place, nullptr, elementId, false,
                                                true);
    advancedDialog->setVisible(false);
    advancedButton = addButton(frame, elementId, {812, 324, 892, 344}, L"#LW_Advanced");
    advancedButton->setVisible(false);
    advancedOkButton = addButton(advancedDialog, elementId, {0, 0, 2, 2}, L"#LW_OK");
    colorPicker = new ColorPicker({28, 3, 202, 98}, nullptr, elementId); // one reference held here
    colorPicker->setVisible(false);
    colorPicker->colors = empireColorPool();
    colorPicker->fitToColors();
    headings = gui::createExtendedText(env, frame, {4, 22, 912, 40});
    headings->setText(translate(L"#LW_Headings").c_str());
    headings->setID(elementId);
    playerPanel = gui::addPanel(env, {8, 47, 905, 287}, frame, elementId, false, gui::SBM_Visible,
                                gui::SBM_Invisible);
    closeButton = env->addButton({882, 0, 912, 12}, frame, elementId);
    closeButton->setImage(findTexture(L"Lobby_Close"));
    closeButton->setUseAlphaChannel(true);
    closeButton->setDrawBorder(false);
    buildButtons();
    buildDialogs(screen);
    buildLists();
    if (isNetworkGame)
        buildChat();
    // With chat the settings panels end at 345 + 155 = 500, above the separator at 507 and the
    // chat panel at 517. Without it they end at 345 + 308 = 653, where the bottom separator
    // begins.
    const s32 height = isNetworkGame ? 155 : 308;
    mapSettingsPanel = gui::addPanel(env, {460, 345, 897, 345 + height}, frame, elementId, false, gui::SBM_Auto,
                                     gui::SBM_Auto);
    gameSettingsPanel = gui::addPanel(env, {4, 345, 441, 345 + height}, frame, elementId, false, gui::SBM_Auto,
                                      gui::SBM_Auto);
    raceWindow = new RaceWindow(this);
    // The controls made with `elementId` share this one callback object. Rows take ids of their
    // own in addEntry.
    setGuiCallbackObject(elementId, this);
    // Comes last because the rows go into the player panel and the first one takes the colour
    // picker.
    addFirstRows();
}

// A client gets a single button and the other pointers stay unset, so code such as enableAddAI
// must test them. One button or two, the group is centred on 456, half the frame width.
void LobbyWindow::buildButtons()
{
    if (isClient) {
        cancelButton = addButton(frame, elementId, {381, 662, 531, 680}, L"#LW_Disconnect");
        return;
    }
    cancelButton = addButton(frame, elementId, {296, 662, 446, 680}, L"#LW_Cancel");
    playButton = addButton(frame, elementId, {466, 662, 616, 680}, L"#LW_Play");
    addAIButton = addButton(frame, elementId, {744, 290, 904, 310}, L"#LW_AddAI");
    saveButton = addButton(frame, elementId, {8, 290, 168, 310}, L"#LW_SaveSettings");
    loadButton = addButton(frame, elementId, {172, 290, 332, 310}, L"#LW_LoadSettings");
    resetButton = addButton(frame, elementId, {336, 290, 496, 310}, L"#LW_ResetSettings");
}

// The dialogs have no parent given and are placed by screen coordinates, not inside the frame. The
// destructor therefore has to remove them separately. They start hidden, and listSetups fills the
// setup list later.
void LobbyWindow::buildDialogs(const core::recti& screen)
{
    gui::IGUIEnvironment* env = renderState.device.gui;
    const s32 cx = screen.getWidth() / 2, cy = screen.getHeight() / 2;
    const Skin::Skinnable* dialog = findSkinnableOrDefault(L"Dialog");
    const Skin::Skinnable* close = findSkinnableOrDefault(L"CloseButton");
    loadDialog = new Skin::SkinnedGuiWindow(dialog, close, nullptr, elementId, {cx - 150, cy - 150, cx + 150, cy + 150});
    loadDialog->setVisible(false);
    setupList = env->addListBox({9, 24, 289, 269}, loadDialog, elementId, true);
    loadSetupButton = addButton(loadDialog, elementId, {192, 271, 272, 289}, L"#load");
    deleteSetupButton = addButton(loadDialog, elementId, {108, 271, 188, 289}, L"#delete");
    cancelLoadButton = addButton(loadDialog, elementId, {24, 271, 104, 289}, L"#cancel");
    saveDialog = new Skin::SkinnedGuiWindow(dialog, close, nullptr, elementId, {cx - 200, cy - 23, cx + 200, cy + 24});
    saveDialog->setVisible(false);
    setupNameBox = env->addEditBox(L"", {7, 20, 310, 40}, true, saveDialog, elementId);
    saveSetupButton = addButton(saveDialog, elementId, {313, 20, 393, 40}, L"#save");
}

void LobbyWindow::buildLists()
{
    gui::IGUIEnvironment* env = renderState.device.gui;
    modCombo = env->addComboBox({58, 324, 434, 344}, frame, elementId);
    mapCombo = env->addComboBox({515, 324, 891, 344}, frame, elementId);
    modLabel = env->addStaticText(translate(L"#LW_ModLabel").c_str(), {14, 326, 64, 346}, false, false, frame,
                                  elementId);
    mapLabel = env->addStaticText(translate(L"#LW_MapLabel").c_str(), {470, 326, 520, 346}, false, false, frame,
                                  elementId);
    // A client cannot choose the mod or map: readState selects them from the host's message.
    modCombo->setEnabled(!isClient);
    mapCombo->setEnabled(!isClient);
}

// Called for network games alone. Elsewhere the chat pointers stay unset and showChat returns at
// once.
void LobbyWindow::buildChat()
{
    gui::IGUIEnvironment* env = renderState.device.gui;
    chatPanel = gui::addPanel(env, {10, 517, 902, 625}, frame, elementId, true, gui::SBM_Auto, gui::SBM_Invisible);
    const core::recti inside = chatPanel->getRelativePosition();
    // The text is placed relative to the panel, which is 892 x 108, so it reaches from (4, 4) to
    // (880, 104).
    chatLog = gui::createExtendedText(env, chatPanel, {4, 4, inside.getWidth() - 12, inside.getHeight() - 4});
    chatLog->setID(elementId);
    chatInput = env->addEditBox(L"", {84, 632, 902, 652}, true, frame, elementId);
    chatLabel = env->addStaticText(translate(L"#LW_ChatLabel").c_str(), {12, 634, 82, 652}, false, false, frame,
                                   elementId);
    chatPanel->fitChildrenAuto();
}

// A client starts without rows and gets them from the host's state. Otherwise the local player's
// row is added first, and setups and resetSetup rely on finding it at the front.
void LobbyWindow::addFirstRows()
{
    if (isClient)
        return;
    auto local = freshRecord(false);
    local->isLocalPlayer = true;
    // The team is chosen before the record joins `settings`, so the record does not count itself.
    // In a single-player lobby the player gets team 1 and the three computers get 2, 3 and 4.
    local->team = nextFreeTeam();
    if (isHost) // the host plays its own row: the players see its name there, and its row is never theirs
        local->player = std::make_shared<LobbyPlayer>(
            LobbyPlayer{shellNetwork->localPlayerId(), shellNetwork->localPlayerName()});
    EmpireEntry* own = addEntry(std::move(local));
    own->removable = false;
    own->removeButton->setVisible(false);
    colorPicker->attachToEntry(own);
    if (!isNetworkGame) {
        for (int i = 0; i < 3; ++i) {
            auto computer = freshRecord(true);
            computer->team = nextFreeTeam();
            addEntry(std::move(computer));
        }
    }
    // Identities are drawn after all first rows exist. Rows still waiting for their draw hold the
    // "none" flag and portrait and so block no choice.
    for (EmpireEntry* row : entries)
        row->randomizeIdentity();
}

// Takes the lobby down from the rows outwards: current rows, retired rows, race window and picker,
// then the top-level elements. For a row, remove() takes it out of the GUI and drop() gives up the
// reference kept in `entries`.
LobbyWindow::~LobbyWindow()
{
    for (EmpireEntry* row : entries) {
        row->remove();
        row->drop();
    }
    entries.clear();
    dropRetiredRows();
    if (frame) { // a whole window owns its race window and picker (a row may have moved the picker into the frame)
        delete raceWindow;
        raceWindow = nullptr;
        colorPicker->remove();
        colorPicker->drop();
    }
    for (gui::IGUIElement* top :
         std::initializer_list<gui::IGUIElement*>{frame, advancedDialog, loadDialog, saveDialog}) {
        // A lobby made without a window has none of these elements, so each pointer is tested.
        if (top) {
            top->remove();
            top->drop(); // the reference of its making
        }
    }
    // The icon textures go after the elements that could still show them.
    removeShipSetIcons();
    mapWidgets.clear();
    gameWidgets.clear();
}

// Takes the textures out of the driver, where they would otherwise stay loaded. The emptied list
// makes a second call do nothing.
void LobbyWindow::removeShipSetIcons()
{
    for (video::ITexture* icon : shipSetIcons)
        if (icon && renderState.device.driver)
            renderState.device.driver->removeTexture(icon);
    shipSetIcons.clear();
}

// These rows already left the GUI in forgetRow, so just the last reference is given up here.
// Nothing may use such a row afterwards.
void LobbyWindow::dropRetiredRows()
{
    for (EmpireEntry* row : retiredRows)
        row->drop();
    retiredRows.clear();
}

bool LobbyWindow::hosting() const { return consoleNetwork->isServer(); }

// Asks the network at the time of the call, unlike the stored isClient, and is also true for a
// process that is server and client at once.
bool LobbyWindow::client() const { return consoleNetwork->isClient(); }

std::string LobbyWindow::racesFolder() const
{
    // A client's unknown-mod entry has no folder: nothing may be made for it below the working folder.
    if (selectedMod < 0 || size_t(selectedMod) >= modProfileFolders.size() ||
        modProfileFolders[size_t(selectedMod)].empty())
        return {};
    // The mod folder must end with a separator: "Mods/A/" gives "Mods/A/Profiles/Script
    // Data/Races/". Callers have to expect empty text when no usable mod is selected.
    return modProfileFolders[size_t(selectedMod)] + "Profiles/Script Data/Races/";
}

void LobbyWindow::fitPlayerPanel()
{
    if (!playerPanel)
        return;
    playerPanel->fitChildrenAuto();
    playerPanel->fitChildrenAuto();
}

// Runs after each adding or removal, so the button is off exactly while the lobby is full. A
// client has no such button.
void LobbyWindow::enableAddAI()
{
    if (addAIButton)
        addAIButton->setEnabled(entries.size() < mostLobbyRows);
}

// Takes over the record and appends it together with its row, so that entries[i] shows
// settings[i]. In a full lobby the result is null and the record is destroyed on return.
EmpireEntry* LobbyWindow::addEntry(std::unique_ptr<EmpireSettings> record)
{
    EmpireEntry* row = nullptr;
    if (entries.size() < mostLobbyRows) {
        gui::IGUIElement* parent = playerPanel ? playerPanel : renderState.device.gui->getRootGUIElement();
        // The row keeps a plain pointer to the record. It stays valid after the move into
        // `settings`, even when that list grows, because the record itself does not move in
        // memory.
        row = new EmpireEntry(rowRect(entries.size()), parent, takeGuiElementId(), record.get(), true, this);
        row->fillPersonalities();
        row->refresh();
        settings.push_back(std::move(record));
        entries.push_back(row); // the reference of its making
    }
    enableAddAI();
    fitPlayerPanel();
    return row;
}

// Finds the row by the address of its record, and an unknown address removes nothing. The record
// is destroyed here, so the caller must not use the pointer afterwards.
void LobbyWindow::removeEntry(EmpireSettings* record)
{
    // Frees the row retired by the previous removal. A call retires at most one row, so no more
    // than one is waiting at a time.
    dropRetiredRows();
    bool below = false;
    for (size_t i = 0; i < entries.size();) {
        EmpireEntry* row = entries[i];
        if (!below && row->settings == record) {
            // The row is usually inside its own event handler: it leaves the GUI now and its object is freed at
            // the next removal or with the lobby, never under its own feet.
            forgetRow(row);
            retiredRows.push_back(row);
            // Row and record leave at the same index to keep both lists in step. The index is not
            // advanced, because the next row has just slid into this place.
            entries.erase(entries.begin() + long(i));
            settings.erase(settings.begin() + long(i));
            below = true;
            continue;
        }
        if (below) {
            // Rows after the gap move up by one height: when row 1 of four goes, rows 2 and 3 take
            // the places of 1 and 2.
            core::recti at = row->getRelativePosition();
            at.UpperLeftCorner.Y -= lobbyRowHeight;
            at.LowerRightCorner.Y -= lobbyRowHeight;
            row->setRelativePosition(at);
        }
        ++i;
    }
    fitPlayerPanel();
    enableAddAI();
}

// The row leaves the GUI, and the picker and the race window stop serving it: its object outlives this call,
// but not the next removal, and its record dies now.
void LobbyWindow::forgetRow(EmpireEntry* row)
{
    row->remove();
    // The picker is shared between rows. If it serves this one it is released and hidden, or it
    // would keep pointing at a row that is freed later.
    if (colorPicker && colorPicker->ownerEntry == row) {
        colorPicker->ownerEntry = nullptr;
        colorPicker->setVisible(false);
    }
    // Must happen before removeEntry erases the record, or the race window would be left with a
    // pointer to a destroyed one.
    if (raceWindow && raceWindow->target == row->settings) {
        raceWindow->target = nullptr;
        if (raceWindow->frame)
            raceWindow->frame->setVisible(false);
    }
}

// Computer rows have no player and are passed over. On a client the fellow players carry an id
// that no player has, so only its own row can be found.
EmpireEntry* LobbyWindow::rowOfPlayer(unsigned playerId) const
{
    for (EmpireEntry* row : entries)
        if (row->settings->player && row->settings->player->id == playerId)
            return row;
    return nullptr;
}

// Refuses a full lobby before making anything. That this lobby hosts and has not started is
// checked by addLobbyPlayer, not here.
bool LobbyWindow::addPlayer(unsigned playerId, const std::wstring& name)
{
    if (entries.size() >= mostLobbyRows)
        return false;
    auto record = freshRecord(false);
    record->player = std::make_shared<LobbyPlayer>(LobbyPlayer{playerId, name});
    record->team = nextFreeTeam();
    EmpireEntry* row = addEntry(std::move(record));
    if (row)
        row->randomizeIdentity();
    return row != nullptr;
}

// An id without a row is ignored. Otherwise the row goes through removeEntry, so its object lives
// on until the next removal.
void LobbyWindow::removePlayer(unsigned playerId)
{
    if (EmpireEntry* row = rowOfPlayer(playerId))
        removeEntry(row->settings);
}

void LobbyWindow::renamePlayer(unsigned playerId, const std::wstring& name)
{
    // rowOfPlayer returns just rows with a player, so the player pointer needs no test.
    if (EmpireEntry* row = rowOfPlayer(playerId))
        row->settings->player->name = name;
}

// An unknown id gets the same grey that lobbyPlayerColor returns when no lobby is open.
uint32_t LobbyWindow::getPlayerColor(unsigned playerId) const
{
    const EmpireEntry* row = rowOfPlayer(playerId);
    return row ? row->settings->color : 0xFFDDDDDDu;
}

// Does nothing in a full lobby except set the button. The team is taken before the row is added
// and the identity drawn after it.
void LobbyWindow::addComputerPlayer()
{
    if (entries.size() < mostLobbyRows) {
        auto record = freshRecord(true);
        record->team = nextFreeTeam();
        if (EmpireEntry* row = addEntry(std::move(record)))
            row->randomizeIdentity();
    }
    enableAddAI();
}

// Returns the lowest number from 1 up that no record uses: teams 1, 2 and 4 give 3. The search
// ends because n records can block at most n numbers.
int LobbyWindow::nextFreeTeam() const
{
    int team = 1;
    for (bool taken = true; taken;) {
        taken = std::any_of(settings.begin(), settings.end(), [&](const auto& s) { return s->team == team; });
        if (taken)
            ++team;
    }
    return team;
}

// Resets the first row and the settings widgets and replaces the computers. Other human players
// keep their rows.
void LobbyWindow::resetSetup()
{
    if (!entries.empty()) {
        settings.front()->reset();
        entries.front()->randomizeIdentity();
    }
    std::vector<EmpireSettings*> computers;
    for (size_t i = 1; i < settings.size(); ++i)
        if (settings[i]->isAI)
            computers.push_back(settings[i].get());
    // The old computers leave before new ones come, so nextFreeTeam can hand out their team
    // numbers again and the rows do not run into the limit.
    for (EmpireSettings* record : computers)
        removeEntry(record);
    // A network lobby is left without computers, just as addFirstRows starts it.
    if (!isNetworkGame)
        for (int i = 0; i < 3; ++i)
            addComputerPlayer();
    for (const auto& widget : mapWidgets)
        widget->resetValue();
    for (const auto& widget : gameWidgets)
        widget->resetValue();
}

// Collects the values of both widget groups into one registry. Setup files and the host's network
// state both take their settings from here.
void LobbyWindow::storeWidgets(NamedRegistry<float>& values) const
{
    for (const auto& widget : mapWidgets)
        widget->storeValue(values);
    for (const auto& widget : gameWidgets)
        widget->storeValue(values);
}

// The counterpart of storeWidgets: each widget gets the whole registry and picks its own value. It
// runs on the widgets present at the call, so the mod and map must be chosen before.
void LobbyWindow::loadWidgets(NamedRegistry<float>& values) const
{
    for (const auto& widget : mapWidgets)
        widget->loadValue(values);
    for (const auto& widget : gameWidgets)
        widget->loadValue(values);
}

void LobbyWindow::drawFrame(const core::recti& a, const core::recti& clip)
{
    // Without a frame skin nothing is drawn, not even the separators.
    if (!frameSkin.get())
        return;
    const s32 x1 = a.UpperLeftCorner.X, y1 = a.UpperLeftCorner.Y, x2 = a.LowerRightCorner.X,
              y2 = a.LowerRightCorner.Y;
    const Skin::SkinRef& hsep = hsepSkin;
    // The frame is painted first, the dark background over it and the separators on top, so this
    // order has to stay.
    drawSkin(frameSkin, a, clip);
    drawSkin(darkSkin, {x1 + 7, y1 + 19, x2 - 7, y2 - 7}, clip);
    drawSkin(hsep, {x1 + 6, y1 + 40, x2 - 6, y1 + 47}, clip);
    drawSkin(hsep, {x1 + 6, y1 + 311, x2 - 6, y1 + 318}, clip);
    // The vertical separator runs 2 pixels into the horizontal one below it, so no gap shows: it
    // ends at 690 - 35 = 655 where that one starts at 653, or with chat at 509 against 507.
    s32 end = y2 - 35;
    if (isNetworkGame) {
        drawSkin(hsep, {x1 + 6, y1 + 507, x2 - 6, y1 + 514}, clip);
        end = y1 + 509;
    }
    drawSkin(hsep, {x1 + 6, y2 - 37, x2 - 6, y2 - 30}, clip);
    // Stands in the gap between the game settings panel, which ends at 441, and the map settings
    // panel, which starts at 460.
    drawSkin(vsepSkin, {x1 + 452, y1 + 317, x1 + 459, end}, clip);
}
