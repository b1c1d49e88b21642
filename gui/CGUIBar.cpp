// The bar: a progress split or a gradient, one rectangle fill each.
#include "gui/internal/CGUIBar.h"

#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IVideoDriver.h>

#include "gui/gui_element_types.h"

namespace irr::gui {

// Holds two colours, a direction, a fraction and a mode flag, and turns them into one or two
// rectangle fills whenever the bar is drawn. The setters only store values, so a change shows at
// the next draw; those for a split turn progressMode on, the single-colour one turns it off.
// draw() asks fills() for the pieces of the current absolute rectangle and hands them to the
// driver.
CGUIBar::CGUIBar(const core::recti& rectangle, IGUIEnvironment* environment, IGUIElement* parent, s32 id)
    : IGUIBar(toEngineType(OwnGuiElementType::bar), environment, parent, id, rectangle)
{
}

void CGUIBar::set(video::SColor fill, video::SColor empty, bool isHorizontal, f32 fraction)
{
    fillColor = fill;
    emptyColor = empty;
    horizontal = isHorizontal;
    percent = fraction;
    progressMode = true;
}

// Direction and fraction stay as they were, so a running bar can be recoloured without losing its
// split.
void CGUIBar::setColors(video::SColor fill, video::SColor empty)
{
    fillColor = fill;
    emptyColor = empty;
    progressMode = true;
}

void CGUIBar::setColor(video::SColor colour)
{
    // With both ends equal, the gradient that fills() builds comes out as one flat colour.
    fillColor = emptyColor = colour;
    progressMode = false;
}

namespace {
BarFill plain(const core::recti& area, video::SColor colour)
{
    return {area, {colour, colour, colour, colour}};
}
}

// Returns how many entries of out were written; with 1, the second is left untouched.
u32 CGUIBar::fills(BarFill (&out)[2]) const
{
    const core::recti& r = AbsoluteRect;
    if (!progressMode) {
        // Horizontal: the fill colour on the left edge; vertical: on the top edge.
        out[0] = {r, {fillColor, horizontal ? emptyColor : fillColor, horizontal ? fillColor : emptyColor, emptyColor}};
        return 1;
    }
    if (!(percent > 0.0f)) { // not a number counts as empty: a split at NaN would be no coordinate at all
        out[0] = plain(r, emptyColor);
        return 1;
    }
    if (percent >= 1.0f) {
        out[0] = plain(r, fillColor);
        return 1;
    }
    if (horizontal) {
        // Both pieces share this edge, so they leave no gap: X 10, width 200 and percent 0.25 give
        // a split at 60.
        const s32 split = r.UpperLeftCorner.X + s32(f32(r.getWidth()) * percent);
        out[0] = plain({r.UpperLeftCorner.X, r.UpperLeftCorner.Y, split, r.LowerRightCorner.Y}, fillColor);
        out[1] = plain({split, r.UpperLeftCorner.Y, r.LowerRightCorner.X, r.LowerRightCorner.Y}, emptyColor);
    } else {
        const s32 split = r.UpperLeftCorner.Y + s32(f32(r.getHeight()) * percent);
        out[0] = plain({r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.LowerRightCorner.X, split}, fillColor);
        out[1] = plain({r.UpperLeftCorner.X, split, r.LowerRightCorner.X, r.LowerRightCorner.Y}, emptyColor);
    }
    return 2;
}

void CGUIBar::draw()
{
    if (!IsVisible)
        return;
    BarFill parts[2];
    const u32 count = fills(parts);
    video::IVideoDriver* driver = Environment->getVideoDriver();
    // The corners run upper left, upper right, lower left, lower right, the order draw2DRectangle
    // takes.
    for (u32 i = 0; i < count; ++i)
        driver->draw2DRectangle(parts[i].area, parts[i].corners[0], parts[i].corners[1], parts[i].corners[2],
                                parts[i].corners[3], NoClip ? nullptr : &AbsoluteClippingRect);
    IGUIElement::draw();
}

IGUIBar* addBar(IGUIEnvironment* environment, const core::recti& rectangle, IGUIElement* parent, s32 id)
{
    auto* bar = new CGUIBar(rectangle, environment, parent ? parent : environment->getRootGUIElement(), id);
    bar->drop(); // the parent holds it
    return bar;
}

}
