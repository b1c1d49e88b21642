// The TrueType font's own face beyond the engine's font interface: sizes, rendering options, glyph images.
#pragma once
#include <irrlicht/IGUIFont.h>

namespace irr::video {
class IImage;
class ITexture;
}

namespace irr::gui {

class IGUITTFont : public IGUIFont {
public:
    //! How many neighbouring codes one glyph miss loads (at least 1).
    virtual void setBatchLoadSize(u32 count) = 0;
    //! A page side of its own below the driver's limit; (0, 0) takes the driver's.
    virtual void setMaxPageTextureSize(const core::dimension2du& size) = 0;
    virtual u32 getFontSize() const = 0;
    virtual bool getTransparency() const = 0;
    virtual bool useAutoHinting() const = 0;
    virtual bool useHinting() const = 0;
    virtual bool useMonochrome() const = 0;
    //! These three drop every glyph and page (main thread: pages own textures); glyphs load again on demand.
    virtual void setTransparency(bool flag) = 0;
    virtual void setMonochrome(bool flag) = 0;
    virtual void setFontHinting(bool enable, bool enableAutoHinting = true) = 0;
    virtual core::dimension2du getCharDimension(wchar_t c) const = 0;
    virtual s32 getKerningWidth(wchar_t c, wchar_t previous) const = 0;
    using IGUIFont::getKerningWidth;
    //! The character's cell as a new image the caller drops; null when it has no glyph.
    virtual video::IImage* createGlyphImage(wchar_t c) const = 0;
    //! Null out of range and before the page's first draw.
    virtual video::ITexture* getPageTexture(u32 index) const = 0;
    //! Glyphs rendered so far (the benchmark's cache misses).
    virtual u32 glyphLoads() const = 0;
};

}
