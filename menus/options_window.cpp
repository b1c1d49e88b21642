// The options window's frame: opening, the settings record, Save, Close and the two kinds of bound setting.
#include "menus/internal/options_window.h"

#include <irrlicht/IGUICheckBox.h>
#include <irrlicht/IGUIComboBox.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUITabControl.h>
#include <irrlicht/IGUIWindow.h>

#include <memory>

#include "app/gui_event_type.h"
#include "foundation/localisation.h"
#include "foundation/log.h"
#include "gui/skin_elements.h"
#include "gui/skinned_elements.h"
#include "menus/internal/menus_state.h"
#include "menus/internal/options_layout_log.h"
#include "menus/internal/options_pages.h"
#include "render/render_state.h"

// Opens, saves and closes the options window around one heap record, which
// menusState.optionsWindow points to while the window is open. The pages' controls report to set,
// which updates the settings in memory and queues the change. Save writes the queue to the file
// the record was read from; closing drops whatever is still queued. ToggleBool and MagicNumber
// change their target variable at once, so closing without Save does not take that back.
std::string OptionsWindow::get(const std::string& section, const std::string& key, const std::string& fallback, bool add)
{
    // Only a missing key answers with whichever fallback it is given.
    const bool missing = settings.get(section, key, "0", false) == "0" && settings.get(section, key, "1", false) == "1";
    // Going through set also queues the fallback as a change, so the next Save writes it to the
    // file.
    if (missing && add)
        set(section, key, fallback);
    return settings.get(section, key, fallback, false);
}

void OptionsWindow::set(const std::string& section, const std::string& key, const std::string& value)
{
    settings.set(section, key, value);
    // Entries are appended, not merged: a key changed twice is listed twice, with the newer value
    // last.
    changes.push_back({section, key, value});
}

namespace {

// The Close button and the window's own close button.
bool onWindowEvent(const GUIEvent& event)
{
    // closeOptionsWindow clears this pointer before it removes any element, so events raised
    // during the removal end here.
    if (!menusState.optionsWindow)
        return false;
    if (event.EventType == GEVT_Closed && event.Caller == menusState.optionsWindow->window) {
        menusState.optionsWindow->removeWindow = false; // the window removes itself after this event
        closeOptionsWindow();
    } else if (event.EventType == GEVT_Clicked) {
        closeOptionsWindow();
    }
    return false;
}

bool onSave(const GUIEvent& event)
{
    if (event.EventType != GEVT_Clicked)
        return false;
    saveOptionsWindow();
    return true;
}

void addButton(irr::gui::IGUIElement* parent, const irr::core::recti& place, int id, const wchar_t* text)
{
    Skin::addSkinnedButton(renderState.device.gui, place, parent, id, translate(text).c_str());
}

void buildFrame(OptionsWindow& record)
{
    // The reference that comes with new belongs to the record, and closeOptionsWindow gives it
    // back with drop.
    record.window = new Skin::SkinnedGuiWindow(
        findSkinnable(L"Dialog"), findSkinnable(L"CloseButton"), nullptr, optionsWindowId, {200, 200, 710, 601});
    addButton(record.window, {356, 371, 426, 391}, optionsSaveId, L"#OM_Save");
    // The button shares the window's id, so onWindowEvent receives both its click and the window's
    // closing event.
    addButton(record.window, {430, 371, 500, 391}, optionsWindowId, L"#OM_Close");
    irr::gui::IGUITabControl* tabs =
        renderState.device.gui->addTabControl({12, 24, 498, 372}, record.window, false, false, optionsTabsId);
    bindGuiCallbackFunction(optionsWindowId, onWindowEvent);
    bindGuiCallbackFunction(optionsSaveId, onSave);
    buildGamePage(tabs, record);
    // The layout log takes tab 1 for the keys page, so this page has to stay the second tab.
    buildKeysPage(tabs);
    buildGraphicsPage(tabs, record);
    buildAudioPage(tabs, record);
    buildCameraPage(tabs, record);
    logOptionsLayout(tabs);
}

void removeChildren(irr::gui::IGUIElement* element)
{
    // remove() takes the child out of the list being walked, so the loop starts again from the
    // front each time instead of keeping an iterator.
    while (!element->getChildren().empty())
        (*element->getChildren().begin())->remove();
}

}

// Answers an empty text on success and the error message otherwise. The file is read before
// anything is shown; when that fails, the record is freed and no window appears.
std::string openOptionsWindow(const std::string& path)
{
    if (menusState.optionsWindow)
        return "Only one menu may be opened at a time.";
    auto record = std::make_unique<OptionsWindow>();
    record->path = path;
    if (ConfigFile::readPath(path, record->settings) != FileProblem::none)
        return "Ini file could not be opened";
    menusState.optionsWindow = record.release();
    buildFrame(*menusState.optionsWindow);
    return {};
}

void closeOptionsWindow()
{
    OptionsWindow* record = menusState.optionsWindow;
    if (!record)
        return;
    // Cleared first, so handlers that run during the teardown see no open window and a nested
    // close returns at once.
    menusState.optionsWindow = nullptr;
    irr::gui::IGUIWindow* window = record->window;
    if (window) {
        // The pages are emptied while the tab control can still be found in the window. Removing a
        // page's children leaves the list of pages being walked untouched.
        if (irr::gui::IGUIElement* tabs = window->getElementFromId(optionsTabsId, true))
            for (irr::gui::IGUIElement* page : tabs->getChildren())
                removeChildren(page);
        removeChildren(window);
        if (record->removeWindow)
            window->remove();
        window->drop();
    }
    delete record;
}

bool saveOptionsWindow()
{
    OptionsWindow* record = menusState.optionsWindow;
    if (!record)
        return false;
    if (!updateConfigFile(record->path, record->changes)) {
        logError("%s could not be opened\n", record->path.c_str());
        return false;
    }
    // Reached only after a successful write, so a failed Save keeps its changes for another try.
    record->changes.clear();
    return true;
}

bool ToggleBool::OnEvent(const GUIEvent& event)
{
    if (event.EventType != GEVT_Checkbox_Toggled || !event.Caller)
        return false;
    const bool checked = static_cast<irr::gui::IGUICheckBox*>(event.Caller)->isChecked();
    *target = inverted ? !checked : checked;
    // The record gets the variable's value, not the box's: for an inverted toggle, a checked box
    // stores "false".
    if (menusState.optionsWindow)
        menusState.optionsWindow->set(section, key, *target ? "true" : "false");
    if (onChange)
        onChange(*target);
    return true;
}

// Stores the selected item's index both as the number and as its decimal text, so the third item
// gives 2 and "2".
bool MagicNumber::OnEvent(const GUIEvent& event)
{
    if (!event.Caller)
        return false;
    if (event.EventType == GEVT_Focus_Gained) {
        // Its drop-down then draws above the neighbours that come later in the page.
        if (irr::gui::IGUIElement* parent = event.Caller->getParent())
            parent->bringToFront(event.Caller);
        return false;
    }
    if (event.EventType != GEVT_ComboBox_Changed)
        return false;
    *target = static_cast<irr::gui::IGUIComboBox*>(event.Caller)->getSelected();
    if (menusState.optionsWindow)
        menusState.optionsWindow->set(section, key, std::to_string(*target));
    return true;
}
