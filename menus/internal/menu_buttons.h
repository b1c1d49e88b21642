// The main menu's buttons: the image buttons stacked at the left edge and the text buttons at the right.
#pragma once
#include <irrlicht/dimension2d.h>
#include <irrlicht/rect.h>

#include <vector>

namespace irr::gui {
class IGUIElement;
}

// One image button. Its textures are registered as baseName, baseName + "Over" and baseName + "Hit".
struct ImageButton {
    const wchar_t* baseName;
    const char* stem; // "Images/<locale>/Menu/<stem>.png", "_ovr" and "_hit"
    int id;
    bool shown;       // false while the window it opens is not in the program
    void (*click)();
};

// From the lowest button up; the last one is Continue.
extern const ImageButton imageButtons[8];
inline constexpr int continueButtonId = -5489;

// The buttons' rectangles from the bottom of a screen `screenHeight` high upwards, each as large as its base
// texture, 14 pixels apart, flush with the left edge; the lowest one's bottom is 44 pixels above the screen's.
std::vector<irr::core::recti> layoutImageButtons(int screenHeight, const std::vector<irr::core::dimension2du>& sizes);

// Registers the three textures of each button (Continue only with a save), the localised image first, the english
// one when it is missing. With mip-maps off.
void loadImageButtonTextures(bool withContinue);
// Adds the image buttons (Continue only with a save) and binds their callbacks; returns what it added.
std::vector<irr::gui::IGUIElement*> addImageButtons(bool withContinue);
// Adds the text buttons at the right edge (version check, IRC, the two editors) and binds their callbacks.
std::vector<irr::gui::IGUIElement*> addTextButtons();
