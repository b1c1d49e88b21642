// What the program's GUI skin draws with: solid rectangles, images and sprites. The running program paints with
// the video driver; tests record the calls.
#pragma once
#include <irrlicht/SColor.h>
#include <irrlicht/rect.h>

namespace irr {
namespace video {
class ITexture;
class IVideoDriver;
}
namespace gui {
class IGUISpriteBank;
}
}

class ISkinPainter {
public:
    virtual ~ISkinPainter() = default;
    virtual void fillRect(irr::video::SColor colour, const irr::core::recti& rect, const irr::core::recti* clip) = 0;
    // The whole texture stretched over `destination`, its alpha used.
    virtual void drawImage(
        irr::video::ITexture* texture, const irr::core::recti& destination, const irr::core::recti* clip) = 0;
    virtual void drawSprite(irr::gui::IGUISpriteBank* bank, unsigned index, irr::core::position2di centre,
        const irr::core::recti* clip, irr::video::SColor colour, unsigned startTime, unsigned now, bool loop) = 0;
    // The source rectangle of the texture stretched over `destination`, every corner tinted by `tint`, alpha used
    // (the skin atlas's pieces).
    virtual void drawImagePart(irr::video::ITexture* texture, const irr::core::recti& destination,
        const irr::core::recti& source, const irr::core::recti* clip, irr::video::SColor tint) = 0;
    // A rectangle shaded between four corner colours: top-left, top-right, bottom-left, bottom-right.
    virtual void fillGradient(const irr::video::SColor (&colours)[4], const irr::core::recti& rect,
        const irr::core::recti* clip) = 0;
};

// A painter on the driver; the caller keeps the driver alive for as long as the painter. The caller owns it.
ISkinPainter* createDriverSkinPainter(irr::video::IVideoDriver* driver);
