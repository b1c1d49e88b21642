// The program's GUI skin and the colour file "Game Data/gui.txt" that sets its colours and window backgrounds.
#pragma once
#include <memory>
#include <string_view>

#include <irrlicht/SColor.h>

class ISkinPainter;

namespace irr::gui {
class IGUIEnvironment;
class IGUISkin;
}

// Icon slots past the engine's own that hold the sprite-bank texture indices of the nine window-background pieces.
enum WindowBackgroundSlot : unsigned {
    WinBG_TopLeftCorner = 23,
    WinBG_TopRightCorner,
    WinBG_BottomLeftCorner,
    WinBG_BottomRightCorner,
    WinBG_TopEdge,
    WinBG_LeftEdge,
    WinBG_RightEdge,
    WinBG_BottomEdge,
    WinBG_Center,
    guiSkinIconSlots
};
// An icon slot that names no sprite yet.
inline constexpr unsigned noSkinIcon = 0xFFFFFFFFu;

// The program's own skin for the environment, drawing through `painter` (the skin takes it over); the engine's
// built-in font and its sprite bank serve until fonts and images are set. The caller owns the reference.
irr::gui::IGUISkin* createGuiSkin(irr::gui::IGUIEnvironment* environment, std::unique_ptr<ISkinPainter> painter);
// The environment's skin becomes the program's own, painted with the environment's driver. Main thread.
void installGuiSkin(irr::gui::IGUIEnvironment* environment);

// Reads "Game Data/gui.txt" into the environment's skin (colours, window backgrounds). A missing file changes
// nothing; complaints go to standard output. Main thread (it loads textures).
void loadGuiSkin(irr::gui::IGUIEnvironment* environment);
void loadGuiSkinFile(irr::gui::IGUIEnvironment* environment, const char* path);
// Parses "r,g,b" (alpha kept from `colour`) or "a,r,g,b" into `colour`; false (unchanged) when the text lacks two
// commas with something before each.
bool parseSkinColor(std::wstring_view text, irr::video::SColor& colour);
