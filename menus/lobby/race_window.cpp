// The race window: its frame, pages and buttons, opening for an entry, applying, and its events.
#include "menus/lobby/internal/race_window.h"

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIEditBox.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIListBox.h>
#include <irrlicht/IGUISkin.h>
#include <irrlicht/IGUIStaticText.h>

#include <filesystem>

#include "app/app_state.h"
#include "app/gui_event_type.h"
#include "empire/traits.h"
#include "app/process_state.h"
#include "foundation/localisation.h"
#include "foundation/text_convert.h"
#include "gui/IGUIPanel.h"
#include "gui/gui_element_ids.h"
#include "gui/skin_elements.h"
#include "gui/skinned_elements.h"
#include "menus/internal/empire_settings_record.h"
#include "menus/lobby/internal/color_picker.h"
#include "menus/lobby/internal/empire_entry.h"
#include "menus/lobby/internal/grid_image_selector.h"
#include "menus/lobby/internal/lobby_messages.h"
#include "menus/lobby/internal/lobby_window.h"
#include "menus/lobby/internal/race_window_parts.h"
#include "menus/lobby/internal/trait_panel.h"

using namespace irr;

namespace {

// A name that is missing from the table or mapped to null gives the fallback, which may itself be
// null.
gui::IGUIFont* namedFont(const wchar_t* name, gui::IGUIFont* fallback)
{
    const auto found = appState.fontsById.find(name);
    return found != appState.fontsById.end() && found->second ? found->second : fallback;
}

}

// Without the named skin element a plain GUI button with the same parent, id and text is made, so
// callers get a button either way. The parent owns it; the returned pointer carries no reference
// for the caller to drop.
gui::IGUIButton* addRaceWindowButton(const wchar_t* skinName, gui::IGUIElement* parent, s32 id,
                                     const core::recti& rectangle, const std::wstring& text)
{
    const Skin::Skinnable* look = findSkinnable(skinName);
    if (!look)
        return renderState.device.gui->addButton(rectangle, parent, id, text.c_str());
    auto* button = new Skin::SkinnedButton(look, renderState.device.gui, parent, id, rectangle);
    button->setText(text.c_str());
    button->drop(); // the parent holds it
    return button;
}

// The order matters: the fonts come first because the labels and the points text use them, and
// buildFrame() makes the frame and the page panel that the later steps hang their elements on.
RaceWindow::RaceWindow(LobbyWindow* owner) : lobby(owner), elementId(takeGuiElementId())
{
    gui::IGUISkin* skin = renderState.device.gui->getSkin();
    // The fonts fall back in a chain: title and italic to normal, and normal to the skin's own
    // font.
    normalFont = namedFont(L"normal", skin ? skin->getFont() : nullptr);
    italicFont = namedFont(L"italic", normalFont);
    titleFont = namedFont(L"title", normalFont);
    setGuiCallbackObject(elementId, this);
    buildFrame();
    buildButtons();
    buildProfilePage();
    buildProfileDialog();
}

// The frame is 800 by 571 and centred: on a 1920 by 1080 screen it starts at 560, 255 and ends at
// 1360, 826. It starts hidden until open() shows it. The creation reference is kept in this object
// and released in the destructor.
void RaceWindow::buildFrame()
{
    const core::recti screen = renderState.device.gui->getRootGUIElement()->getAbsolutePosition();
    const s32 left = screen.getWidth() / 2 - 400, top = screen.getHeight() / 2 - 285;
    frame = new gui::GUIDraggable({left, top, left + 800, top + 571}, nullptr, elementId, false, true);
    frame->setVisible(false);
    // The drawer covers the whole frame and is added first, so the panels inside it and the
    // buttons added to the frame later are painted over its decoration. The frame keeps it alive
    // after the drop.
    drawer = new CGUIDelegatedDrawer<RaceWindow>(this, frame, elementId, {0, 0, 800, 571});
    drawer->drop();
    pagePanel = gui::addPanel(renderState.device.gui, {208, 46, 793, 550}, drawer, elementId, false, gui::SBM_Auto,
                              gui::SBM_Invisible);
    tabPanel = gui::addPanel(renderState.device.gui, {7, 20, 201, 347}, drawer, elementId, false, gui::SBM_Auto,
                             gui::SBM_Invisible);
    pointsText = renderState.device.gui->addStaticText(L"", {660, 18, 760, 40}, false, false, drawer, elementId);
    pointsText->setOverrideFont(titleFont);
    pointsText->setTextAlignment(gui::EGUIA_LOWERRIGHT, gui::EGUIA_LOWERRIGHT);
}

