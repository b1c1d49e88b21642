// Reading "fonts/fonts.xml" into the skin's default font and the fonts by id.
#include "app/fonts.h"

#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIFont.h>
#include <irrlicht/IGUISkin.h>
#include <irrlicht/IXMLReader.h>

#include <string>

#include "app/IShellGui.h"
#include "app/app_state.h"
#include "app/process_state.h"
#include "foundation/log.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "foundation/xml_files.h"

namespace {

std::wstring attribute(irr::io::IXMLReader& reader, const wchar_t* name)
{
    const wchar_t* value = reader.getAttributeValue(name);
    return value ? value : L"";
}

// A font the caller holds one reference to, or null.
irr::gui::IGUIFont* loadFont(irr::gui::IGUIEnvironment* environment, const std::wstring& file, int size)
{
    if (file.size() >= 4 && file.compare(file.size() - 4, 4, L".xml") == 0) {
        irr::gui::IGUIFont* font = environment->getFont(irr::io::path(file.c_str()));
        if (font)
            font->grab(); // the environment's cache keeps its own
        return font;
    }
    return shellGui->createTTFont(environment, toNarrow(file), size);
}

void keepFont(const std::wstring& id, irr::gui::IGUIFont* font)
{
    if (id.empty()) {
        font->drop(); // the skin grabbed the first font itself; others without an id serve nobody
        return;
    }
    irr::gui::IGUIFont*& slot = appState.fontsById[id];
    if (slot)
        slot->drop(); // a later element with the same id replaces the earlier
    slot = font;
}

void loadFontElement(irr::gui::IGUIEnvironment* environment, irr::io::IXMLReader& reader, bool& first)
{
    const wchar_t* forLocale = reader.getAttributeValue(L"for");
    if (forLocale && toNarrow(forLocale) != processOptions.currentLocale)
        return;
    const std::wstring file = attribute(reader, L"file");
    if (file.empty())
        return; // the list's own root element (or any element without a file) names no font
    irr::gui::IGUIFont* font = loadFont(environment, file, parseInt(attribute(reader, L"size")));
    if (!font) {
        logError("Unable to load font: '%ls'\n", file.c_str());
        return;
    }
    if (first && environment->getSkin())
        environment->getSkin()->setFont(font);
    first = false;
    font->setInvisibleCharacters(L" \n\t\r");
    keepFont(attribute(reader, L"id"), font);
}

}

void loadFonts(irr::gui::IGUIEnvironment* environment, const std::string& list)
{
    // Not the engine's reader on the raw bytes: it reads past the end of a damaged list (an unclosed comment).
    irr::io::IXMLReader* reader = createXmlReaderFromFile(list);
    if (!reader)
        return;
    bool first = true;
    while (reader->read())
        if (reader->getNodeType() == irr::io::EXN_ELEMENT)
            loadFontElement(environment, *reader, first);
    reader->drop();
}

void releaseFonts()
{
    for (auto& [id, font] : appState.fontsById)
        font->drop();
    appState.fontsById.clear();
}
