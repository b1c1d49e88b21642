// TrueType fonts. The FreeType font comes with the GUI toolkit; until then no TrueType font can be made and
// the engine's built-in font serves.
#include "gui/ttf_font.h"

irr::gui::IGUIFont* createTTFont(irr::gui::IGUIEnvironment*, const std::string&, int)
{
    return nullptr;
}
