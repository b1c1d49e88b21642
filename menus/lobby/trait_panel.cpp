// One racial trait in the race window.
#include "menus/lobby/internal/trait_panel.h"

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUICheckBox.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUISpriteBank.h>
#include <irrlicht/IGUIStaticText.h>

#include <cstdlib>
#include <initializer_list>

#include "app/gui_event_type.h"
#include "empire/traits.h"
#include "foundation/localisation.h"
#include "gui/IGUIExtendedText.h"
#include "menus/lobby/internal/race_window.h"
#include "render/render_state.h"
#include "render/resources/sprite_banks.h"

using namespace irr;

// Shows one trait as a title bar with a checkbox and, when expanded, its texts over a body sprite.
// The checkbox holds the selection; a user's change to it goes to RaceWindow::updateTraitPoints,
// which sets inConflict, conflictPartner and available on the panels and then calls updateTitle.
// The title and draw turn these marks into sprites and words. The trait is kept as a plain pointer
// and must outlive the panel.
int traitCost(const ITrait& trait)
{
    // A trait that is not a ScriptTrait has no cost to read and counts as 0.
    const auto* scripted = dynamic_cast<const ScriptTrait*>(&trait);
    return scripted ? scripted->cost : 0;
}

namespace {

std::wstring costLabel(int cost)
{
    const int size = std::abs(cost);
    // The sign is shown from the player's side: a cost of -2 reads "+2" because it gives points, a
    // cost of 3 reads "3". Only a size of 1 takes the singular.
    return (cost < 0 ? L"+" : L"") + std::to_wstring(size) + translate(size == 1 ? L"#RW_Point" : L"#RW_Points");
}

video::SColor costColour(int cost)
{
    return video::SColor(cost > 0 ? 0xFFFF0000 : cost == 0 ? 0xFFFFFFFF : 0xFF1BBA00);
}

// The conflicts' names after "#RW_Conflicts"; an id of no loaded trait shows as the id itself.
std::wstring conflictList(const ITrait& trait)
{
    if (trait.conflicts.empty())
        return {};
    std::wstring text = translate(L"#RW_Conflicts");
    for (size_t i = 0; i < trait.conflicts.size(); ++i) {
        const ITrait* other = findTrait(trait.conflicts[i]);
        text += (i ? L", " : L"") + (other ? other->name : trait.conflicts[i]);
    }
    return text;
}

}

TraitPanel::TraitPanel(const core::recti& rectangle, gui::IGUIElement* parent, s32 id, ITrait* shown,
                       RaceWindow* window)
    : IGUIElement(gui::EGUIET_ELEMENT, renderState.device.gui, parent, id, rectangle), trait(shown), raceWindow(window)
{
    const s32 w = rectangle.getWidth();
    titleButton = Environment->addButton({0, 0, w, 31}, this, id);
    titleButton->grab();
    titleButton->setDrawBorder(false);
    titleButton->setScaleImage(true);
    titleButton->setUseAlphaChannel(true);
    titleButton->setSpriteBank(findSpriteBank("Race_Name"));
    // Added after the title button, which it overlaps, so it is drawn above it and gets the mouse
    // first.
    selectBox = Environment->addCheckBox(false, {6, 7, 23, 24}, this, id);
    selectBox->grab();
    titleText = gui::createExtendedText(Environment, titleButton, {28, 8, w - 138, 20});
    titleText->grab();
    titleText->setID(id);
    buildTexts(w);
    updateTitle();
}

void TraitPanel::buildTexts(s32 w)
{
    const s32 id = getID();
    flavorText = Environment->addStaticText(trait->flavor.c_str(), {8, 38, w - 30, 72}, false, true, this, id);
    const std::wstring effect = translate(L"#RW_Effect") + trait->description;
    effectText = Environment->addStaticText(effect.c_str(), {8, 77, w - 30, 94}, false, true, this, id);
    effectText->setOverrideColor(video::SColor(0xFF94BBE6));
    const int cost = traitCost(*trait);
    // A child of the title button, not of the panel, so the cost stays in view when the panel is
    // compact.
    costText = Environment->addStaticText(costLabel(cost).c_str(), {w - 140, 4, w - 20, 24}, false, true,
                                          titleButton, id);
    costText->setTextAlignment(gui::EGUIA_LOWERRIGHT, gui::EGUIA_LOWERRIGHT);
    costText->setOverrideColor(costColour(cost));
    if (raceWindow && raceWindow->titleFont)
        costText->setOverrideFont(raceWindow->titleFont);
    conflictsText =
        Environment->addStaticText(conflictList(*trait).c_str(), {8, 94, w - 30, 111}, false, true, this, id);
    conflictsText->setOverrideColor(video::SColor(0xFFC37E7E));
    for (gui::IGUIElement* text : std::initializer_list<gui::IGUIElement*>{flavorText, effectText, costText,
                                                                           conflictsText})
        text->grab();
}

