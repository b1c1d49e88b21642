// The options window's Game page: language, autosave, saves kept, threading and the selection switches.
#include <irrlicht/IGUICheckBox.h>
#include <irrlicht/IGUIComboBox.h>
#include <irrlicht/IGUIEditBox.h>
#include <irrlicht/IGUITabControl.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/config_settings.h"
#include "app/cursor_clip.h"
#include "app/gui_event_type.h"
#include "app/process_state.h"
#include "foundation/foundation_state.h"
#include "foundation/paths.h"
#include "foundation/string_helpers.h"
#include "foundation/system_lock.h"
#include "foundation/text_convert.h"
#include "menus/internal/menus_state.h"
#include "menus/internal/options_pages.h"
#include "menus/internal/options_values.h"
#include "menus/internal/options_widgets.h"
#include "menus/internal/options_window.h"
#include "universe/universe_state.h"

namespace fs = std::filesystem;

namespace {

ToggleBool serverAutosave("General", "bServerAutosave", &configSettings.bServerAutosave, false);
ToggleBool fakeRotation("General", "bFakeRotation", &configSettings.bFakeRotation, true);
ToggleBool militaryDragSelect("General", "bMilitaryDragSelect", &configSettings.bMilitaryDragSelect, false);
// The lambda drops the new state it is given, because updateCursorClip takes no argument.
ToggleBool captureCursor(
    "Controls", "bCaptureCursor", &configSettings.bCaptureCursor, false, [](bool) { updateCursorClip(); });

// The locale files of Locales/ by base name, without the loading-screen tips files, in name order.
std::vector<std::wstring> localeNames()
{
    std::vector<std::wstring> names;
    // The error code overloads keep a missing or unreadable folder from throwing: the list then
    // comes back empty, or holds the names gathered before the failure.
    std::error_code ec;
    for (fs::directory_iterator it("Locales/", ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, so that an entry whose type cannot be read does not end the whole
        // loop.
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        if (it->is_directory(typeError) || name.find("_tips") != std::string::npos)
            continue;
        // The stem drops the last extension, so a file named "abc.txt" is listed as "abc".
        names.push_back(toWide(it->path().stem().string()));
    }
    // A directory iterator promises no order, so the names are sorted here.
    std::sort(names.begin(), names.end());
    return names;
}

std::wstring elementText(const GUIEvent& event)
{
    return event.Caller->getText();
}

// Typed text is taken over when the player leaves the box or presses Enter, not at each keystroke,
// so a half-typed number is not stored. It also tests the caller, which elementText dereferences
// without a check of its own.
bool isTextCommit(const GUIEvent& event)
{
    return event.Caller && (event.EventType == GEVT_Focus_Lost || event.EventType == GEVT_EditBox_Enter_Pressed);
}

bool onLanguage(const GUIEvent& event)
{
    auto* box = static_cast<irr::gui::IGUIComboBox*>(event.Caller);
    // The cast above leaves a null caller null, so testing box here is enough. A selection below 0
    // means no entry is chosen, and getItem needs a real index.
    if (event.EventType != GEVT_ComboBox_Changed || !box || box->getSelected() < 0 || !menusState.optionsWindow)
        return false;
    const std::string name = toNarrow(box->getItem(irr::u32(box->getSelected())));
    // The choice goes to the running process, the settings and the window's record, and
    // addLanguageBox later finds the selected entry through the first of these.
    processOptions.currentLocale = name;
    configSettings.sCurLocale = name;
    menusState.optionsWindow->set("Localization", "sCurLocale", name);
    return false;
}

bool onAutosave(const GUIEvent& event)
{
    if (!isTextCommit(event) || !menusState.optionsWindow)
        return false;
    // The view points into a temporary string, which lives until the end of this statement;
    // holding the view in a variable would leave it dangling.
    configSettings.fAutosaveInterval = parseFloat(std::wstring_view(elementText(event)));
    // Written from the parsed number and not from the typed text, so the record holds what the
    // program uses.
    menusState.optionsWindow->set("General", "fAutosaveInterval", fixedText(6, configSettings.fAutosaveInterval));
    // Enter is consumed here, while a lost focus passes on to the other elements.
    return event.EventType == GEVT_EditBox_Enter_Pressed;
}

bool onRotateSaves(const GUIEvent& event)
{
    if (!isTextCommit(event) || !menusState.optionsWindow)
        return false;
    // Follows the same course as onAutosave, with a whole number.
    configSettings.iRotateSaves = parseIntNarrow(toNarrow(elementText(event)));
    menusState.optionsWindow->set("General", "iRotateSaves", std::to_string(configSettings.iRotateSaves));
    return event.EventType == GEVT_EditBox_Enter_Pressed;
}

// The threads are made when a game starts: the switch changes the running program only between games.
bool onMulticore(const GUIEvent& event)
{
    if (event.EventType != GEVT_Checkbox_Toggled || !event.Caller || !menusState.optionsWindow)
        return false;
    const bool checked = static_cast<irr::gui::IGUICheckBox*>(event.Caller)->isChecked();
    // While a galaxy exists both variables stay as they are, and the choice goes no further than
    // the record below.
    if (!universeState.currentGalaxy) {
        foundationState.singleThreaded = !checked;
        configSettings.bSingleThreaded = !checked;
    }
    // The box asks for multicore but the key stores the opposite, so a ticked box writes "false".
    menusState.optionsWindow->set("Threading", "bSingleThreaded", checked ? "false" : "true");
    return false;
}

void addLanguageBox(irr::gui::IGUIElement* page)
{
    addOptionLabel(page, {4, 10, 150, 31}, L"#OM_Language");
    // Starts with nothing selected; it stays that way if no locale file matches the current
    // locale.
    irr::gui::IGUIComboBox* box = addOptionCombo(page, {125, 8, 280, 31}, idLanguage, {}, -1);
    for (const std::wstring& name : localeNames()) {
        const irr::u32 index = box->addItem(name.c_str());
        // Compared as narrow text, the form in which onLanguage stores the name.
        if (toNarrow(name) == processOptions.currentLocale)
            box->setSelected(irr::s32(index));
    }
    bindGuiCallbackFunction(idLanguage, onLanguage);
}

}

void buildGamePage(irr::gui::IGUITabControl* tabs, OptionsWindow& record)
{
    irr::gui::IGUITab* page = addOptionsPage(tabs, L"#OMT_Game");
    addLanguageBox(page);
    addOptionLabel(page, {4, 37, 120, 58}, L"#OM_Autosave");
    addOptionLabel(page, {205, 37, 305, 58}, L"#OM_minutes");
    addOptionEdit(page, {125, 35, 200, 58}, idAutosave, autosaveText(configSettings.fAutosaveInterval));
    bindGuiCallbackFunction(idAutosave, onAutosave);
    addOptionLabel(page, {4, 64, 120, 85}, L"#OM_Rotate");
    addOptionLabel(page, {205, 64, 305, 85}, L"#OM_saves");
    addOptionEdit(page, {125, 62, 200, 85}, idRotateSaves, std::to_string(configSettings.iRotateSaves));
    bindGuiCallbackFunction(idRotateSaves, onRotateSaves);
    addToggleRow(page, {idServerAutosave, {4, 89, 250, 112}, L"#OM_ServerAutosave", nullptr, serverAutosave});
    // Read from the record rather than from configSettings, because a change made during a game
    // reaches just the record, and the box should show that choice. Case does not matter, and any
    // text other than "true" counts as multicore.
    const bool single = lowerAscii(record.get("Threading", "bSingleThreaded", "false", true)) == "true";
    addOptionCheck(page, {4, 117, 250, 140}, idMulticore, L"#OM_Multicore", !single, L"#OMTT_Multicore");
    bindGuiCallbackFunction(idMulticore, onMulticore);
    addToggleRow(page, {idTurnShips, {4, 142, 250, 165}, L"#OM_TurnShips", nullptr, fakeRotation});
    addToggleRow(
        page, {idMilitarySelect, {4, 167, 250, 190}, L"#OM_MilitarySelect", L"#OMTT_MilitarySelect", militaryDragSelect});
    addToggleRow(
        page, {idCaptureCursor, {4, 192, 250, 215}, L"#OM_CaptureCursor", L"#OMTT_CaptureCursor", captureCursor});
    addOptionNotes(page, true);
}
