// The community window's design rows.
#include "net/internal/CDesignEntry.h"

#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIFont.h>
#include <irrlicht/IGUISkin.h>
#include <irrlicht/IGUIStaticText.h>
#include <irrlicht/IVideoDriver.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/localisation.h"
#include "net/internal/COnlineExplorer.h"

using namespace irr;

namespace {

// Colours are alpha, red, green, blue: the alpha 0xB4 (180 of 255) lets the background show
// through the row.
constexpr u32 rowFill = 0xB4404040;
constexpr u32 dimStar = 0x78C8C8C8;
constexpr u32 linkColour = 0xFF0099FF; // the hover colour of rich-text links

std::wstring ratingLabel(const OnlineDesign& design)
{
    if (!design.rated)
        return translate(L"#CM_Unrated");
    wchar_t number[32];
    // One decimal: a rating of 3.46 is shown as 3.5.
    std::swprintf(number, 32, L"%.1f", double(design.rating));
    return translate(L"#CM_Rating") + number;
}

std::wstring tagsLabel(const OnlineDesign& design)
{
    std::wstring text = L"Tags: ";
    // The separator goes before every tag but the first, giving "Tags: a, b"; a design without
    // tags keeps the bare "Tags: ".
    for (std::size_t i = 0; i < design.tags.size(); ++i)
        text += (i ? L", " : L"") + design.tags[i];
    return text;
}

} // namespace

// The id and rating are copied, so the design may go away after construction, but the explorer is
// held by reference and must outlive the row. The texts are children of the row and are removed
// with it.
CDesignEntry::CDesignEntry(gui::IGUIEnvironment* environment, gui::IGUIElement* parent, const core::recti& rectangle,
                           const OnlineDesign& design, COnlineExplorer& explorer)
    : IGUIElement(gui::EGUIET_ELEMENT, environment, parent, onlineExplorerWindowId, rectangle), designId(design.id),
      rating(design.rating), rated(design.rated), owner(explorer)
{
    nameText = environment->addStaticText(design.name.c_str(), {1, 0, 201, 15}, false, false, this, -1);
    authorText = environment->addStaticText((L"By " + design.author).c_str(), {6, 17, 206, 32}, false, false, this, -1);
    ratingText = environment->addStaticText(ratingLabel(design).c_str(), {400, 0, 464, 12}, false, false, this, -1);
    const s32 width = rectangle.getWidth();
    // The right edge stays at least one pixel past the left one at 210: a row 150 wide gives 211,
    // not 148.
    environment->addStaticText(tagsLabel(design).c_str(), {210, 17, std::max(211, width - 2), 32}, false, false, this,
                               -1);
}

video::SColor CDesignEntry::starColor(int star) const
{
    // Stars count from 0 and the rating is rounded to the nearest whole: 3.4 lights stars 0 to 2,
    // 3.5 lights star 3 as well. An unrated design has only dim stars.
    if (!rated || star >= int(std::floor(rating + 0.5f)))
        return video::SColor(dimStar);
    // getInterpolated gives the weight to the colour it is called on, so 1 yields the green and 0
    // the red; a rating of 2.5 lies halfway.
    const f32 weight = std::clamp(rating / 5.f, 0.f, 1.f);
    // From red at 0 to green at 5, channel by channel.
    return video::SColor(0xFF64FF64).getInterpolated(video::SColor(0xFFFF6464), weight);
}

void CDesignEntry::draw()
{
    if (!IsVisible)
        return;
    video::IVideoDriver* driver = Environment->getVideoDriver();
    // The fill comes first and the base class draws the child texts last, so that they lie on top
    // of it.
    driver->draw2DRectangle(video::SColor(rowFill), AbsoluteRect, &AbsoluteClippingRect);
    if (gui::IGUIFont* font = Environment->getSkin()->getFont()) {
        for (int i = 0; i < 5; ++i) {
            const core::position2di at = AbsoluteRect.UpperLeftCorner + core::position2di(400 + 8 * i, 0);
            font->draw(L"*", core::recti(at, core::dimension2di(8, 16)), starColor(i), false, false,
                       &AbsoluteClippingRect);
        }
    }
    IGUIElement::draw();
}

void CDesignEntry::setHover(gui::IGUIElement* text, bool hovered)
{
    // The cast holds because OnEvent passes only the name and author texts, both made by
    // addStaticText.
    auto* label = static_cast<gui::IGUIStaticText*>(text);
    if (hovered)
        label->setOverrideColor(video::SColor(linkColour));
    else
        label->enableOverrideColor(false);
}

bool CDesignEntry::OnEvent(const SEvent& event)
{
    if (event.EventType == EET_GUI_EVENT) {
        gui::IGUIElement* caller = event.GUIEvent.Caller;
        const gui::EGUI_EVENT_TYPE type = event.GUIEvent.EventType;
        if ((caller == nameText || caller == authorText) &&
            (type == gui::EGET_ELEMENT_HOVERED || type == gui::EGET_ELEMENT_LEFT)) {
            setHover(caller, type == gui::EGET_ELEMENT_HOVERED);
            return true;
        }
    } else if (event.EventType == EET_MOUSE_INPUT_EVENT) {
        const core::position2di at(event.MouseInput.X, event.MouseInput.Y);
        const bool onName = nameText->getAbsolutePosition().isPointInside(at);
        // A click is a press on the name followed by a release on the name. Releasing elsewhere
        // clears `pressed` without a download, and that release is consumed too.
        if (event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN && onName) {
            pressed = true;
            return true;
        }
        if (event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP && pressed) {
            pressed = false;
            if (onName) {
                grab(); // showing the outcome removes the list's rows, this one too
                owner.downloadFromRow(designId);
                // The environment holds a reference to the focused element, so a removed row or
                // its name text would otherwise linger as the focus.
                if (Environment->getFocus() == this || Environment->getFocus() == nameText)
                    Environment->setFocus(nullptr);
                // May destroy this row; nothing after it reads a member.
                drop();
            }
            return true;
        }
    }
    return IGUIElement::OnEvent(event);
}
