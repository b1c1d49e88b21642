// The four kinds of laid-out rich-text piece: plain text, blanks, horizontal lines and images.
#include <irrlicht/IGUIFont.h>
#include <irrlicht/IVideoDriver.h>

#include "gui/internal/text_tags.h"

namespace irr::gui {

namespace {

// Draws the pieces of laid-out rich text, each into a rectangle and clip chosen by the caller.
// Text and lines fade through a shared helper and leave clipping to the font or the driver. Images
// take no fade or shadow, and are cut to the clip here before they reach the driver.
video::SColor faded(video::SColor colour, f32 alpha)
{
    // The product is truncated: alpha 255 at 0.5 becomes 127. At exactly 1 the colour is left
    // untouched.
    if (alpha != 1.0f)
        colour.setAlpha(u32(f32(colour.getAlpha()) * alpha));
    return colour;
}

} // namespace

CPlainTextElement::CPlainTextElement(const wchar_t* words, core::dimension2di measured, video::SColor c, IGUIFont* f)
    : text(words), size(measured), colour(c), font(f)
{
}

void CPlainTextElement::draw(const core::recti& r, const core::recti& clip, video::IVideoDriver*, f32 alpha,
                             const video::SColor* shadow)
{
    if (!font)
        return;
    if (shadow) // the shadow keeps its own alpha: the fade is for the text
        font->draw(text, r + core::vector2di(1, 1), *shadow, false, false, &clip);
    // Drawn after the shadow, so the text lies on top where they overlap.
    font->draw(text, r, faded(colour, alpha), false, false, &clip);
}

CHLineTextElement::CHLineTextElement(core::dimension2di lineSize, video::SColor c, s32 t)
    : size(lineSize), colour(c), thickness(t)
{
}

core::recti CHLineTextElement::band(const core::recti& r) const
{
    const s32 h = r.getHeight();
    const s32 t = thickness;
    // The remainder evens out an odd thickness: in a row 20 high, thickness 3 runs from 8 to 11.
    // Without it the bottom would be 12.
    return {r.UpperLeftCorner.X, r.UpperLeftCorner.Y + (h - t) / 2, r.LowerRightCorner.X,
            r.LowerRightCorner.Y - (h - t + t % 2) / 2};
}

void CHLineTextElement::draw(const core::recti& r, const core::recti& clip, video::IVideoDriver* driver, f32 alpha,
                             const video::SColor*)
{
    if (driver)
        driver->draw2DRectangle(faded(colour, alpha), band(r), &clip);
}

CImageTextElement::CImageTextElement(video::ITexture* image, core::dimension2di imageSize)
    : texture(image), size(imageSize)
{
    // The piece keeps its texture alive until its destructor drops this reference.
    if (texture)
        texture->grab();
}

CImageTextElement::~CImageTextElement()
{
    if (texture)
        texture->drop();
}

// Each edge of the source moves by the fraction of the destination that the clip cut off that side, measured
// against the extents as already cut, so the picture stays where it was and only loses its hidden part.
bool clipImageRect(core::recti& destination, core::recti& source, const core::recti& clip)
{
    core::recti& d = destination;
    core::recti& s = source;
    auto cut = [](s32& dEdge, s32& sEdge, s32 clipEdge, bool lower, s32 dExtent, s32 sExtent) {
        const bool outside = lower ? dEdge < clipEdge : dEdge > clipEdge;
        // An earlier cut may have emptied the rectangle; this also prevents a division by zero.
        if (!outside || dExtent <= 0)
            return;
        const s32 moved = lower ? clipEdge - dEdge : dEdge - clipEdge;
        // The product is taken in 64 bits so that large extents cannot overflow. With destination
        // 0 to 100, source 0 to 50 and clip 20 to 60, the left cut shifts the source by 50 * 20 /
        // 100 = 10, then the right cut by 40 * 40 / 80 = 20, leaving source 10 to 30.
        const s32 shift = s32(s64(sExtent) * moved / dExtent);
        sEdge += lower ? shift : -shift;
        dEdge = clipEdge;
    };
    cut(d.UpperLeftCorner.X, s.UpperLeftCorner.X, clip.UpperLeftCorner.X, true, d.getWidth(), s.getWidth());
    cut(d.LowerRightCorner.X, s.LowerRightCorner.X, clip.LowerRightCorner.X, false, d.getWidth(), s.getWidth());
    cut(d.UpperLeftCorner.Y, s.UpperLeftCorner.Y, clip.UpperLeftCorner.Y, true, d.getHeight(), s.getHeight());
    cut(d.LowerRightCorner.Y, s.LowerRightCorner.Y, clip.LowerRightCorner.Y, false, d.getHeight(), s.getHeight());
    return d.getWidth() > 0 && d.getHeight() > 0;
}

void CImageTextElement::draw(const core::recti& r, const core::recti& clip, video::IVideoDriver* driver, f32,
                             const video::SColor*)
{
    if (!texture || !driver)
        return;
    const core::dimension2du full = texture->getSize();
    core::recti destination = r;
    core::recti source(0, 0, s32(full.Width), s32(full.Height));
    if (!clipImageRect(destination, source, clip))
        return;
    // No clip is passed, as the destination already lies inside it.
    driver->draw2DImage(texture, destination, source, nullptr, nullptr, true);
}

}
