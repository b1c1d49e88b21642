// The program's own GUI skin: bevels in the skin's colours, window backgrounds in nine pieces.
#include "gui/internal/CGuiSkin.h"

#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIElement.h>
#include <irrlicht/IGUIFont.h>
#include <irrlicht/IGUIFontBitmap.h>
#include <irrlicht/IGUISpriteBank.h>
#include <irrlicht/ITexture.h>

#include <algorithm>

namespace irr::gui {

namespace {

using core::recti;

// The engine's built-in font carries the standard icons after its glyphs, but not one per icon in the icon
// enumeration's order (two icons share a sprite, the resize grip sits further on): the sprite of each icon is
// what the engine's own skin names. The fallback when no skin is there to ask.
constexpr u32 builtInFontFirstIcon = 224;

const video::SColor defaultColours[EGDC_COUNT] = {
    {255, 8, 12, 20},     // dark 3D shadow
    {255, 40, 52, 70},    // 3D shadow
    {255, 54, 68, 90},    // 3D face
    {255, 120, 150, 190}, // 3D highlight
    {255, 86, 106, 134},  // 3D light
    {255, 70, 110, 160},  // active border
    {255, 30, 60, 110},   // active caption
    {255, 40, 44, 52},    // application workspace
    {255, 230, 236, 245}, // button text
    {255, 120, 126, 136}, // grayed text
    {255, 46, 96, 160},   // highlight
    {255, 255, 255, 255}, // highlight text
    {255, 60, 70, 86},    // inactive border
    {255, 44, 52, 66},    // inactive caption
    {255, 0, 0, 0},       // tooltip text
    {255, 255, 246, 200}, // tooltip background
    {255, 34, 42, 56},    // scroll bar
    {255, 26, 32, 44},    // window
    {255, 220, 226, 236}, // window symbol
    {255, 220, 226, 236}, // icon
    {255, 255, 255, 255}, // icon highlight
    {255, 120, 126, 136}, // grayed window symbol
    {255, 26, 32, 44},    // editable
    {255, 44, 48, 56},    // grayed editable
    {255, 46, 96, 160},   // focused editable
};

const s32 defaultSizes[EGDS_COUNT] = {14, 30, 15, 18, 500, 200, 80, 30, 2, 0, 2, 0, 15, 0, 500, 0, 99999, 1, 1, 0, 2};

const wchar_t* const defaultTexts[EGDT_COUNT] = {
    L"OK", L"Cancel", L"Yes", L"No", L"Close", L"Maximize", L"Minimize", L"Restore"};

// Keeps `rect` inside `within` on every side (a piece never grows past the window).
recti clampTo(recti rect, const recti& within)
{
    rect.clipAgainst(within);
    return rect;
}

}

CGuiSkin::CGuiSkin(IGUIEnvironment* environment, std::unique_ptr<ISkinPainter> drawer)
    : painter(std::move(drawer))
{
    std::copy(std::begin(defaultColours), std::end(defaultColours), colours.begin());
    std::copy(std::begin(defaultSizes), std::end(defaultSizes), sizes.begin());
    for (int i = 0; i < EGDT_COUNT; ++i)
        texts[i] = defaultTexts[i];
    icons.fill(noSkinIcon);
    // The skin that stands there now is the engine's (or ours, which took the engine's): its icons index the
    // built-in font's sprites.
    const IGUISkin* before = environment ? environment->getSkin() : nullptr;
    for (u32 i = 0; i < EGDI_COUNT; ++i)
        icons[i] = before ? before->getIcon(EGUI_DEFAULT_ICON(i)) : builtInFontFirstIcon + i;
    IGUIFont* builtIn = environment ? environment->getBuiltInFont() : nullptr;
    if (builtIn) {
        setFont(builtIn);
        if (builtIn->getType() == EGFT_BITMAP)
            setSpriteBank(static_cast<IGUIFontBitmap*>(builtIn)->getSpriteBank());
    }
}

CGuiSkin::~CGuiSkin()
{
    for (IGUIFont* font : fonts)
        if (font)
            font->drop();
    if (spriteBank)
        spriteBank->drop();
}

video::SColor CGuiSkin::getColor(EGUI_DEFAULT_COLOR color) const
{
    return unsigned(color) < EGDC_COUNT ? colours[color] : video::SColor();
}

void CGuiSkin::setColor(EGUI_DEFAULT_COLOR which, video::SColor newColor)
{
    if (unsigned(which) < EGDC_COUNT)
        colours[which] = newColor;
}

s32 CGuiSkin::getSize(EGUI_DEFAULT_SIZE size) const
{
    return unsigned(size) < EGDS_COUNT ? sizes[size] : 0;
}

void CGuiSkin::setSize(EGUI_DEFAULT_SIZE which, s32 size)
{
    if (unsigned(which) < EGDS_COUNT)
        sizes[which] = size;
}

const wchar_t* CGuiSkin::getDefaultText(EGUI_DEFAULT_TEXT text) const
{
    return unsigned(text) < EGDT_COUNT ? texts[text].c_str() : texts[0].c_str();
}

void CGuiSkin::setDefaultText(EGUI_DEFAULT_TEXT which, const wchar_t* newText)
{
    if (unsigned(which) < EGDT_COUNT)
        texts[which] = newText ? newText : L"";
}

IGUIFont* CGuiSkin::getFont(EGUI_DEFAULT_FONT which) const
{
    if (unsigned(which) < EGDF_COUNT && fonts[which])
        return fonts[which];
    return fonts[EGDF_DEFAULT];
}

void CGuiSkin::setFont(IGUIFont* font, EGUI_DEFAULT_FONT which)
{
    if (unsigned(which) >= EGDF_COUNT)
        return;
    if (font)
        font->grab(); // first: setting the font already held must not free it
    if (fonts[which])
        fonts[which]->drop();
    fonts[which] = font;
}

IGUISpriteBank* CGuiSkin::getSpriteBank() const
{
    return spriteBank;
}

void CGuiSkin::setSpriteBank(IGUISpriteBank* bank)
{
    if (bank)
        bank->grab();
    if (spriteBank)
        spriteBank->drop();
    spriteBank = bank;
}

u32 CGuiSkin::getIcon(EGUI_DEFAULT_ICON icon) const
{
    return unsigned(icon) < guiSkinIconSlots ? icons[icon] : noSkinIcon;
}

void CGuiSkin::setIcon(EGUI_DEFAULT_ICON icon, u32 index)
{
    if (unsigned(icon) < guiSkinIconSlots)
        icons[icon] = index;
}

void CGuiSkin::fill(EGUI_DEFAULT_COLOR colour, const recti& rect, const recti* clip)
{
    painter->fillRect(colours[colour], rect, clip);
}

void CGuiSkin::drawBevel(const recti& rect, const recti* clip, bool pressed)
{
    const EGUI_DEFAULT_COLOR light = pressed ? EGDC_3D_DARK_SHADOW : EGDC_3D_HIGH_LIGHT;
    const EGUI_DEFAULT_COLOR dark = pressed ? EGDC_3D_HIGH_LIGHT : EGDC_3D_DARK_SHADOW;
    // Swapped one-pixel edges alone do not show: a push button that stays pressed (a chosen hull, the target
    // technology) must read as chosen at a glance, so its face takes the highlight colour.
    fill(pressed ? EGDC_HIGH_LIGHT : EGDC_3D_FACE, rect, clip);
    const s32 x0 = rect.UpperLeftCorner.X, y0 = rect.UpperLeftCorner.Y;
    const s32 x1 = rect.LowerRightCorner.X, y1 = rect.LowerRightCorner.Y;
    fill(light, recti(x0, y0, x1, y0 + 1), clip);
    fill(light, recti(x0, y0, x0 + 1, y1), clip);
    fill(dark, recti(x0, y1 - 1, x1, y1), clip);
    fill(dark, recti(x1 - 1, y0, x1, y1), clip);
    if (!pressed)
        fill(EGDC_3D_SHADOW, recti(x0 + 1, y1 - 2, x1 - 1, y1 - 1), clip);
}

void CGuiSkin::draw3DButtonPaneStandard(IGUIElement*, const recti& rect, const recti* clip)
{
    drawBevel(rect, clip, false);
}

void CGuiSkin::draw3DButtonPanePressed(IGUIElement*, const recti& rect, const recti* clip)
{
    drawBevel(rect, clip, true);
}

void CGuiSkin::draw3DSunkenPane(
    IGUIElement*, video::SColor bgcolor, bool flat, bool fillBackGround, const recti& rect, const recti* clip)
{
    if (fillBackGround)
        painter->fillRect(bgcolor, rect, clip);
    const s32 x0 = rect.UpperLeftCorner.X, y0 = rect.UpperLeftCorner.Y;
    const s32 x1 = rect.LowerRightCorner.X, y1 = rect.LowerRightCorner.Y;
    const EGUI_DEFAULT_COLOR topLeft = EGDC_3D_SHADOW;
    const EGUI_DEFAULT_COLOR bottomRight = flat ? EGDC_3D_SHADOW : EGDC_3D_HIGH_LIGHT;
    fill(topLeft, recti(x0, y0, x1, y0 + 1), clip);
    fill(topLeft, recti(x0, y0, x0 + 1, y1), clip);
    fill(bottomRight, recti(x0, y1 - 1, x1, y1), clip);
    fill(bottomRight, recti(x1 - 1, y0, x1, y1), clip);
}

bool CGuiSkin::drawPieces(const recti& rect, const recti* clip)
{
    if (!spriteBank)
        return false;
    video::ITexture* piece[9];
    for (u32 i = 0; i < 9; ++i) {
        const u32 index = icons[WinBG_TopLeftCorner + i];
        piece[i] = index < spriteBank->getTextureCount() ? spriteBank->getTexture(index) : nullptr;
        if (!piece[i])
            return false;
    }
    enum { TL, TR, BL, BR, Top, Left, Right, Bottom, Centre };
    auto size = [&](int i) { return piece[i]->getOriginalSize(); };
    const s32 x0 = rect.UpperLeftCorner.X, y0 = rect.UpperLeftCorner.Y;
    const s32 x1 = rect.LowerRightCorner.X, y1 = rect.LowerRightCorner.Y;
    // The corners keep their images' sizes; the edges stretch between them and the centre fills the rest.
    const s32 left = s32(size(TL).Width), right = s32(size(TR).Width);
    const s32 top = s32(size(TL).Height), bottom = s32(size(BL).Height);
    const recti parts[9] = {
        {x0, y0, x0 + left, y0 + top},
        {x1 - right, y0, x1, y0 + top},
        {x0, y1 - bottom, x0 + left, y1},
        {x1 - right, y1 - bottom, x1, y1},
        {x0 + left, y0, x1 - right, y0 + top},
        {x0, y0 + top, x0 + left, y1 - bottom},
        {x1 - right, y0 + top, x1, y1 - bottom},
        {x0 + left, y1 - bottom, x1 - right, y1},
        {x0 + left, y0 + top, x1 - right, y1 - bottom},
    };
    for (int i = 0; i < 9; ++i) {
        const recti part = clampTo(parts[i], rect);
        if (part.isValid() && part.getArea() > 0)
            painter->drawImage(piece[i], part, clip);
    }
    return true;
}

recti CGuiSkin::draw3DWindowBackground(IGUIElement*, bool drawTitleBar, video::SColor titleBarColor,
    const recti& rect, const recti* clip, recti* checkClientArea)
{
    const s32 titleHeight = sizes[EGDS_WINDOW_BUTTON_WIDTH] + 4;
    recti title(rect.UpperLeftCorner.X + 2, rect.UpperLeftCorner.Y + 2, rect.LowerRightCorner.X - 2,
        rect.UpperLeftCorner.Y + 2 + titleHeight);
    recti titleText = title;
    titleText.UpperLeftCorner.X += sizes[EGDS_TITLEBARTEXT_DISTANCE_X];
    titleText.UpperLeftCorner.Y += sizes[EGDS_TITLEBARTEXT_DISTANCE_Y];
    if (checkClientArea) {
        const s32 clientTop = drawTitleBar ? title.LowerRightCorner.Y : rect.UpperLeftCorner.Y + 2;
        *checkClientArea =
            recti(rect.UpperLeftCorner.X + 2, clientTop, rect.LowerRightCorner.X - 2, rect.LowerRightCorner.Y - 2);
        return titleText;
    }
    if (!drawPieces(rect, clip))
        drawBevel(rect, clip, false);
    if (drawTitleBar)
        painter->fillRect(titleBarColor, title, clip);
    return titleText;
}

void CGuiSkin::draw3DMenuPane(IGUIElement*, const recti& rect, const recti* clip)
{
    drawBevel(rect, clip, false);
}

void CGuiSkin::draw3DToolBar(IGUIElement*, const recti& rect, const recti* clip)
{
    fill(EGDC_3D_FACE, rect, clip);
    fill(EGDC_3D_SHADOW,
        recti(rect.UpperLeftCorner.X, rect.LowerRightCorner.Y - 1, rect.LowerRightCorner.X, rect.LowerRightCorner.Y),
        clip);
}

void CGuiSkin::draw3DTabButton(IGUIElement*, bool active, const recti& rect, const recti* clip, EGUI_ALIGNMENT)
{
    fill(active ? EGDC_3D_FACE : EGDC_3D_SHADOW, rect, clip);
    fill(EGDC_3D_HIGH_LIGHT,
        recti(rect.UpperLeftCorner.X, rect.UpperLeftCorner.Y, rect.LowerRightCorner.X, rect.UpperLeftCorner.Y + 1),
        clip);
}

void CGuiSkin::draw3DTabBody(
    IGUIElement*, bool border, bool background, const recti& rect, const recti* clip, s32, EGUI_ALIGNMENT)
{
    if (background)
        fill(EGDC_3D_FACE, rect, clip);
    if (border)
        draw3DSunkenPane(nullptr, colours[EGDC_3D_FACE], true, false, rect, clip);
}

void CGuiSkin::drawIcon(IGUIElement* element, EGUI_DEFAULT_ICON icon, const core::position2di position,
    u32 starttime, u32 currenttime, bool loop, const recti* clip)
{
    const u32 index = getIcon(icon);
    if (!spriteBank || index == noSkinIcon)
        return;
    const bool enabled = !element || element->isEnabled();
    painter->drawSprite(spriteBank, index, position, clip,
        colours[enabled ? EGDC_WINDOW_SYMBOL : EGDC_GRAY_WINDOW_SYMBOL], starttime, currenttime, loop);
}

void CGuiSkin::draw2DRectangle(IGUIElement*, const video::SColor& color, const recti& pos, const recti* clip)
{
    painter->fillRect(color, pos, clip);
}

}
