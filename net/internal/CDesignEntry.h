// One design of the community window's list: name, author, rating with its stars, and tags; a click on the name
// downloads the design.
#pragma once
#include <irrlicht/IGUIElement.h>
#include <irrlicht/IGUIStaticText.h>

#include "controls/online_explorer.h"

class COnlineExplorer;

class CDesignEntry : public irr::gui::IGUIElement {
public:
    // A row of `parent` (which owns it) over `rectangle`; the explorer outlives its rows (its window holds them).
    CDesignEntry(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent,
                 const irr::core::recti& rectangle, const OnlineDesign& design, COnlineExplorer& explorer);

    void draw() override;
    bool OnEvent(const irr::SEvent& event) override;

    unsigned getDesignId() const { return designId; }
    bool isRated() const { return rated; }
    float getRating() const { return rating; }
    irr::gui::IGUIStaticText* getNameText() const { return nameText; }
    irr::gui::IGUIStaticText* getAuthorText() const { return authorText; }
    irr::gui::IGUIStaticText* getRatingText() const { return ratingText; }
    // The colour of star i (0 to 4) as it is drawn.
    irr::video::SColor starColor(int star) const;

private:
    void setHover(irr::gui::IGUIElement* text, bool hovered);

    unsigned designId;
    float rating;
    bool rated;
    bool pressed = false;
    COnlineExplorer& owner;
    irr::gui::IGUIStaticText* nameText;
    irr::gui::IGUIStaticText* authorText;
    irr::gui::IGUIStaticText* ratingText;
};
