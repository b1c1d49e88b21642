// The race window's pages: tabs per trait category, the trait panels, the selectors' images and the page layout.
#include "menus/lobby/internal/race_window.h"

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIStaticText.h>
#include <irrlicht/IVideoDriver.h>

#include <algorithm>
#include <climits>

#include "empire/traits.h"
#include "foundation/localisation.h"
#include "gui/IGUIPanel.h"
#include "gui/gui_element_ids.h"
#include "gui/skin_elements.h"
#include "gui/skinned_elements.h"
#include "menus/internal/empire_settings_record.h"
#include "menus/lobby/internal/grid_image_selector.h"
#include "menus/lobby/internal/lobby_window.h"
#include "menus/lobby/internal/race_window_parts.h"
#include "menus/lobby/internal/trait_panel.h"
#include "render/view/empire_images.h"

using namespace irr;

// Builds the race window's tabs and trait panels from the trait categories and lays out the page
// in view. The page number ties them together: 0 is the profile page and page n shows category n -
// 1, so tabs must be added in category order. rebuild replaces all panels and tabs, keeps the open
// category by its id, and finishes with layoutPage and updateTraitPoints, which need the new
// panels. traitPanels and tabButtons own one reference to each element.
size_t shipSetIndex(const LobbyWindow& lobby, const std::wstring& name)
{
    const auto found = std::find(lobby.shipSetNames.begin(), lobby.shipSetNames.end(), name);
    // An unknown name gives 0, the same result as the first ship set.
    return found == lobby.shipSetNames.end() ? 0 : size_t(found - lobby.shipSetNames.begin());
}

// Stored values that do not fit an int become -1: 5 stays 5, 0xFFFFFFFF gives -1.
int selectionOf(uint32_t stored) { return stored > uint32_t(INT_MAX) ? -1 : int(stored); }

namespace {

void fillFrom(GridImageSelector& selector, const EmpireImageList& list)
{
    selector.images.clear();
    for (const auto& entry : list.entries)
        selector.images.push_back(entry->texture);
    selector.updateScrollBar();
}

}

void RaceWindow::removeTraitPanels()
{
    for (TraitPanel* panel : traitPanels) {
        // remove gives up the parent's reference and drop the list's own; with only one of them
        // the panel would stay alive.
        panel->remove();
        panel->drop();
    }
    traitPanels.clear();
}

void RaceWindow::fillSelectors()
{
    fillFrom(*flagSelector, empireFlags());
    fillFrom(*portraitSelector, empirePortraits());
    shipSetSelector->images = lobby->shipSetIcons;
    shipSetSelector->updateScrollBar();
}

void RaceWindow::addTab(const std::wstring& text, bool pressed)
{
    const s32 k = s32(tabButtons.size());
    // Tabs stack 32 pixels apart, numbered by how many exist already: the third has k = 2 and
    // spans y 64 to 96.
    const core::recti at(0, 32 * k, 194, 32 * k + 32);
    gui::IGUIButton* tab;
    if (const Skin::Skinnable* look = findSkinnable(L"SectionButton"))
        tab = new Skin::SkinnedButton(look, renderState.device.gui, tabPanel, elementId, at);
    else {
        tab = renderState.device.gui->addButton(at, tabPanel, elementId);
        // addButton's result belongs to its parent, while new already gives a reference to the
        // caller. The grab evens this out, so rebuildTabs can drop either kind.
        tab->grab();
    }
    tab->setText(text.c_str());
    tab->setOverrideFont(titleFont);
    tab->setIsPushButton(true);
    tab->setPressed(pressed);
    tabButtons.push_back(tab); // the reference of its making
}

void RaceWindow::rebuildTabs(const std::wstring& rememberedCategory)
{
    for (gui::IGUIButton* tab : tabButtons) {
        tab->remove();
        tab->drop();
    }
    tabButtons.clear();
    addTab(translate(L"#RW_Profile"), page == 0);
    // chosen stays 0 when the remembered category no longer exists, which leads back to the
    // profile page.
    int chosen = 0, k = 1;
    for (const auto& category : traitCategories()) {
        const bool pressed = !rememberedCategory.empty() && category->id == rememberedCategory;
        addTab(category->name, pressed);
        if (pressed)
            chosen = k;
        for (ITrait* trait : category->traits) {
            auto* panel = new TraitPanel({0, 0, 564, 120}, pagePanel, takeGuiElementId(), trait, this);
            if (target)
                panel->setSelected(target->traits.count(trait->id) > 0);
            traitPanels.push_back(panel); // the reference of its making
        }
        ++k;
    }
    page = chosen;
}

void RaceWindow::rebuild()
{
    removeTraitPanels();
    std::wstring remembered;
    const auto& categories = traitCategories();
    // The id is copied before page is overwritten: page 3 remembers categories[2], and rebuildTabs
    // finds that category again even at another position.
    if (page >= 1 && size_t(page) <= categories.size())
        remembered = categories[size_t(page - 1)]->id;
    fillSelectors();
    rebuildTabs(remembered);
    tabPanel->fitChildrenAuto();
    layoutPage();
    updateTraitPoints();
}

void RaceWindow::layoutPage()
{
    const auto& categories = traitCategories();
    const TraitCategory* category =
        page >= 1 && size_t(page) <= categories.size() ? categories[size_t(page - 1)].get() : nullptr;
    // These heights also choose the panel's form, since TraitPanel::setPanelRect expands above 60
    // pixels. With details, the shown panels start at y 2, 122, 242 and so on; without, at 2, 36,
    // 70.
    const s32 h = detailsButton->isPressed() ? 120 : 34;
    s32 y = 2;
    for (TraitPanel* panel : traitPanels) {
        // On the profile page category is null, so every trait panel is hidden.
        const bool shown = category && panel->trait->hasTag(category->id);
        panel->setVisible(shown);
        if (shown) {
            panel->setPanelRect({2, y, 566, y + h});
            y += h;
        }
    }
    for (gui::IGUIElement* element : profilePageElements)
        element->setVisible(page == 0);
    pagePanel->setRelativePosition(page == 0 ? core::recti(207, 19, 793, 564) : core::recti(207, 46, 793, 564));
    pagePanel->fitChildrenAuto();
    pagePanel->fitChildrenAuto();
    pointsText->setVisible(page != 0);
}
