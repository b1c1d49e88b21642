// One racial trait in the race window: a title bar with its name, cost and a check box, and below it the trait's
// flavor text, effect and conflicts.
#pragma once
#include <irrlicht/IGUIElement.h>

namespace irr::gui {
class IGUIButton;
class IGUICheckBox;
class IGUIExtendedText;
class IGUIStaticText;
}
class ITrait;
class RaceWindow;

// The setup points a trait costs (negative: it gives points back); 0 for a trait kind without a cost.
int traitCost(const ITrait& trait);

class TraitPanel : public irr::gui::IGUIElement {
public:
    TraitPanel(const irr::core::recti& rectangle, irr::gui::IGUIElement* parent, irr::s32 id, ITrait* trait,
               RaceWindow* raceWindow);
    ~TraitPanel() override;

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;

    bool isSelected() const;
    void setSelected(bool on);
    // The title text and the title bar's sprites for the current state.
    void updateTitle();
    // Over 60 pixels high the panel shows its texts; otherwise only the title bar, with the description as tooltip.
    void setPanelRect(const irr::core::recti& rectangle);

    ITrait* trait;
    const ITrait* conflictPartner = nullptr;
    RaceWindow* raceWindow;
    irr::gui::IGUIButton* titleButton = nullptr; // children, one reference each held here too
    irr::gui::IGUICheckBox* selectBox = nullptr;
    irr::gui::IGUIExtendedText* titleText = nullptr;
    irr::gui::IGUIStaticText* flavorText = nullptr;
    irr::gui::IGUIStaticText* effectText = nullptr;
    irr::gui::IGUIStaticText* costText = nullptr;
    irr::gui::IGUIStaticText* conflictsText = nullptr;
    bool inConflict = false;
    bool available = true;
    bool expanded = true;

private:
    void buildTexts(irr::s32 w);
    void setTitleSprites(irr::s32 up, irr::s32 over);
    void toggle();
};
