// TrueType fonts: every font the program makes is a FreeType font.
#include "gui/ttf_font.h"

#include "foundation/text_convert.h"
#include "gui/internal/CGUITTFont.h"

irr::gui::IGUIFont* createTTFont(irr::gui::IGUIEnvironment* environment, const std::string& file, int size)
{
    if (size <= 0)
        return nullptr;
    auto* font = new irr::gui::CGUITTFont(environment);
    if (!font->load(toWide(file), irr::u32(size))) {
        font->drop();
        return nullptr;
    }
    return font;
}
