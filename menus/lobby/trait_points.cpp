// The rules of the trait choice: a budget of 0 points, no two chosen traits in conflict, required traits marked.
#include "menus/lobby/internal/race_window.h"

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIStaticText.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "empire/traits.h"
#include "foundation/localisation.h"
#include "menus/lobby/internal/trait_panel.h"

using namespace irr;

namespace {

// Recounts the trait points and decides whether the choice may be accepted. updateTraitPoints
// works in passes over all panels: reset the marks, charge the chosen traits and mark conflicts,
// check required traits, then refresh the titles. The passes must stay apart, since one panel's
// turn can mark another. clearTraits only unticks the panels and leaves the recount to its caller.
bool conflictEitherWay(const ITrait& a, const ITrait& b) { return a.conflictsWith(b) || b.conflictsWith(a); }

// Every panel the chosen one conflicts with is marked; a chosen partner makes the choice invalid.
void markConflicts(TraitPanel& chosen, const std::vector<TraitPanel*>& panels, bool& valid)
{
    for (TraitPanel* other : panels) {
        if (!conflictEitherWay(*other->trait, *chosen.trait))
            continue;
        // An unchosen rival is only marked; the choice turns invalid when both are chosen. With
        // several rivals, the last one handled is the partner named.
        if (other->isSelected()) {
            chosen.inConflict = true;
            chosen.conflictPartner = other->trait;
            valid = false;
        }
        other->inConflict = true;
        other->conflictPartner = chosen.trait;
    }
}

std::wstring pointsLabel(int points)
{
    return std::to_wstring(points) + translate(std::abs(points) == 1 ? L"#RW_Point" : L"#RW_Points");
}

}

void RaceWindow::updateTraitPoints()
{
    // Counting starts afresh on each call: from a base of 0, costs of 2 and -3 leave 1 point.
    points = basePoints;
    valid = true;
    for (TraitPanel* panel : traitPanels) {
        panel->inConflict = false;
        panel->available = true;
    }
    std::set<std::wstring> chosen;
    for (TraitPanel* panel : traitPanels) {
        if (!panel->isSelected())
            continue;
        points -= traitCost(*panel->trait);
        chosen.insert(panel->trait->id);
        markConflicts(*panel, traitPanels, valid);
    }
    // Runs once chosen is complete, because a required trait may sit in a later panel.
    for (TraitPanel* panel : traitPanels) {
        const auto& required = panel->trait->requiredTraits;
        if (std::any_of(required.begin(), required.end(), [&](const std::wstring& id) { return !chosen.count(id); }))
            panel->available = false;
    }
    for (TraitPanel* panel : traitPanels)
        panel->updateTitle();
    pointsText->setText(pointsLabel(points).c_str());
    // Points left over are accepted; only a negative total is not.
    if (points < 0)
        valid = false;
    pointsText->setOverrideColor(video::SColor(points < 0 ? 0xFFFF0000 : points == 0 ? 0xFFFFFFFF : 0xFF00FF00));
    acceptButton->setEnabled(valid);
}

void RaceWindow::clearTraits()
{
    for (TraitPanel* panel : traitPanels)
        panel->setSelected(false);
}
