// The load-game window.
#include "menus/internal/load_game_menu.h"

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIListBox.h>
#include <irrlicht/IGUIStaticText.h>
#include <irrlicht/IVideoDriver.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/gui_event_type.h"
#include "app/process_state.h"
#include "foundation/data_folders.h"
#include "foundation/foundation_state.h"
#include "foundation/localisation.h"
#include "foundation/mods.h"
#include "foundation/save_file.h"
#include "foundation/text_convert.h"
#include "foundation/user_folders.h"
#include "gui/skin_elements.h"
#include "gui/skinned_elements.h"
#include "menus/internal/menu_state.h"
#include "menus/internal/menus_state.h"
#include "render/render_state.h"

namespace fs = std::filesystem;
using irr::core::recti;

namespace {

// Lists the saves of the active mod and loads, deletes or converts the chosen one; the same list
// box doubles as a mod chooser. modMode tells which of the two the rows stand for, and saveNames
// holds save names or mod folders to match. OnEvent passes a selection to choose, which switches
// mod, queues a load, or asks before moving an old save to a legacy mod. The window deletes itself
// on loading or closing, and its destructor goes back to the standard game unless keepMod is set.
const LegacyMod legacyMods[] = {
    {"Mods/Legacy1012/", "Legacy 1.0.1.2"}, {"Mods/Legacy1014/", "Legacy 1.0.1.4"},
    {"Mods/Legacy1030/", "Legacy 1.0.3.0"}, {"Mods/Legacy1042/", "Legacy 1.0.4.2"},
    {"Mods/Legacy1044/", "Legacy 1.0.4.4"}, {"Mods/Legacy1052/", "Legacy 1.0.5.2"},
    {"Mods/Legacy1054/", "Legacy 1.0.5.4"}, {"Mods/Legacy1062/", "Legacy 1.0.6.2"},
    {"Mods/Legacy1070/", "Legacy 1.0.7.0"}, {"Mods/Legacy1076/", "Legacy 1.0.7.6"},
    {"Mods/Legacy1082/", "Legacy 1.0.8.2"},
};
// The first version of the next legacy mod, in the order above; from 49 on saves load directly.
const int legacyEnds[] = {12, 14, 27, 32, 33, 36, 38, 39, 41, 45, 49};

// The button gets the same id as the window and the list, so OnEvent has to tell the buttons apart
// by their Caller pointer.
irr::gui::IGUIButton* addButton(const recti& at, irr::gui::IGUIElement* parent, const wchar_t* key)
{
    return Skin::addSkinnedButton(renderState.device.gui, at, parent, loadGameMenuId, translate(key).c_str());
}

// The label of the game without a mod, or of the active mod.
std::wstring activeModLabel()
{
    if (isBaseGameName(foundationState.activeModName) || (foundationState.activeModName.size() > 1 && foundationState.activeModName[1] == '\\'))
        return translate(L"#MM_StandardGame");
    // findMod needs a filled registry, and the name is copied into label before clearMods empties
    // it again.
    rescanMods();
    std::wstring label;
    if (const ModInfo* mod = findMod(foundationState.activeModName)) {
        label = mod->name;
    } else {
        // Without a registry entry the label is the folder name with its outer slashes trimmed:
        // "Mods/Foo/" gives first 0 and last 7, so "Mods/Foo". A name made up of slashes alone
        // gives an empty label.
        const size_t first = foundationState.activeModName.find_first_not_of("/\\");
        const size_t last = foundationState.activeModName.find_last_not_of("/\\");
        label = toWide(first == std::string::npos ? "" : foundationState.activeModName.substr(first, last - first + 1));
    }
    clearMods();
    return label;
}

// The files (not folders) of a folder in name order; empty when it cannot be listed.
std::vector<fs::path> filesOf(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code ec;
    // A failed open or step ends the loop through ec instead of throwing, and the files gathered
    // so far are kept.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // is_directory returns false on an error, so an entry whose type cannot be read is kept as
        // a file.
        if (!it->is_directory(typeError))
            files.push_back(it->path());
    }
    // Directory iteration has no defined order, so the sort is what keeps the rows stable between
    // refreshes.
    std::sort(files.begin(), files.end());
    return files;
}

}

const LegacyMod* legacyModFor(int version)
{
    // The ends ascend, so the first one above the version wins: 13 is not below 12 but is below
    // 14, which gives the second mod. Version 49 passes them all and yields null, meaning no
    // legacy mod is needed.
    for (size_t i = 0; i < std::size(legacyEnds); ++i)
        if (version < legacyEnds[i])
            return &legacyMods[i];
    return nullptr;
}

