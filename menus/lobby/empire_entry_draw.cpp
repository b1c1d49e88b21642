// How a lobby row draws itself: background, colour swatch, labels and, for rows that are not edited here, plain
// texts in place of the hidden widgets.
#include "menus/lobby/internal/empire_entry.h"

#include <irrlicht/IGUIComboBox.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIFont.h>
#include <irrlicht/IGUISkin.h>
#include <irrlicht/ITexture.h>
#include <irrlicht/IVideoDriver.h>

#include <cmath>

#include "foundation/localisation.h"
#include "menus/internal/empire_settings_record.h"
#include "menus/lobby/internal/lobby_window.h"
#include "render/render_state.h"

using namespace irr;

namespace {

// Paints a lobby row from its settings record, which is read afresh on each draw, so a changed
// colour or name shows without further calls. draw puts down the background, the swatch and the
// texts in that order, and then lets the base class draw the visible widgets on top. drawTexts
// fills the columns whose widgets are hidden, depending on whether the row is editable and who
// holds it.
std::wstring selectedText(const gui::IGUIComboBox* box)
{
    const s32 at = box->getSelected();
    // A combo box without a selection reports -1, so the sign is tested before the cast to
    // unsigned; the result is then empty.
    return at >= 0 && u32(at) < box->getItemCount() ? box->getItem(u32(at)) : L"";
}

}

void EmpireEntry::drawTexts(const core::recti& a) const
{
    gui::IGUIFont* font = Environment->getSkin() ? Environment->getSkin()->getFont() : nullptr;
    if (!font)
        return;
    const s32 x = a.UpperLeftCorner.X, y = a.UpperLeftCorner.Y, h = a.getHeight();
    // Takes left and right as offsets from the row's edge, and leaves 10 pixels free above and
    // below.
    const auto text = [&](const std::wstring& what, s32 left, s32 right) {
        font->draw(what.c_str(), core::recti(x + left, y + 10, x + right, y + h - 10), video::SColor(0xFFFFFFFF),
                   false, false, &AbsoluteClippingRect);
    };
    const EmpireSettings& s = *settings;
    const std::wstring label = s.player ? s.player->name
                                        : translate(s.isAI ? L"#LW_AIPlayer" : L"#LW_HumanPlayer");
    text(label, 360, 460);
    // The offsets lie 4 pixels inside the hidden widgets, for example 34 for the name box at 30,
    // so text stays in place when editing is switched off.
    if (!editable) {
        text(s.name, 34, 220);
        text(std::to_wstring(s.team), 234, 330);
        if (s.isAI) {
            text(selectedText(difficultyBox), 474, 580);
            text(selectedText(personalityBox), 594, 700);
            if (s.cheats)
                text(settingCheats, 704, 800);
        }
    }
    // Rounds to the nearest whole number: 41.6 + 0.5 is floored to 42. A ping of zero or less is
    // not shown.
    if (s.player && s.ping > 0)
        text(std::to_wstring(long(std::floor(s.ping + 0.5f))) + translate(L"#LW_Ping"), 704, 800);
    // A human slot that is neither connected nor local shows no race.
    if (s.player || s.isLocalPlayer)
        text(s.raceName, 474, 800);
}

void EmpireEntry::draw()
{
    if (!isVisible())
        return;
    video::IVideoDriver* driver = renderState.device.driver;
    const core::recti& a = AbsoluteRect;
    // Drawn at its original size, not stretched, and clipped to the row; without an image the row
    // has no background.
    if (video::ITexture* background = lobby->rowBackground) {
        const core::dimension2du size = background->getOriginalSize();
        driver->draw2DImage(background, a.UpperLeftCorner, core::recti(0, 0, s32(size.Width), s32(size.Height)),
                            &AbsoluteClippingRect, video::SColor(0xFFFFFFFF), false);
    }
    // onFocusGained tests clicks against this same rectangle, so change both together.
    driver->draw2DRectangle(video::SColor(settings->color),
                            core::recti(a.UpperLeftCorner.X + 4, a.UpperLeftCorner.Y + 4, a.UpperLeftCorner.X + 26,
                                        a.LowerRightCorner.Y - 4),
                            &AbsoluteClippingRect);
    drawTexts(a);
    IGUIElement::draw();
}
