// The lobby's colour picker, a grid of the empire colours, and the swatch that shows one chosen colour.
#pragma once
#include <irrlicht/IGUIElement.h>

#include <cstdint>
#include <vector>

class EmpireEntry;

// A rectangle filled with one colour (the race window's empire colour, which opens the picker).
class CGUIColorDisplay : public irr::gui::IGUIElement {
public:
    CGUIColorDisplay(const irr::core::recti& rectangle, irr::gui::IGUIElement* parent, irr::s32 id);
    void draw() override;

    uint32_t color = 0xFFFFFFFF; // white until the owner sets one
};

// The cells are 30 x 26 pixels, 34 and 30 apart, 4 pixels in from the picker's corner, row by row. The picker
// serves one lobby row or one colour display at a time; a pick writes the colour there and hides the picker.
class ColorPicker : public irr::gui::IGUIElement {
public:
    ColorPicker(const irr::core::recti& rectangle, irr::gui::IGUIElement* parent, irr::s32 id);

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;

    // Makes the picker a square of cells just big enough for every colour, keeping its top-left corner.
    void fitToColors();
    // Serves that owner from now on and moves just below it (26 pixels down from its top), to the front.
    void attachToEntry(EmpireEntry* entry);
    void attachToDisplay(CGUIColorDisplay* display);
    // The index of the cell under the absolute point, -1 in a gap or outside every cell.
    int cellAt(irr::core::position2di point) const;

    std::vector<uint32_t> colors;             // in cell order
    EmpireEntry* ownerEntry = nullptr;        // at most one of the two owners is set
    CGUIColorDisplay* ownerDisplay = nullptr;

private:
    void placeBelow(const irr::gui::IGUIElement* owner);
    void pick(uint32_t color);
};