LoadGameMenu::LoadGameMenu()
{
    // The old window has to go first: its destructor can reset the active mod and erases the
    // callback registered under the same id, which would undo the steps below.
    delete menusState.openLoadGameWindow;
    menusState.openLoadGameWindow = this;
    rescanMods();
    switchMod(processOptions.lastModName);
    foundationState.activeModName = processOptions.lastModName;
    clearMods();
    setGuiCallbackObject(loadGameMenuId, this);

    const irr::core::dimension2du screen = renderState.device.driver->getScreenSize();
    const int cx = int(screen.Width / 2), cy = int(screen.Height / 2);
    // A 500 by 400 frame centred on the screen; at 1280 by 720 it spans 390 to 890 across and 160
    // to 560 down.
    auto* frame = new Skin::SkinnedGuiWindow(findSkinnable(L"Dialog"), findSkinnable(L"CloseButton"), nullptr,
                                             loadGameMenuId, {cx - 250, cy - 200, cx + 250, cy + 200});
    window = frame;
    list = renderState.device.gui->addListBox({6, 46, 400, 394}, window, loadGameMenuId, true);
    modLabel = renderState.device.gui->addStaticText(L"", {12, 25, 296, 40}, false, false, window, -1, false);
    changeModButton = addButton({360, 23, 490, 42}, window, L"#MM_ChangeMod");
    loadButton = addButton({404, 46, 490, 64}, window, L"#MM_Load");
    deleteButton = addButton({404, 68, 490, 88}, window, L"#MM_Delete");
    // Last, because refresh writes to the list, the label and the three buttons.
    refresh();
}

LoadGameMenu::~LoadGameMenu()
{
    // remove detaches the window from its parent, then drop gives up the reference that came with
    // new.
    if (window) {
        window->remove();
        window->drop();
    }
    eraseGuiCallback(loadGameMenuId);
    // choose and moveToLegacyMod set keepMod before deleting the window, so that the queued load
    // still runs under the chosen mod. Otherwise closing drops the mod and recomputes the user
    // folders.
    if (!keepMod) {
        foundationState.activeModName.assign(1, '/');
        setUserFolders();
    }
    // Clears the global pointer just when it still refers to this window, so another window's
    // registration would survive.
    if (menusState.openLoadGameWindow == this)
        menusState.openLoadGameWindow = nullptr;
}

// Leaves mod mode and rebuilds the rows from the disk. Row i of the list, saveNames[i] and
// savePaths[i] describe the same save, so the three must be filled together.
void LoadGameMenu::refresh()
{
    modMode = false;
    list->clear();
    modLabel->setText(activeModLabel().c_str());
    deleteButton->setVisible(true);
    changeModButton->setVisible(true);
    loadButton->setText(translate(L"#MM_Load").c_str());
    saveNames.clear();
    savePaths.clear();
    // Only saves named exactly ".qvs" are listed.
    for (const fs::path& file : filesOf(foundationState.userFolders.saves)) {
        const std::string name = file.filename().string();
        // The length test comes first because size() - 4 would wrap around for a shorter name. The
        // comparison is case-sensitive, so "a.QVS" is skipped.
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".qvs") != 0)
            continue;
        const std::wstring row = toWide(name) + L" - " + describeSaveFile(file.string());
        list->addItem(row.c_str());
        saveNames.push_back(name);
        savePaths.push_back(file.string());
    }
}

// Reuses the list and saveNames for mods. Row 0 is the standard game and has no entry in
// saveNames, so row r belongs to saveNames[r - 1]. savePaths still holds the saves, which is why
// the delete branch in OnEvent tests modMode.
void LoadGameMenu::showModList()
{
    modMode = true;
    list->clear();
    modLabel->setText(translate(L"#MM_ChangeMod").c_str());
    deleteButton->setVisible(false);
    changeModButton->setVisible(false);
    loadButton->setText(translate(L"#MM_SelectMod").c_str());
    list->addItem(translate(L"#MM_StandardGame").c_str());
    saveNames.clear();
    rescanMods();
    for (const auto& [folder, mod] : foundationState.modRegistry) {
        list->addItem(mod.name.c_str());
        saveNames.push_back(folder);
    }
    clearMods();
}

