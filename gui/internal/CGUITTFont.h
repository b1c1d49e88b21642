// The FreeType font behind every text of the interface: glyphs rendered once into page images, drawn as one
// batched image call per page.
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

#include <irrlicht/IImage.h>
#include <irrlicht/ITexture.h>
#include <irrlicht/irrArray.h>
#include <irrlicht/rect.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/IGUITTFont.h"

namespace irr {
namespace video {
class IVideoDriver;
}
namespace gui {

class IGUIEnvironment;

// One FreeType face, shared by every font made from the same file (a cache entry by file name). Counted: the
// last font that drops it closes the face, and with the last face FreeType itself goes.
struct SGUITTFace : public IReferenceCounted {
    FT_Face face = nullptr;
    std::vector<unsigned char> faceData; // the whole file, which a memory face reads from while it lives
    std::wstring file;
    u32 sizedTo = 0; // the pixel size the face is set to now: fonts of several sizes share it
    ~SGUITTFace() override;
};

struct SGUITTGlyph {
    bool isLoaded = false;
    u32 page = 0;
    core::recti sourceRect;       // its cell in the page, cut to the cell
    core::vector2di offset;       // FreeType bitmap left and top
    core::vector2di advance;      // 26.6
    s32 rows = 0;                 // bitmap rows, for the character's height
};

// A page of glyph cells. Glyphs render into `image` (memory only) on the GUI's owning thread; `texture` is made
// and refreshed from it only in `draw`, on the main thread, where all GL work is.
class CGUITTGlyphPage {
public:
    CGUITTGlyphPage(video::IVideoDriver* driver, std::wstring name, core::dimension2du side, bool monochrome);
    ~CGUITTGlyphPage();
    CGUITTGlyphPage(const CGUITTGlyphPage&) = delete;
    CGUITTGlyphPage& operator=(const CGUITTGlyphPage&) = delete;

    // Main thread: makes the texture on first use, copies a dirty image into it. False when there is no texture
    // to draw, or it cannot be locked (the null driver): the page is then skipped, not drawn stale.
    bool updateTexture();

    video::IVideoDriver* driver;
    std::wstring name;
    core::dimension2du side;
    video::IImage* image = nullptr; // owned
    video::ITexture* texture = nullptr; // the driver's; removed with the page
    u32 availableSlots = 0;
    u32 usedSlots = 0;
    bool dirty = false;
    bool textureFailed = false;
    core::array<core::position2di> renderPositions;
    core::array<core::recti> renderSourceRects;
};

// How many faces are open, and whether FreeType is: a face lives while a font uses it, FreeType while a face does.
u32 openFaceCount();
bool freeTypeRunning();

// Threads: measuring and drawing belong to the GUI's owner of the moment (the GUI worker during its turn, else the
// main thread), and glyphs load then into the pages' images; the worker never measures while the main thread
// draws. Page textures are made, refreshed and removed on the main thread only: in `draw`, in the destructor and
// in the resets of setTransparency, setMonochrome and setFontHinting.
class CGUITTFont : public IGUITTFont {
public:
    explicit CGUITTFont(IGUIEnvironment* environment);
    ~CGUITTFont() override;

    // Opens the face (shared by file name) and preloads the codes 0 to 126. False when the file cannot be read,
    // the size is not positive, or a page of the driver's size could not hold 8 rows of 8 cells (above that every
    // glyph would cost a page of its own).
    bool load(const std::wstring& file, u32 size);

    void draw(const core::stringw& text, const core::rect<s32>& position, video::SColor color, bool hcenter = false,
              bool vcenter = false, const core::rect<s32>* clip = nullptr) override;
    core::dimension2d<u32> getDimension(const wchar_t* text) const override;
    s32 getCharacterFromPos(const wchar_t* text, s32 pixel_x) const override;
    EGUI_FONT_TYPE getType() const override { return EGFT_CUSTOM; }
    void setKerningWidth(s32 kerning) override { kerningWidth = kerning; }
    void setKerningHeight(s32 kerning) override { kerningHeight = kerning; }
    s32 getKerningWidth(const wchar_t* thisLetter = nullptr, const wchar_t* previousLetter = nullptr) const override;
    s32 getKerningHeight() const override { return kerningHeight; }
    void setInvisibleCharacters(const wchar_t* s) override { invisibleCharacters = s ? s : L""; }

    void setBatchLoadSize(u32 count) override { batchLoadSize = count ? count : 1; }
    void setMaxPageTextureSize(const core::dimension2du& size) override { maxPageTextureSize = size; }
    u32 getFontSize() const override { return pixelSize; }
    bool getTransparency() const override { return useTransparency; }
    bool useAutoHinting() const override { return autoHinting; }
    bool useHinting() const override { return hinting; }
    bool useMonochrome() const override { return monochrome; }
    void setTransparency(bool flag) override;
    void setMonochrome(bool flag) override;
    void setFontHinting(bool enable, bool enableAutoHinting = true) override;
    core::dimension2du getCharDimension(wchar_t c) const override;
    s32 getKerningWidth(wchar_t c, wchar_t previous) const override;
    video::IImage* createGlyphImage(wchar_t c) const override;
    video::ITexture* getPageTexture(u32 index) const override;
    u32 glyphLoads() const override { return loadedGlyphCount; }

    // What tests and the benchmark look at: the pages, the glyph of a character.
    u32 pageCount() const { return u32(glyphPages.size()); }
    const CGUITTGlyphPage* page(u32 index) const { return index < glyphPages.size() ? glyphPages[index].get() : nullptr; }
    const SGUITTGlyph* glyphOf(wchar_t c) const;

private:
    u32 glyphIndex(wchar_t c) const;
    u32 lookUpGlyph(wchar_t c) const;
    void loadBatch(wchar_t c) const;
    void loadGlyph(u32 index) const;
    CGUITTGlyphPage* pageWithRoom() const;
    std::unique_ptr<CGUITTGlyphPage> createGlyphPage() const;
    core::dimension2du pageSide() const;
    void copyBitmap(const FT_Bitmap& bitmap, CGUITTGlyphPage& page, const core::recti& cell) const;
    void sizeFace() const;
    core::vector2di kerning(wchar_t c, wchar_t previous) const;
    s32 advanceOf(wchar_t c) const;
    s32 heightOf(wchar_t c) const;
    s32 lineHeight() const;
    bool isInvisible(wchar_t c) const;
    void layOut(const core::stringw& text, core::position2di origin) const;
    void reset();
    void updateLoadFlags();

    bool monochrome = false;
    bool useTransparency = true;
    bool hinting = true;
    bool autoHinting = true;
    u32 pixelSize = 0;
    u32 batchLoadSize = 1;
    core::dimension2du maxPageTextureSize{0, 0};
    IGUIEnvironment* environment;
    video::IVideoDriver* driver; // held with a reference
    std::wstring filename;
    SGUITTFace* sharedFace = nullptr;
    FT_Size_Metrics fontMetrics{};
    s32 loadFlags = FT_LOAD_RENDER;
    // Glyphs load while measuring as well as drawing: the caches are mutable behind the const measures.
    mutable std::vector<std::unique_ptr<CGUITTGlyphPage>> glyphPages;
    mutable std::vector<SGUITTGlyph> glyphs; // by glyph index - 1
    mutable u32 loadedGlyphCount = 0;
    s32 kerningWidth = 0;
    s32 kerningHeight = 0;
    std::wstring invisibleCharacters = L" ";
};

} // namespace gui
} // namespace irr
