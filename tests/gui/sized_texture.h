// A texture of a fixed size for GUI tests: the null driver's own textures have none.
#pragma once
#include <irrlicht/irrlicht.h>

namespace qvtest {

// Gives GUI code a texture whose only real property is its size, reported alike as original and
// current size, so nothing appears scaled; it holds no pixels.
class SizedTexture : public irr::video::ITexture {
public:
    SizedTexture(unsigned width, unsigned height) : ITexture("sized"), size(width, height) { }
    // There is no pixel memory to hand out, so callers get null.
    void* lock(irr::video::E_TEXTURE_LOCK_MODE, irr::u32) override { return nullptr; }
    void unlock() override { }
    const irr::core::dimension2du& getOriginalSize() const override { return size; }
    const irr::core::dimension2du& getSize() const override { return size; }
    irr::video::E_DRIVER_TYPE getDriverType() const override { return irr::video::EDT_NULL; }
    irr::video::ECOLOR_FORMAT getColorFormat() const override { return irr::video::ECF_A8R8G8B8; }
    // A8R8G8B8 takes 4 bytes a pixel.
    irr::u32 getPitch() const override { return size.Width * 4; }
    void regenerateMipMapLevels(void*) override { }

private:
    irr::core::dimension2du size;
};

}
