// A grid of images with one selected cell (ship-set icons, portraits, flags), scrolling sideways when the images
// do not fit.
#pragma once
#include <irrlicht/IGUIElement.h>

#include <vector>

namespace irr::video {
class ITexture;
}
namespace irr::gui {
class IGUIPageScrollBar;
}

// Cells run down a column first, then on in the next column to the right. The owner sets the cell size, spacing,
// tint and `allowDeselect`, fills `images`, calls updateScrollBar and reads `selected` when it needs the choice.
class GridImageSelector : public irr::gui::IGUIElement {
public:
    GridImageSelector(irr::s32 id, irr::gui::IGUIElement* parent, const irr::core::recti& rectangle);

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;

    // Shows the horizontal bar, with the overflow as its range and the width as its page, when the cells do not all
    // fit; hides it otherwise.
    void updateScrollBar();
    // The cell at a point relative to the selector's corner (scrolled), or -1 outside the cells and in the gaps.
    int cellAt(int x, int y) const;

    std::vector<irr::video::ITexture*> images; // not held: the image lists and the lobby keep them
    int cellWidth = 0, cellHeight = 0;
    int spacingX = 0, spacingY = 0; // before each column and before each row
    unsigned tint = 0xFFFFFFFF;
    irr::gui::IGUIPageScrollBar* scrollBar = nullptr; // a child
    int selected = -1, hovered = -1;
    bool allowDeselect = false;

private:
    int cellAtEvent(int absoluteX, int absoluteY) const;
    void drawCell(int index, const irr::core::recti& cell);
};
