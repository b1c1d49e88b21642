// The race window's decoration: its frame and separators, and on the profile page the empire's background,
// portrait and flag in its colour under the portrait frame.
#include "menus/lobby/internal/race_window.h"

#include <irrlicht/ITexture.h>
#include <irrlicht/IVideoDriver.h>

#include "gui/skin_elements.h"
#include "menus/lobby/internal/color_picker.h"
#include "menus/lobby/internal/grid_image_selector.h"
#include "menus/lobby/internal/lobby_window.h"
#include "render/render_state.h"
#include "render/view/empire_images.h"

using namespace irr;

namespace {

const video::SColor white(0xFFFFFFFF);
const video::SColor opaqueBacking(0xFF0C1018); // the dark background's own shade, without its translucency

void drawSkin(const wchar_t* name, const core::recti& at, const core::recti& clip)
{
    if (const Skin::Skinnable* skin = findSkinnable(name))
        skin->draw(at, white, &clip, 0);
}

// The selected entry of the list, or null for none (-1) and anything past the list's end.
const empireImage* selectedImage(const EmpireImageList& list, int selected)
{
    return selected >= 0 && size_t(selected) < list.entries.size() ? list.entries[size_t(selected)].get() : nullptr;
}

}

void RaceWindow::drawProfilePage(const core::recti& a, const core::recti& clip)
{
    const s32 x1 = a.UpperLeftCorner.X, y1 = a.UpperLeftCorner.Y;
    const video::SColor colour(colorDisplay->color);
    if (const empireImage* background = findEmpireBackground(colorDisplay->color))
        drawEmpireImage(background, {x1 + 214, y1 + 12, x1 + 468, y1 + 266}, clip, white);
    drawEmpireImage(selectedImage(empireFlags(), flagSelector->selected), {x1 + 328, y1 + 30, x1 + 464, y1 + 166},
                    clip, colour);
    drawEmpireImage(selectedImage(empirePortraits(), portraitSelector->selected),
                    {x1 + 214, y1 + 26, x1 + 440, y1 + 252}, clip, white);
    if (video::ITexture* portraitFrame = lobby->portraitFrame) {
        const core::dimension2du size = portraitFrame->getOriginalSize();
        const video::SColor corners[4] = {colour, colour, colour, colour};
        renderState.device.driver->draw2DImage(portraitFrame, {x1 + 214, y1 + 26, x1 + 468, y1 + 252},
                                          {0, 0, s32(size.Width), s32(size.Height)}, nullptr, corners, true);
    }
}

void RaceWindow::draw(const core::recti& a, const core::recti& clip)
{
    if (!findSkinnable(L"WindowFrame"))
        return;
    const s32 x1 = a.UpperLeftCorner.X, y1 = a.UpperLeftCorner.Y;
    const s32 x2 = a.LowerRightCorner.X, y2 = a.LowerRightCorner.Y;
    // The skin's backgrounds are translucent (the lobby lets the menu's scene show through) and leave the space
    // between the button frames bare: the window hides the lobby rows beneath it whole.
    renderState.device.driver->draw2DRectangle(opaqueBacking, a, &clip);
    drawSkin(L"WindowFrame", a, clip);
    flagSelector->tint = colorDisplay->color;
    drawSkin(L"VSep", {x1 + 200, y1 + 19, x1 + 207, y2 - 6}, clip);
    // The frames around the button groups, as distances from the bottom edge.
    static constexpr s32 frames[][2] = {{227, 207}, {188, 167}, {128, 97}, {58, 27}};
    for (const auto& f : frames)
        drawSkin(L"HFrame", {x1 + 6, y2 - f[0], x1 + 202, y2 - f[1]}, clip);
    drawSkin(L"DarkBackground", {x1 + 7, y1 + 19, x1 + 201, y2 - 226}, clip);
    drawSkin(L"DarkBackground", {x1 + 207, y1 + 19, x2 - 7, y2 - 7}, clip);
    if (page != 0) {
        drawSkin(L"HSep", {x1 + 206, y1 + 39, x2 - 6, y1 + 46}, clip);
        return;
    }
    drawProfilePage(a, clip);
}
