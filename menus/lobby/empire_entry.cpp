// One row of the new-game lobby's player list: its widgets, events and drawing.
#include "menus/lobby/internal/empire_entry.h"

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUICheckBox.h>
#include <irrlicht/IGUIComboBox.h>
#include <irrlicht/IGUIEditBox.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIFont.h>
#include <irrlicht/IGUISkin.h>
#include <irrlicht/IGUISpinBox.h>
#include <irrlicht/ICursorControl.h>
#include <irrlicht/ITexture.h>
#include <irrlicht/IVideoDriver.h>

#include <cmath>

#include "app/gui_event_type.h"
#include "controls/console_network.h"
#include "foundation/localisation.h"
#include "gui/skin_elements.h"
#include "gui/skinned_elements.h"
#include "menus/internal/empire_settings_record.h"
#include "menus/lobby/internal/color_picker.h"
#include "menus/lobby/internal/lobby_messages.h"
#include "menus/lobby/internal/lobby_window.h"
#include "menus/lobby/internal/race_window.h"
#include "render/render_state.h"

using namespace irr;

namespace {

// Builds one lobby row and keeps its widgets and its settings record in step. The record is not
// owned here: refresh copies it into the widgets, and onGuiEvent writes user changes back, sending
// name and team as lobby edits. setEditable decides which widgets show, and the drawing code puts
// plain text in place of hidden ones. The colour swatch is painted rather than being a widget, so
// onFocusGained recognises a click on it by the cursor position.
template <class T>
T* held(T* element)
{
    // The environment's add functions leave the caller without a reference of its own. This extra
    // one keeps the pointer valid until the destructor drops it.
    element->grab();
    return element;
}

// Walks up from the focused element, so focus on an inner part of a combo box, such as its open
// list, counts as focus on the box. Null focus gives false.
bool isSelfOrAncestor(const gui::IGUIElement* element, const gui::IGUIElement* focus)
{
    for (const gui::IGUIElement* e = focus; e; e = e->getParent())
        if (e == element)
            return true;
    return false;
}

}

EmpireEntry::EmpireEntry(const core::recti& rectangle, gui::IGUIElement* parent, s32 id, EmpireSettings* record,
                         bool canRemove, LobbyWindow* owner)
    : IGUIElement(gui::EGUIET_ELEMENT, renderState.device.gui, parent, id, rectangle), settings(record),
      lobby(owner), removable(canRemove)
{
    // Before setEditable and refresh, which both use the widgets.
    buildChildren();
    lastRandomName = record->name;
    lastRandomColor = record->color;
    lastRandomFlag = record->flag;
    lastRandomPortrait = record->portrait;
    setEditable(true);
    removeButton->setVisible(canRemove);
    refresh();
}

// Places the widgets relative to the row and gives them the row's id, so events are told apart by
// Caller. The lobby must be set already, since its image, personality names and hosting state are
// read here.
void EmpireEntry::buildChildren()
{
    gui::IGUIEnvironment* env = Environment;
    const s32 w = RelativeRect.getWidth(), h = RelativeRect.getHeight(), id = getID();
    nameBox = held(env->addEditBox(settings->name.c_str(), {30, 7, 220, h - 8}, true, this, id));
    teamBox = held(env->addSpinBox(L"1", {230, 7, 330, h - 8}, true, this, id));
    teamBox->setDecimalPlaces(0);
    teamBox->setRange(1.f, 28.f);
    difficultyBox = held(env->addComboBox({470, 6, 580, h - 8}, this, id));
    // The item index is the stored difficulty, from 0 for "#LW_Diff0" to 5 for "#LW_Diff5", so the
    // order must not change.
    for (int level = 0; level < 6; ++level)
        difficultyBox->addItem(translate(L"#LW_Diff" + std::to_wstring(level)).c_str());
    personalityBox = held(env->addComboBox({590, 6, 695, h - 8}, this, id));
    fillPersonalities();
    cheatsBox = held(env->addCheckBox(settings->cheats, {705, 10, 800, h - 10}, this, id,
                                      translate(L"#LW_Cheating").c_str()));
    // Shares its place with the personality box; setEditable shows this one for human rows and the
    // other for computer rows.
    customizeButton = held(Skin::addSkinnedButton(env, {592, 7, 691, h - 9}, this, id,
                                                  translate(L"#LW_Customize").c_str()));
    customizeButton->setToolTipText(translate(L"#LWTT_Customize").c_str());
    removeButton = held(env->addButton({w - 36, 5, w - 4, h - 5}, this, id));
    removeButton->setImage(lobby->removeImage);
    removeButton->setUseAlphaChannel(true);
    removeButton->setDrawBorder(false);
    removeButton->setScaleImage(true);
    // The same button kicks a connected player when hosting and otherwise removes the row; the
    // click handler uses the same condition.
    const bool kicks = lobby->hosting() && settings->player;
    removeButton->setToolTipText(translate(kicks ? L"#LWTT_Kick" : L"#LWTT_Remove").c_str());
}