TraitPanel::~TraitPanel()
{
    for (gui::IGUIElement* child : std::initializer_list<gui::IGUIElement*>{
             titleButton, selectBox, titleText, flavorText, effectText, costText, conflictsText})
        child->drop();
}

bool TraitPanel::isSelected() const { return selectBox->isChecked(); }

// Does not recount the points, so a caller that changes selections must call
// RaceWindow::updateTraitPoints afterwards, as rebuild does.
void TraitPanel::setSelected(bool on)
{
    selectBox->setChecked(on);
    updateTitle();
}

void TraitPanel::setTitleSprites(s32 up, s32 over)
{
    const video::SColor white(0xFFFFFFFF);
    titleButton->setSprite(gui::EGBS_BUTTON_UP, up, white);
    titleButton->setSprite(gui::EGBS_BUTTON_DOWN, up, white);
    titleButton->setSprite(gui::EGBS_BUTTON_MOUSE_OVER, over, white);
}

void TraitPanel::updateTitle()
{
    std::wstring text = L"#font:title#" + trait->name + L"#font#";
    // A conflict outranks the selected look. conflictPartner is read only here, because
    // updateTraitPoints resets inConflict but leaves an old partner in place.
    if (inConflict) {
        setTitleSprites(2, 3);
        if (conflictPartner) {
            if (isSelected())
                text += translate(L"#RW_Selected");
            text += translate(L"#RW_ConflictsPrefix") + conflictPartner->name + translate(L"#RW_ConflictsSuffix");
        }
    } else if (isSelected()) {
        setTitleSprites(0, 1);
        text += translate(L"#RW_Selected");
    } else {
        setTitleSprites(4, 5);
    }
    titleText->setText(text.c_str());
}

void TraitPanel::setPanelRect(const core::recti& rectangle)
{
    // layoutPage passes heights of 120 and 34, which fall on either side of this limit.
    expanded = rectangle.getHeight() > 60;
    effectText->setVisible(expanded);
    flavorText->setVisible(expanded);
    conflictsText->setVisible(expanded);
    // The compact form hides the effect text, so the tooltip carries the description instead.
    const wchar_t* tip = expanded ? L"" : trait->description.c_str();
    titleButton->setToolTipText(tip);
    titleText->setToolTipText(tip);
    setRelativePosition(rectangle);
}

void TraitPanel::toggle()
{
    // setChecked sends no event, so the title and the points are refreshed by hand.
    selectBox->setChecked(!selectBox->isChecked());
    updateTitle();
    if (raceWindow)
        raceWindow->updateTraitPoints();
}

bool TraitPanel::OnEvent(const SEvent& event)
{
    if (event.EventType == EET_GUI_EVENT) {
        gui::IGUIElement* caller = event.GUIEvent.Caller;
        switch (toGUIEventType(event.GUIEvent.EventType)) {
        case GEVT_Focus_Gained:
            // Focus stands in for a click on the panel's plain texts. The button and the checkbox
            // report the same click with an event of their own, and toggling on both would cancel
            // out.
            if (caller != titleButton && caller != selectBox && caller->getParent() != titleButton)
                toggle();
            break;
        case GEVT_Clicked:
            if (caller != selectBox)
                toggle();
            break;
        case GEVT_Checkbox_Toggled:
            // The checkbox has already changed its state here; calling toggle would turn it back.
            if (raceWindow)
                raceWindow->updateTraitPoints();
            break;
        default: break;
        }
    }
    // The base class hands the event on to the parent, so elements above the panel still see it.
    return IGUIElement::OnEvent(event);
}

void TraitPanel::draw()
{
    if (!isVisible())
        return;
    gui::IGUISpriteBank* body = findSpriteBank("Race_Description");
    if (body && expanded) {
        // Sprite 2 marks a conflict or a missing required trait, even on a chosen panel; otherwise
        // 1 is chosen and 0 is not.
        const u32 sprite = inConflict || !available ? 2 : isSelected() ? 1 : 0;
        body->draw2DSprite(sprite, {AbsoluteRect.UpperLeftCorner.X, AbsoluteRect.UpperLeftCorner.Y + 32},
                           &AbsoluteClippingRect, video::SColor(0xFFFFFFFF), 0, 0, false);
    }
    // The children are drawn last, so the texts lie over the body sprite.
    IGUIElement::draw();
}
