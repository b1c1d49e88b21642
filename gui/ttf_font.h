// TrueType fonts for the GUI.
#pragma once
#include <string>

namespace irr::gui {
class IGUIEnvironment;
class IGUIFont;
}

// A font of `file` at `size` pixels, as a reference the caller drops; null when it cannot be made.
irr::gui::IGUIFont* createTTFont(irr::gui::IGUIEnvironment* environment, const std::string& file, int size);