EmpireEntry::~EmpireEntry()
{
    // Matches the grab in held for each of the seven widgets. The parent's own references are
    // released by the base class.
    for (gui::IGUIElement* child : std::initializer_list<gui::IGUIElement*>{
             nameBox, teamBox, removeButton, customizeButton, difficultyBox, personalityBox, cheatsBox})
        child->drop();
}

void EmpireEntry::updateComputerWidgets()
{
    const bool computer = editable && settings->isAI;
    difficultyBox->setVisible(computer);
    cheatsBox->setVisible(computer);
    personalityBox->setVisible(computer);
}

void EmpireEntry::setEditable(bool on)
{
    editable = on;
    nameBox->setVisible(on);
    teamBox->setVisible(on);
    updateComputerWidgets();
    // When hosting, just the local player's row can be customised. When not hosting, being a human
    // row is enough, and the on flag does the rest.
    const bool ownHuman = !settings->isAI && (!lobby->hosting() || settings->isLocalPlayer);
    customizeButton->setVisible(on && ownHuman);
}

// Copies the record into the widgets but passes over one that has the focus, so an update does not
// overwrite what the user is entering.
void EmpireEntry::refresh()
{
    const gui::IGUIElement* focus = Environment->getFocus();
    if (nameBox != focus)
        nameBox->setText(settings->name.c_str());
    if (teamBox != focus)
        teamBox->setValue(float(settings->team));
    if (settings->isAI) {
        if (!isSelfOrAncestor(difficultyBox, focus))
            difficultyBox->setSelected(settings->difficulty);
        if (!isSelfOrAncestor(personalityBox, focus))
            personalityBox->setSelected(settings->personality);
        cheatsBox->setChecked(settings->cheats);
    }
    updateComputerWidgets();
}

// Item 0 is the random choice, so a stored personality of 3 means personalityNames[2]. Refilling
// loses the selection; in the constructor the later refresh restores it.
void EmpireEntry::fillPersonalities()
{
    personalityBox->clear();
    personalityBox->addItem(translate(L"#LW_RandomPersonality").c_str(), 0);
    for (const std::wstring& name : lobby->personalityNames)
        personalityBox->addItem(name.c_str(), 0);
}

// One picker serves the whole lobby: a second click on the same row's swatch closes it, and a
// click on another row's moves it there.
void EmpireEntry::toggleColorPicker()
{
    ColorPicker* picker = lobby->colorPicker;
    if (!picker)
        return;
    if (picker->isVisible() && picker->ownerEntry == this) {
        picker->setVisible(false);
        return;
    }
    picker->attachToEntry(this);
    if (gui::IGUIElement* frame = lobby->frame) {
        frame->addChild(picker);
        // attachToEntry used screen coordinates, which have to become relative to the frame. With
        // the frame at (300, 200) and the row at (310, 260), the picker is set to (310, 286) and
        // moved to (10, 86), which is (310, 286) on screen again.
        picker->move(-frame->getAbsolutePosition().UpperLeftCorner);
    }
    picker->setVisible(true);
}

