// What the race window does with the GUI events of its elements.
#include "menus/lobby/internal/race_window.h"

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIEditBox.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIListBox.h>

#include <filesystem>
#include <system_error>

#include "app/gui_event_type.h"
#include "foundation/text_convert.h"
#include "gui/IGUIPanel.h"
#include "gui/skinned_elements.h"
#include "menus/lobby/internal/color_picker.h"
#include "menus/lobby/internal/lobby_window.h"
#include "menus/lobby/internal/trait_panel.h"
#include "render/render_state.h"

using namespace irr;

// Turns the GUI events of the race window into calls on its pages, profile dialog and colour
// picker. OnEvent sorts them by type: clicks go to onClicked, a focus on the colour display goes
// to showPicker, and other focus changes may close the picker. The profile dialog works on
// profilePaths by the row chosen in profileList, so both must keep the same order. Whatever
// changes the page or the details setting ends in layoutPage.
void RaceWindow::showPicker()
{
    ColorPicker* picker = lobby->colorPicker;
    if (!picker)
        return;
    // A visible picker without an ownerEntry counts as open for this window, so a second focus on
    // the display closes it; one with an ownerEntry is taken over instead.
    if (picker->isVisible() && !picker->ownerEntry) {
        picker->setVisible(false);
        return;
    }
    picker->attachToDisplay(colorDisplay);
    frame->addChild(picker);
    // As a child of the frame the picker is placed relative to it, so the frame's screen position
    // is taken off: with the frame at (100, 50), a picker at (300, 200) moves to (200, 150) and
    // shows in the same place.
    picker->move(-frame->getAbsolutePosition().UpperLeftCorner);
    picker->setVisible(true);
}

void RaceWindow::onFocusGained(gui::IGUIElement* caller)
{
    if (caller != frame && caller != pagePanel && lobby->colorPicker && lobby->colorPicker->isVisible())
        lobby->colorPicker->setVisible(false);
}

void RaceWindow::loadSelectedProfile()
{
    const s32 at = profileList->getSelected();
    // getSelected gives -1 when no row is chosen.
    if (at < 0 || size_t(at) >= profilePaths.size())
        return;
    loadProfile(profilePaths[size_t(at)]);
    profileDialog->setVisible(false);
}

bool RaceWindow::onClicked(gui::IGUIElement* caller)
{
    if (caller == acceptButton) {
        apply();
        frame->setVisible(false);
        return true;
    }
    if (caller == closeButton) {
        frame->setVisible(false);
        return true;
    }
    if (caller == saveButton) {
        saveProfile(std::wstring(raceNameBox->getText()) + L".xml");
    } else if (caller == loadButton) {
        refreshProfileList();
        profileDialog->setVisible(true);
        renderState.device.gui->getRootGUIElement()->bringToFront(profileDialog);
    } else if (caller == clearButton) {
        clearTraits();
        updateTraitPoints();
    } else if (caller == resetButton) {
        if (target)
            open(target);
    } else if (caller == detailsButton) {
        layoutPage();
    } else if (caller == dialogDeleteButton) {
        const s32 at = profileList->getSelected();
        if (at >= 0 && size_t(at) < profilePaths.size()) {
            std::error_code ec;
            // With the error_code a failed delete does not throw, and the list is read again
            // either way.
            std::filesystem::remove(toNarrow(profilePaths[size_t(at)]), ec);
            refreshProfileList();
        }
    } else if (caller == dialogCancelButton) {
        profileDialog->setVisible(false);
    } else if (caller == dialogLoadButton) {
        loadSelectedProfile();
    } else {
        for (size_t k = 0; k < tabButtons.size(); ++k) {
            if (tabButtons[k] != caller)
                continue;
            // A push button flips its own state when clicked, so every tab is set anew; otherwise
            // a click on the open page's tab would release it.
            for (size_t i = 0; i < tabButtons.size(); ++i)
                tabButtons[i]->setPressed(i == k);
            page = int(k);
            layoutPage();
            renderState.device.gui->setFocus(pagePanel);
        }
    }
    return false;
}

bool RaceWindow::OnEvent(const GUIEvent& event)
{
    gui::IGUIElement* caller = event.Caller;
    switch (event.EventType) {
    case GEVT_Focus_Gained:
        if (caller == colorDisplay) {
            showPicker();
            return true;
        }
        onFocusGained(caller);
        return false;
    case GEVT_Closed:
        // Hidden rather than removed, so the window can be shown again.
        if (caller == frame || caller == profileDialog)
            caller->setVisible(false);
        return true;
    case GEVT_Clicked: return onClicked(caller);
    case GEVT_Listbox_Changed:
        layoutPage();
        renderState.device.gui->setFocus(pagePanel);
        return false;
    case GEVT_Listbox_Selected_Again:
        if (caller == profileList)
            loadSelectedProfile();
        return false;
    default: return false;
    }
}
