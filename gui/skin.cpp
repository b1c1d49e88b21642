// The colour file "Game Data/gui.txt": the skin's colours by name and the images of the window backgrounds.
#include "gui/skin.h"

#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUISkin.h>
#include <irrlicht/IGUISpriteBank.h>
#include <irrlicht/IVideoDriver.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/key_value_lines.h"
#include "foundation/skipped_lines.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "gui/internal/CGuiSkin.h"
#include "gui/skin_elements.h"
#include "gui/skin_painter.h"

namespace {

struct ColourKey {
    const wchar_t* name;
    irr::gui::EGUI_DEFAULT_COLOR colour;
};

// The application workspace (colour 7) has no key.
const ColourKey colourKeys[] = {
    {L"3D-Shadow-Dark", irr::gui::EGDC_3D_DARK_SHADOW},
    {L"3D-Shadow-Light", irr::gui::EGDC_3D_SHADOW},
    {L"3D-Face", irr::gui::EGDC_3D_FACE},
    {L"3D-Highlight", irr::gui::EGDC_3D_HIGH_LIGHT},
    {L"3D-Light", irr::gui::EGDC_3D_LIGHT},
    {L"Active-Border", irr::gui::EGDC_ACTIVE_BORDER},
    {L"Active-Caption", irr::gui::EGDC_ACTIVE_CAPTION},
    {L"Button-Text", irr::gui::EGDC_BUTTON_TEXT},
    {L"Button-Grayed-Text", irr::gui::EGDC_GRAY_TEXT},
    {L"Highlight", irr::gui::EGDC_HIGH_LIGHT},
    {L"Highlight-Text", irr::gui::EGDC_HIGH_LIGHT_TEXT},
    {L"Inactive-Border", irr::gui::EGDC_INACTIVE_BORDER},
    {L"Inactive-Caption", irr::gui::EGDC_INACTIVE_CAPTION},
    {L"Tooltip-Text", irr::gui::EGDC_TOOLTIP},
    {L"Tooltip-Background", irr::gui::EGDC_TOOLTIP_BACKGROUND},
    {L"Scrollbar", irr::gui::EGDC_SCROLLBAR},
    {L"Window-Background", irr::gui::EGDC_WINDOW},
    {L"Window-Buttons", irr::gui::EGDC_WINDOW_SYMBOL},
    {L"Icon", irr::gui::EGDC_ICON},
    {L"Icon-Highlight", irr::gui::EGDC_ICON_HIGH_LIGHT},
};

// In icon-slot order from WinBG_TopLeftCorner.
const wchar_t* const pieceKeys[] = {L"WinBG_TopLeftCorner", L"WinBG_TopRightCorner", L"WinBG_BottomLeftCorner",
    L"WinBG_BottomRightCorner", L"WinBG_TopEdge", L"WinBG_LeftEdge", L"WinBG_RightEdge", L"WinBG_BottomEdge",
    L"WinBG_Center"};

std::wstring trimmed(std::wstring_view text)
{
    const size_t first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring_view::npos)
        return {};
    const size_t last = text.find_last_not_of(L" \t\r\n");
    return std::wstring(text.substr(first, last - first + 1));
}

unsigned byteOf(std::wstring_view part)
{
    return parseUnsigned(trimmed(part)) & 0xFFu;
}

bool applyColour(irr::gui::IGUISkin& skin, const std::wstring& key, const std::wstring& value)
{
    for (const ColourKey& k : colourKeys) {
        if (key != k.name)
            continue;
        irr::video::SColor colour = skin.getColor(k.colour);
        if (parseSkinColor(value, colour))
            skin.setColor(k.colour, colour);
        else
            std::printf("Bad Color for %ls: '%ls' not formatted correctly\n", key.c_str(), value.c_str());
        return true;
    }
    return false;
}