bool EmpireEntry::onFocusGained(const SEvent& event)
{
    const core::recti& a = AbsoluteRect;
    const core::position2di p =
        renderState.device.cursor ? renderState.device.cursor->getPosition() : core::position2di();
    // Must match the rectangle that draw paints in the row's colour.
    const core::recti swatch(a.UpperLeftCorner.X + 4, a.UpperLeftCorner.Y + 4, a.UpperLeftCorner.X + 26,
                             a.LowerRightCorner.Y - 4);
    if (editable && swatch.isPointInside(p)) {
        toggleColorPicker();
        // In Irrlicht, absorbing this event refuses the focus, so the next click on the swatch
        // raises it again and can close the picker.
        return true;
    }
    if (lobby->colorPicker && lobby->colorPicker->isVisible())
        lobby->colorPicker->setVisible(false);
    gui::IGUIElement* focused = event.GUIEvent.Caller;
    if (focused && focused->getParent() == this)
        bringToFront(focused);
    // Raises the row among its siblings and then the parent among its own, so an opened list is
    // not covered by its neighbours.
    if (Parent) {
        Parent->bringToFront(this);
        if (Parent->getParent())
            Parent->getParent()->bringToFront(Parent);
    }
    return IGUIElement::OnEvent(event);
}

bool EmpireEntry::onGuiEvent(const SEvent& event)
{
    gui::IGUIElement* caller = event.GUIEvent.Caller;
    switch (toGUIEventType(event.GUIEvent.EventType)) {
    case GEVT_Focus_Gained: return onFocusGained(event);
    case GEVT_Clicked:
        if (caller == removeButton) {
            // Before removeEntry, while the record's player can still be read.
            if (lobby->hosting() && settings->player)
                consoleNetwork->kickAndTempBan(settings->player->id);
            grab(); // the lobby detaches this row: keep it alive to the end of the handler
            lobby->removeEntry(settings);
            const bool taken = Parent && Parent->OnEvent(event);
            // May free the row, so the result was saved in a local and no member is used after
            // this.
            drop();
            return taken;
        }
        if (caller == customizeButton && lobby->raceWindow)
            lobby->raceWindow->open(settings);
        return IGUIElement::OnEvent(event);
    case GEVT_Checkbox_Toggled:
        if (caller != cheatsBox)
            return IGUIElement::OnEvent(event);
        // Cheats, difficulty and personality are stored and logged here, without a sendLobbyEdit
        // call like the one for name and team.
        settings->cheats = cheatsBox->isChecked();
        logLobbyState(*lobby, "changed");
        return false;
    case GEVT_EditBox_Changed:
        settings->name = nameBox->getText();
        sendLobbyEdit(lobbyName, *settings);
        return false;
    case GEVT_ComboBox_Changed:
        if (caller == difficultyBox)
            settings->difficulty = difficultyBox->getSelected();
        else if (caller == personalityBox)
            settings->personality = personalityBox->getSelected();
        logLobbyState(*lobby, "changed");
        return false;
    case GEVT_Spinbox_Changed:
        if (caller != teamBox)
            return IGUIElement::OnEvent(event);
        // The spin box works in floats, so the fraction is cut off: 2.9 would become 2.
        settings->team = int(std::trunc(teamBox->getValue()));
        sendLobbyEdit(lobbyTeam, *settings);
        logLobbyState(*lobby, "changed");
        return false;
    default: return IGUIElement::OnEvent(event);
    }
}

bool EmpireEntry::OnEvent(const SEvent& event)
{
    if (event.EventType == EET_GUI_EVENT)
        return onGuiEvent(event);
    return IGUIElement::OnEvent(event);
}
