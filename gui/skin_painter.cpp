// The skin painter of the running program: the video driver's 2-D calls.
#include "gui/skin_painter.h"

#include <irrlicht/IGUISpriteBank.h>
#include <irrlicht/ITexture.h>
#include <irrlicht/IVideoDriver.h>

namespace {

// Turns painter calls into 2-D calls on the borrowed video driver, or on the sprite bank it is
// handed. Rectangles and clips pass through unchanged and nothing is kept between calls, so their
// order decides just what covers what. The driver, the bank and the texture given to drawImage are
// dereferenced unchecked, so they must not be null.
class DriverSkinPainter : public ISkinPainter {
public:
    explicit DriverSkinPainter(irr::video::IVideoDriver* videoDriver)
        : driver(videoDriver)
    {
    }
    void fillRect(irr::video::SColor colour, const irr::core::recti& rect, const irr::core::recti* clip) override
    {
        driver->draw2DRectangle(colour, rect, clip);
    }
    void drawImage(
        irr::video::ITexture* texture, const irr::core::recti& destination, const irr::core::recti* clip) override
    {
        // The size before the driver fitted the image to a texture: a 100 by 60 image gives the
        // source (0, 0, 100, 60).
        const irr::core::dimension2du size = texture->getOriginalSize();
        const irr::core::recti source(0, 0, irr::s32(size.Width), irr::s32(size.Height));
        driver->draw2DImage(texture, destination, source, clip, nullptr, true);
    }
    void drawSprite(irr::gui::IGUISpriteBank* bank, unsigned index, irr::core::position2di centre,
        const irr::core::recti* clip, irr::video::SColor colour, unsigned startTime, unsigned now, bool loop) override
    {
        // The final true centres the sprite on the position.
        bank->draw2DSprite(index, centre, clip, colour, startTime, now, loop, true);
    }
    void drawImagePart(irr::video::ITexture* texture, const irr::core::recti& destination,
        const irr::core::recti& source, const irr::core::recti* clip, irr::video::SColor tint) override
    {
        // The driver takes one colour per corner; four equal ones give a flat tint.
        const irr::video::SColor tints[4] = {tint, tint, tint, tint};
        driver->draw2DImage(texture, destination, source, clip, tints, true);
    }
    void fillGradient(const irr::video::SColor (&colours)[4], const irr::core::recti& rect,
        const irr::core::recti* clip) override
    {
        driver->draw2DRectangle(rect, colours[0], colours[1], colours[2], colours[3], clip);
    }

private:
    irr::video::IVideoDriver* driver;
};

}

ISkinPainter* createDriverSkinPainter(irr::video::IVideoDriver* driver)
{
    return new DriverSkinPainter(driver);
}