// The image goes to the end of the skin's sprite bank and the piece's slot names it.
bool applyPiece(irr::gui::IGUIEnvironment& environment, const std::wstring& key, const std::wstring& value)
{
    for (unsigned i = 0; i < 9; ++i) {
        if (key != pieceKeys[i])
            continue;
        irr::gui::IGUISkin* skin = environment.getSkin();
        irr::gui::IGUISpriteBank* bank = skin->getSpriteBank();
        irr::video::ITexture* texture = environment.getVideoDriver()->getTexture(toNarrow(value).c_str());
        if (bank && texture) {
            bank->addTexture(texture);
            skin->setIcon(irr::gui::EGUI_DEFAULT_ICON(WinBG_TopLeftCorner + i), bank->getTextureCount() - 1);
        }
        return true;
    }
    return false;
}

// False for a line that is no "key: value" line at all, which the file's loader counts; an unknown key or a bad
// colour says why itself.
bool applyLine(irr::gui::IGUIEnvironment& environment, const std::wstring& line)
{
    // The key never starts with the colon: the split looks from the second character on.
    const size_t colon = line.size() > 1 ? line.find(L':', 1) : std::wstring::npos;
    if (colon == std::wstring::npos)
        return false;
    const std::wstring key = trimmed(std::wstring_view(line).substr(0, colon));
    const std::wstring value = trimmed(std::wstring_view(line).substr(colon + 1));
    if (key.empty() || value.empty())
        return false;
    if (applyColour(*environment.getSkin(), key, value) || applyPiece(environment, key, value))
        return true;
    std::printf("GUI Skin Error: '%ls' Unrecognized", key.c_str());
    return true;
}

}

bool parseSkinColor(std::wstring_view text, irr::video::SColor& colour)
{
    const size_t first = text.size() > 1 ? text.find(L',', 1) : std::wstring_view::npos;
    if (first == std::wstring_view::npos)
        return false;
    const size_t second = text.find(L',', first + 1);
    if (second == std::wstring_view::npos)
        return false;
    const size_t third = text.find(L',', second + 1);
    const unsigned a = byteOf(text.substr(0, first));
    const unsigned b = byteOf(text.substr(first + 1, second - first - 1));
    if (third == std::wstring_view::npos) {
        const unsigned c = byteOf(text.substr(second + 1));
        colour.color = (colour.color & 0xFF000000u) | a << 16 | b << 8 | c;
        return true;
    }
    const unsigned c = byteOf(text.substr(second + 1, third - second - 1));
    const unsigned d = byteOf(text.substr(third + 1)); // later commas are skipped by the reader
    colour.color = a << 24 | b << 16 | c << 8 | d;
    return true;
}

void loadGuiSkinFile(irr::gui::IGUIEnvironment* environment, const char* path)
{
    if (!environment || !environment->getSkin())
        return;
    KeyValueFile lines;
    if (!lines.read(path)) {
        reportUnreadableFile(path, "GS002", "the interface keeps its colours");
        return;
    }
    SkippedLines skipped(path, "GS001"); // random bytes or another kind of file: one line, not silence
    // The file's own split (the key never starts with the colon), over the shared walk's lines.
    lines.forEachLine([&](const KeyValueLine& line) {
        if (!applyLine(*environment, *line.text))
            skipped.skip(line.line);
    });
    skipped.report("'key: value' lines");
}

void loadGuiSkin(irr::gui::IGUIEnvironment* environment)
{
    // Not mapped through the active mod: the interface's colours are the game's own.
    loadGuiSkinFile(environment, "Game Data/gui.txt");
}

irr::gui::IGUISkin* createGuiSkin(irr::gui::IGUIEnvironment* environment, std::unique_ptr<ISkinPainter> painter)
{
    return new irr::gui::CGuiSkin(environment, std::move(painter));
}

void installGuiSkin(irr::gui::IGUIEnvironment* environment)
{
    if (!environment)
        return;
    std::unique_ptr<ISkinPainter> painter(createDriverSkinPainter(environment->getVideoDriver()));
    irr::gui::IGUISkin* skin = createGuiSkin(environment, std::move(painter));
    environment->setSkin(skin);
    skin->drop(); // the environment holds it
    // The skin atlas's elements draw on the same driver.
    Skin::setSkinPainter(std::unique_ptr<ISkinPainter>(createDriverSkinPainter(environment->getVideoDriver())));
}