// Mod rows keep the mod's folder name beside them (the display name may differ from it).
void LoadGameMenu::chooseMod(int row)
{
    if (row == 0) {
        foundationState.activeModName.assign(1, '/');
        setUserFolders();
    } else {
        // Row 3 takes saveNames[2]. The folder is copied here, before refresh clears saveNames.
        foundationState.activeModName = saveNames[size_t(row - 1)];
        rescanMods();
        switchMod(foundationState.activeModName);
        createUserFolders();
        clearMods();
    }
    // Returns to save mode and lists the saves of the mod just chosen.
    refresh();
}

void LoadGameMenu::choose()
{
    const int row = list->getSelected();
    // Mod mode has one row more than saveNames, hence the different limits: with three entries,
    // rows 0 to 2 are valid for saves and 0 to 3 for mods. No selection is a negative row.
    if (row < 0 || (!modMode && size_t(row) >= saveNames.size()) || (modMode && size_t(row) > saveNames.size()))
        return;
    if (modMode) {
        chooseMod(row);
        return;
    }
    // A copy, because deleting the window destroys saveNames while the name is still needed for
    // the queue.
    const std::string name = saveNames[size_t(row)];
    // Under a mod the save is queued without looking at its version; the legacy check below
    // applies to the standard game.
    if (foundationState.activeModName != "/") {
        keepMod = true;
        delete this;
        queueLoadGame(name);
        return;
    }
    int version = 0;
    try {
        SaveFileReader reader(foundationState.userFolders.saves + name);
        version = reader.version();
    } catch (const SaveFileError&) {
        return; // listed with its error; nothing to load
    }
    // Kept in a member because the answer to the message box arrives later, as a separate event
    // that moveToLegacyMod handles.
    legacy = legacyModFor(version);
    if (!legacy) {
        delete this;
        queueLoadGame(name);
        return;
    }
    // OK comes back to OnEvent through the shared id; Cancel has no case there, so the save stays
    // where it is.
    renderState.device.gui->addMessageBox(translate(L"#ERR_OldSave_Title").c_str(),
                                          translate(L"#ERR_OldSave_Text").c_str(), true,
                                          irr::gui::EMBF_OK | irr::gui::EMBF_CANCEL, nullptr, loadGameMenuId);
}

// The old save goes into its legacy mod's Saves folder and loads there; a failed move leaves the window open.
void LoadGameMenu::moveToLegacyMod()
{
    // The selection is read and checked again, since this runs from a later event than choose.
    const int row = list->getSelected();
    if (!legacy || modMode || row < 0 || size_t(row) >= saveNames.size())
        return;
    rescanMods();
    // A legacy mod that is not installed has no Saves folder of its own: the save would only be moved onto itself
    // and then fail to load in a missing mod.
    if (!findMod(legacy->name)) {
        clearMods();
        return;
    }
    const std::string name = saveNames[size_t(row)];
    // Must be built before the mod switch, because createUserFolders is followed by a fresh read
    // of userFolders.saves for the target.
    const std::string source = foundationState.userFolders.saves + name;
    foundationState.activeModName = legacy->name;
    switchMod(foundationState.activeModName);
    createUserFolders();
    const std::string target = foundationState.userFolders.saves + name;
    std::error_code ec;
    // The error_code form reports a failed move instead of throwing out of the event handler.
    fs::rename(source, target, ec);
    if (ec)
        return;
    foundationState.activeModName = legacy->name;
    keepMod = true;
    delete this;
    queueLoadGame(name);
}

bool LoadGameMenu::OnEvent(const GUIEvent& event)
{
    switch (event.EventType) {
    case GEVT_Closed:
        if (event.Caller == window) {
            // After this the members are gone, so the handler returns at once without touching
            // them.
            delete this;
            return true;
        }
        return false;
    case GEVT_Clicked:
        if (event.Caller == deleteButton) {
            const int row = list->getSelected();
            if (!modMode && row >= 0 && size_t(row) < savePaths.size()) {
                std::remove(savePaths[size_t(row)].c_str());
                refresh();
            }
        } else if (event.Caller == changeModButton) {
            showModList();
        } else {
            // A click from another caller, such as the load button, acts on the selected row,
            // which may be a save or a mod.
            choose();
        }
        return false;
    // Same path as the load button. choose may delete this window, so nothing may follow it but
    // the return.
    case GEVT_Listbox_Selected_Again: choose(); return false;
    case GEVT_MSGBOX_Ok: moveToLegacyMod(); return false;
    default: return false;
    }
}

void openLoadGameMenu() { new LoadGameMenu(); }

// Harmless with no window open, since deleting null does nothing; otherwise the destructor resets
// the pointer.
void closeLoadGameMenu() { delete menusState.openLoadGameWindow; }
