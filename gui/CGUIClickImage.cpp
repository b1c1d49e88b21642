// The toolkit's image element: a texture drawn at its place (stretched over it when scaled), in a colour, taking or
// passing the mouse. Named apart from the engine library's own image class.
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUISkin.h>
#include <irrlicht/ITexture.h>
#include <irrlicht/IVideoDriver.h>

#include <unordered_set>

#include "gui/IGUIClickImage.h"

namespace irr::gui {

namespace {

// Implements an image element that holds a reference to its texture and draws it stretched, at its
// own size, or as a plain skin rectangle when there is none. Each instance enters its address in
// this set when built and takes it out when destroyed. That lets fromElement tell these elements
// from others by address alone before it casts.
std::unordered_set<const IGUIElement*> liveImages; // the GUI's owner thread, like every element

class CGUIClickImage : public IGUIClickImage {
public:
    CGUIClickImage(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle)
        : IGUIClickImage(environment, parent, id, rectangle)
    {
        liveImages.insert(this);
    }
    ~CGUIClickImage() override
    {
        // Must happen here: an address left behind could later belong to another kind of element,
        // and fromElement would cast it wrongly.
        liveImages.erase(this);
        if (texture)
            texture->drop();
    }

    void setImage(video::ITexture* image) override
    {
        // The new reference is taken before the old one is given up; setting the same texture
        // again could otherwise destroy it in between.
        if (image)
            image->grab();
        if (texture)
            texture->drop();
        texture = image;
    }
    video::ITexture* getImage() const override { return texture; }
    void setColor(video::SColor tint) override { colour = tint; }
    video::SColor getColor() const override { return colour; }
    void setScaleImage(bool on) override { scale = on; }
    bool isImageScaled() const override { return scale; }
    void setUseAlphaChannel(bool on) override { alpha = on; }
    bool isAlphaChannelUsed() const override { return alpha; }
    void setClickThrough(bool on) override { through = on; }
    bool isClickThrough() const override { return through; }

    // The engine finds the element under the mouse through this test, so answering false lets
    // clicks reach what lies behind.
    bool isPointInside(const core::position2di& point) const override
    {
        return !through && IGUIElement::isPointInside(point);
    }

    void draw() override
    {
        if (!IsVisible)
            return;
        video::IVideoDriver* driver = Environment->getVideoDriver();
        if (texture && driver) {
            const core::dimension2du size = texture->getOriginalSize();
            const core::recti source(0, 0, s32(size.Width), s32(size.Height));
            if (scale) {
                // The stretching overload takes one colour per corner; four equal ones give an
                // even tint.
                const video::SColor colours[4] = {colour, colour, colour, colour};
                driver->draw2DImage(texture, AbsoluteRect, source, &AbsoluteClippingRect, colours, alpha);
            } else {
                // Unscaled, the rectangle gives just the corner to start from; a texture larger
                // than the clipping area is cut, not shrunk.
                driver->draw2DImage(texture, AbsoluteRect.UpperLeftCorner, source, &AbsoluteClippingRect, colour,
                                    alpha);
            }
        } else if (IGUISkin* skin = Environment->getSkin(); skin && !texture) {
            // Without a texture the place is filled with a skin colour.
            skin->draw2DRectangle(this, skin->getColor(EGDC_3D_DARK_SHADOW), AbsoluteRect, &AbsoluteClippingRect);
        }
        IGUIElement::draw();
    }

private:
    video::ITexture* texture = nullptr; // one reference
    video::SColor colour{0xFFFFFFFF};
    bool scale = false, alpha = false, through = false;
};

} // namespace

IGUIClickImage* IGUIClickImage::fromElement(IGUIElement* element)
{
    // The pointer is compared, not followed, and null gives null because it is never entered in
    // the set.
    return liveImages.count(element) ? static_cast<IGUIClickImage*>(element) : nullptr;
}

IGUIClickImage* addClickImage(IGUIEnvironment* environment, const core::rect<s32>& rectangle, IGUIElement* parent,
                              s32 id)
{
    auto* image = new CGUIClickImage(environment, parent ? parent : environment->getRootGUIElement(), id, rectangle);
    image->drop(); // the parent holds it
    return image;
}

}
