// The save-game window of a running game.
#include "menus/internal/save_game_menu.h"

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIEditBox.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIListBox.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/game_speed.h"
#include "app/gui_event_type.h"
#include "app/save_game.h"
#include "foundation/foundation_state.h"
#include "foundation/localisation.h"
#include "foundation/text_convert.h"
#include "foundation/user_folders.h"
#include "gui/skin_elements.h"
#include "gui/skinned_elements.h"
#include "menus/internal/menus_state.h"
#include "render/render_state.h"

namespace fs = std::filesystem;

namespace {

// Every file of the Saves folder (not only saves), in name order; none when it cannot be listed.
std::vector<std::wstring> savesFolderFiles()
{
    std::vector<std::wstring> names;
    std::error_code ec;
    // Neither the constructor nor increment throws: both report through `ec`, which ends the loop
    // while keeping the names gathered so far.
    for (fs::directory_iterator it(foundationState.userFolders.saves, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code, so that one entry whose type cannot be read does not end the
        // listing; it counts as a file.
        std::error_code typeError;
        if (!it->is_directory(typeError))
            names.push_back(toWide(it->path().filename().string()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Saves under `name` without rotating older saves, then closes the window (writeSaveGame reports its own errors).
void saveAndClose(const std::wstring& name)
{
    writeSaveGame(toNarrow(name), 0);
    // This deletes the menu object. When the call comes from the overwrite question, `name` refers
    // to its `chosenName`, so `name` must not be read after this line.
    closeSaveGameMenu();
}

}

SaveGameMenu::SaveGameMenu()
{
    // The old window goes first: its destructor erases the callback under the same id and clears
    // the shared pointer, which would undo the two lines below if it ran later.
    delete menusState.openSaveGameWindow;
    menusState.openSaveGameWindow = this;
    setGuiCallbackObject(saveGameMenuId, this);
    irr::gui::IGUIElement* root = renderState.device.gui->getRootGUIElement();
    const irr::core::recti area = root->getAbsolutePosition();
    // The window is 480 by 320 around the centre: a root of 800 by 600 gives cx 400 and cy 300, so
    // it spans 160,140 to 640,460.
    const int cx = area.getWidth() / 2, cy = area.getHeight() / 2;
    window = new Skin::SkinnedGuiWindow(findSkinnable(L"Dialog"), findSkinnable(L"CloseButton"), nullptr,
                                        saveGameMenuId, {cx - 240, cy - 160, cx + 240, cy + 160});
    list = renderState.device.gui->addListBox({6, 20, 474, 288}, window, saveGameMenuId, true);
    for (const std::wstring& name : savesFolderFiles())
        list->addItem(name.c_str());
    nameBox = renderState.device.gui->addEditBox(L"", {12, 293, 365, 311}, true, window, saveGameMenuId);
    saveButton = Skin::addSkinnedButton(renderState.device.gui, {370, 293, 470, 311}, window, saveGameMenuId,
                                        translate(L"#SG_Save").c_str());
    saveButton->setToolTipText(translate(L"#SGTT_Save").c_str());
    // Only a running game is paused, and `pausedGame` remembers it, so the destructor does not
    // resume a game that was already stopped.
    if (gameSpeed() > 0) {
        setGamePaused(true);
        pausedGame = true;
    }
}

SaveGameMenu::~SaveGameMenu()
{
    // Null once the close event has given up the reference; otherwise the window is taken off the
    // screen here and the reference from `new` released.
    if (window) {
        window->remove();
        window->drop();
    }
    eraseGuiCallback(saveGameMenuId);
    if (menusState.openSaveGameWindow == this)
        menusState.openSaveGameWindow = nullptr;
    // A game that has been set running again in the meantime is left alone.
    if (pausedGame && gameSpeed() <= 0)
        setGamePaused(false);
}

bool SaveGameMenu::OnEvent(const GUIEvent& event)
{
    switch (event.EventType) {
    case GEVT_Closed:
        // The window removes itself after this event (it is not consumed): forget it, do not remove it here.
        if (event.Caller == window) {
            window->drop();
            window = nullptr;
            // Deletes this object, so no member may be touched between here and the return.
            closeSaveGameMenu();
        }
        break;
    case GEVT_Clicked:
    case GEVT_EditBox_Enter_Pressed: {
        // A copy, because the edit box goes away with the window while the name is in use. An
        // empty name does nothing and leaves the window open.
        const std::wstring name = nameBox->getText();
        if (!name.empty())
            saveAndClose(name);
        break;
    }
    case GEVT_Listbox_Changed:
        if (list->getSelected() >= 0)
            nameBox->setText(list->getListItem(irr::u32(list->getSelected())));
        break;
    case GEVT_Listbox_Selected_Again:
        if (list->getSelected() >= 0) {
            // The answer arrives as a later event, so the name is kept in a member until then.
            chosenName = list->getListItem(irr::u32(list->getSelected()));
            const std::wstring text = L"Overwrite save game \"" + chosenName + L"\"?";
            renderState.device.gui->addMessageBox(L"Overwrite Save?", text.c_str(), true,
                                             irr::gui::EMBF_OK | irr::gui::EMBF_CANCEL, nullptr, saveGameMenuId);
        }
        break;
    // Cancel ends in the default branch and leaves the window open.
    case GEVT_MSGBOX_Ok: saveAndClose(chosenName); break;
    default: break;
    }
    return false;
}

// The constructor stores the object in `menusState`, which holds the only pointer for deleting it.
void openSaveGameMenu() { new SaveGameMenu(); }

// The destructor nulls the pointer, so a second call deletes null and does nothing.
void closeSaveGameMenu() { delete menusState.openSaveGameWindow; }