// The vertical positions go with the HFrame rectangles in draw(), which are measured from the
// bottom edge: 571 - 227 = 344 to 571 - 207 = 364, and so on. Moving a button group means moving
// its frame there too.
void RaceWindow::buildButtons()
{
    detailsButton = addRaceWindowButton(L"ToggleButton", frame, elementId, {7, 364, 201, 384},
                                        translate(L"#RW_ToggleDesc"));
    detailsButton->setIsPushButton(true);
    detailsButton->setPressed(true);
    saveButton = addRaceWindowButton(L"Button", frame, elementId, {7, 404, 201, 424}, translate(L"#save"));
    loadButton = addRaceWindowButton(L"Button", frame, elementId, {7, 424, 201, 444}, translate(L"#load"));
    resetButton = addRaceWindowButton(L"Button", frame, elementId, {7, 474, 201, 494}, translate(L"#reset"));
    clearButton = addRaceWindowButton(L"Button", frame, elementId, {7, 494, 201, 514}, translate(L"#clear"));
    acceptButton = addRaceWindowButton(L"Button", frame, elementId, {7, 544, 201, 564}, translate(L"#accept"));
    closeButton = addRaceWindowButton(L"CloseButton", frame, elementId, {770, 0, 800, 12}, L"");
}

// profilePageElements holds plain pointers without references; the page panel owns the elements,
// so the destructor just clears the list.
gui::IGUIStaticText* RaceWindow::addLabel(const wchar_t* key, const core::recti& rectangle)
{
    gui::IGUIStaticText* label =
        renderState.device.gui->addStaticText(translate(key).c_str(), rectangle, false, true, pagePanel, elementId);
    label->setOverrideFont(titleFont);
    profilePageElements.push_back(label);
    return label;
}

gui::IGUIEditBox* RaceWindow::addBox(const core::recti& rectangle)
{
    gui::IGUIEditBox* box = renderState.device.gui->addEditBox(L"", rectangle, true, pagePanel, elementId);
    profilePageElements.push_back(box);
    return box;
}

// Cells are square, and the first image starts out selected. With deselect true the selection may
// become -1, which the drawing and the profile file treat as none.
GridImageSelector* RaceWindow::addSelector(const core::recti& rectangle, int cell, int spacingX, int spacingY,
                                           bool deselect)
{
    auto* selector = new GridImageSelector(elementId, pagePanel, rectangle);
    selector->drop(); // the page holds it
    selector->cellWidth = selector->cellHeight = cell;
    selector->spacingX = spacingX;
    selector->spacingY = spacingY;
    selector->selected = 0;
    selector->allowDeselect = deselect;
    profilePageElements.push_back(selector);
    return selector;
}

// Positions are relative to the page panel, which starts at 208, 46 in the drawer. The upper
// fields begin at x 270 to leave room for the portrait preview: drawProfilePage() paints it from
// 214 to 468 across, which is 6 to 260 here.
void RaceWindow::buildProfilePage()
{
    addLabel(L"#RW_Name", {270, 6, 470, 26});
    raceNameBox = addBox({270, 26, 520, 46});
    addLabel(L"#RW_Empire", {270, 54, 470, 74});
    empireNameBox = addBox({270, 74, 520, 94});
    addLabel(L"#RW_Color", {270, 102, 470, 122});
    colorDisplay = new CGUIColorDisplay({270, 122, 420, 142}, pagePanel, elementId);
    colorDisplay->drop();
    profilePageElements.push_back(colorDisplay);
    addLabel(L"#RW_Shipset", {270, 150, 470, 170});
    shipSetSelector = addSelector({270, 170, 570, 234}, 64, 8, 0, false);
    addLabel(L"#RP_Race", {8, 238, 208, 258});
    portraitSelector = addSelector({8, 258, 566, 358}, 80, 8, 0, true);
    addLabel(L"#RW_Flag", {8, 362, 208, 382});
    flagSelector = addSelector({8, 382, 566, 434}, 32, 2, 2, true);
    addLabel(L"#RW_RaceBackground", {8, 440, 290, 460});
    descriptionBox = addBox({6, 460, 570, 540});
    descriptionBox->setMultiLine(true);
    descriptionBox->setWordWrap(true);
    descriptionBox->setTextAlignment(gui::EGUIA_UPPERLEFT, gui::EGUIA_UPPERLEFT);
}

