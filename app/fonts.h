// The GUI fonts listed in "fonts/fonts.xml" (public for the fuzz target that reads hostile lists).
#pragma once
#include <string>

namespace irr::gui {
class IGUIEnvironment;
}

// Loads every element of "fonts/fonts.xml" that names a "file" and whose "for" attribute is absent or names the
// current locale: ".xml" files through the engine's bitmap-font loader, others as TrueType fonts of the "size"
// attribute. The first font becomes the skin's default; fonts with an id go into fontsById. No list: the
// engine's built-in font stays. Main thread, once the device exists.
void loadFonts(irr::gui::IGUIEnvironment* environment, const std::string& list = "fonts/fonts.xml");

// Drops the references fontsById holds (shutdown, before the device goes).
void releaseFonts();