// The dialog is a window of its own and not a child of the frame, so removing the frame does not
// remove it; the destructor releases it separately.
void RaceWindow::buildProfileDialog()
{
    const core::recti screen = renderState.device.gui->getRootGUIElement()->getAbsolutePosition();
    const s32 cx = screen.getWidth() / 2, cy = screen.getHeight() / 2;
    profileDialog = new Skin::SkinnedGuiWindow(findSkinnable(L"Dialog"), findSkinnable(L"CloseButton"), nullptr,
                                               elementId, {cx - 150, cy - 150, cx + 150, cy + 150});
    profileDialog->setVisible(false);
    profileList = renderState.device.gui->addListBox({9, 24, 289, 269}, profileDialog, elementId, true);
    dialogCancelButton =
        addRaceWindowButton(L"Button", profileDialog, elementId, {24, 271, 104, 289}, translate(L"#cancel"));
    dialogDeleteButton =
        addRaceWindowButton(L"Button", profileDialog, elementId, {108, 271, 188, 289}, translate(L"#delete"));
    dialogLoadButton =
        addRaceWindowButton(L"Button", profileDialog, elementId, {192, 271, 272, 289}, translate(L"#load"));
}

// remove() gives up the parent's reference and drop() the one held here; both are needed for the
// tabs, the dialog and the frame. The children go before the frame that contains them.
RaceWindow::~RaceWindow()
{
    removeTraitPanels();
    for (gui::IGUIButton* tab : tabButtons) {
        tab->remove();
        tab->drop();
    }
    tabButtons.clear();
    profilePageElements.clear();
    if (profileDialog) {
        profileDialog->remove();
        profileDialog->drop();
    }
    // The lobby's picker may be lying in this frame: it goes back to the root, or it would go with the frame.
    ColorPicker* picker = lobby->colorPicker;
    // addChild() takes the picker out of this frame while holding a reference, so it survives the
    // move. It is hidden first, as it is expected to be under the root until a swatch opens it.
    if (picker && frame && picker->getParent() == frame) {
        picker->setVisible(false);
        renderState.device.gui->getRootGUIElement()->addChild(picker);
    }
    if (frame) {
        frame->remove();
        frame->drop();
    }
    // The base class erases this window's entry from the callback table.
}

// Copies the record into the widgets, the reverse of apply(). The record is kept as a plain
// pointer in target and belongs to the lobby, so it must stay alive for as long as apply() can use
// it.
void RaceWindow::open(EmpireSettings* settings)
{
    frame->setVisible(true);
    renderState.device.gui->getRootGUIElement()->bringToFront(frame);
    shipSetSelector->selected = int(shipSetIndex(*lobby, settings->shipSet));
    flagSelector->selected = selectionOf(settings->flag);
    portraitSelector->selected = selectionOf(settings->portrait);
    raceNameBox->setText(settings->raceName.c_str());
    descriptionBox->setText(settings->raceDescription.c_str());
    empireNameBox->setText(settings->name.c_str());
    colorDisplay->color = settings->color;
    target = settings;
    rebuild();
    pagePanel->fitChildrenAuto();
    // Takes the keyboard focus away from whatever element had it before the window opened.
    renderState.device.gui->removeFocus(renderState.device.gui->getFocus());
}

// Writes the widgets back to the record. The points are recounted before valid is tested; an
// invalid choice or a missing target leaves the record untouched and sends nothing.
void RaceWindow::apply()
{
    updateTraitPoints();
    if (!valid || !target)
        return;
    EmpireSettings& s = *target;
    // The map is rebuilt from the ticked panels, so traits that were unticked since the last apply
    // disappear from the record.
    s.traits.clear();
    for (TraitPanel* panel : traitPanels)
        if (panel->isSelected())
            s.traits[panel->trait->id] = panel->trait;
    s.raceName = raceNameBox->getText();
    s.raceDescription = descriptionBox->getText();
    s.name = empireNameBox->getText();
    s.color = colorDisplay->color;
    // The cast turns a selection of -1 into 4294967295; open() passes the stored number through
    // selectionOf() to get a selection again.
    s.flag = uint32_t(flagSelector->selected);
    s.portrait = uint32_t(portraitSelector->selected);
    // With no ship set in range the record keeps the one it had.
    if (shipSetSelector->selected >= 0 && size_t(shipSetSelector->selected) < lobby->shipSetNames.size())
        s.shipSet = lobby->shipSetNames[size_t(shipSetSelector->selected)];
    for (EmpireEntry* row : lobby->entries)
        if (row->settings == target)
            row->refresh();
    // Sent last, when every field of the record has its new value.
    sendLobbyEdit(lobbyRace, s);
}
