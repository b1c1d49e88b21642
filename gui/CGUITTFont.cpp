// The FreeType font: the shared faces, glyph pages, measuring and batched drawing.
#include "gui/internal/CGUITTFont.h"

#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IVideoDriver.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "foundation/log.h"
#include "foundation/safe_files.h"
#include "foundation/text_convert.h"

namespace irr::gui {

namespace {

// The library and the faces by file name. Fonts are made and released on the main thread only (start-up,
// shutdown), so neither has a lock.
FT_Library library = nullptr;
// One face serves all fonts of a file, whatever their size. The map holds no reference of its own:
// each font holds one, and releaseFace removes the entry together with the last.
std::map<std::wstring, SGUITTFace*> faceCache;

// A font file is read whole into memory; nothing that large is a font.
constexpr size_t maxFontFileBytes = 64L * 1024 * 1024;
// Below 8 rows of 8 cells a page holds so few glyphs that a text soon costs a page (and a texture) per glyph.
constexpr u32 minCellsPerSide = 8;
constexpr u32 replacementCharacter = 0xFFFD;

// Can be called before every load: a running library is kept, and false means that FreeType could
// not start.
bool startFreeType()
{
    return library || FT_Init_FreeType(&library) == 0;
}

// Closing the library would destroy its open faces too, so it waits until the cache is empty.
void stopFreeTypeWhenUnused()
{
    if (faceCache.empty() && library) {
        FT_Done_FreeType(library);
        library = nullptr;
    }
}

// The font file whole, through the bounded reader: a named pipe never blocks and a device is not read without end.
// One line for a file that is there but no font file can be read from; a missing one stays the caller's to report.
bool readWhole(const std::wstring& file, std::vector<unsigned char>& bytes)
{
    std::string read;
    const std::string path = toNarrow(file);
    const FileProblem problem = readRegularFile(path, maxFontFileBytes, read);
    if (problem == FileProblem::missing)
        return false;
    // An empty file is read without a problem, so it needs its own test and its own wording.
    if (problem != FileProblem::none || read.empty()) {
        logError("The font file \"%s\" %s\n", path.c_str(),
                 problem != FileProblem::none ? describeFileProblem(problem) : "is empty");
        return false;
    }
    bytes.assign(read.begin(), read.end());
    return true;
}

// A new face in the cache, or null (nothing cached) when the file is no font. FreeType reads the face from the
// bytes for as long as it lives, so the face keeps them.
SGUITTFace* openFace(const std::wstring& file)
{
    auto* face = new SGUITTFace;
    face->file = file;
    // Starts as a failure, so an unreadable file takes the same way out as one that FreeType
    // refuses.
    FT_Error error = 1;
    if (readWhole(file, face->faceData))
        error = FT_New_Memory_Face(library, face->faceData.data(), FT_Long(face->faceData.size()), 0, &face->face);
    if (error) {
        // Null tells the destructor that there is no FreeType face to close.
        face->face = nullptr;
        face->drop();
        return nullptr;
    }
    faceCache[file] = face;
    return face;
}

// Either way the caller receives one reference, from grab or from the new face, and gives it back
// through releaseFace.
SGUITTFace* shareFace(const std::wstring& file)
{
    const auto cached = faceCache.find(file);
    if (cached != faceCache.end()) {
        cached->second->grab();
        return cached->second;
    }
    return openFace(file);
}

// Leaves the cache when the last font lets go of the face.
void releaseFace(SGUITTFace* face)
{
    // A count of 1 means that the caller holds the last reference. The entry must go before drop,
    // which deletes the face and with it the file name used as the key.
    if (face->getReferenceCount() == 1)
        faceCache.erase(face->file);
    // The face is closed while the library still runs; stopping it comes after.
    face->drop();
    stopFreeTypeWhenUnused();
}

// Each step up to 168 leaves at least 12 cells per side: 256 / 21, 512 / 42, 1024 / 84 and 2048 /
// 168 all give 12. Above that the page stays at 4096, so cells grow scarcer and load refuses sizes
// over 512.
u32 pageSideFor(u32 pixelSize)
{
    if (pixelSize <= 21)
        return 256;
    if (pixelSize <= 42)
        return 512;
    if (pixelSize <= 84)
        return 1024;
    if (pixelSize <= 168)
        return 2048;
    return 4096;
}

bool isLineBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

// CR LF is one break: returns the index of the break's last character.
size_t skipLineBreak(const wchar_t* text, size_t i)
{
    // Reading one character ahead stays within the text: it happens only after a CR, where at
    // worst the terminating zero follows.
    return text[i] == L'\r' && text[i + 1] == L'\n' ? i + 1 : i;
}

} // namespace

u32 openFaceCount() { return u32(faceCache.size()); }
bool freeTypeRunning() { return library != nullptr; }

SGUITTFace::~SGUITTFace()
{
    // Runs before the members are destroyed, so faceData, from which FreeType reads, still exists
    // here.
    if (face)
        FT_Done_Face(face);
}

CGUITTGlyphPage::CGUITTGlyphPage(video::IVideoDriver* pageDriver, std::wstring pageName, core::dimension2du pageSide,
                                 bool monochrome)
    : driver(pageDriver), name(std::move(pageName)), side(pageSide)
{
    // One bit of alpha is enough for monochrome glyphs. A failed image stays null, and
    // createGlyphPage then gives up the page.
    image = driver->createImage(monochrome ? video::ECF_A1R5G5B5 : video::ECF_A8R8G8B8, side);
    // Empty pixels are transparent but white, so that filtering at a glyph's edge mixes in no dark
    // colour.
    if (image)
        image->fill(video::SColor(0, 255, 255, 255));
}

CGUITTGlyphPage::~CGUITTGlyphPage()
{
    // The driver owns the texture and is asked to remove it; the image came from createImage, so
    // its reference is dropped here.
    if (texture)
        driver->removeTexture(texture);
    if (image)
        image->drop();
}

// Brings the texture up to the image, creating it at first use; false means that the page cannot
// be drawn now.
bool CGUITTGlyphPage::updateTexture()
{
    if (!texture && !textureFailed) {
        // The flag belongs to the whole driver, so its old value is put back once the texture is
        // made.
        const bool mipMaps = driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
        driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
        texture = driver->addTexture(io::path(name.c_str()), image);
        driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
        // A failed creation is remembered and not tried again at every draw.
        textureFailed = !texture;
        dirty = false; // the texture starts as a copy of the image
    }
    if (!texture)
        return false;
    if (!dirty)
        return true;
    void* pixels = texture->lock(video::ETLM_WRITE_ONLY);
    if (!pixels)
        return false;
    const core::dimension2du size = texture->getSize();
    const u32 rows = std::min(size.Height, image->getDimension().Height);
    // Image and texture may have different pitches, so rows are copied one by one and no further
    // than the shorter of the two.
    const u32 bytes = std::min(texture->getPitch(), image->getPitch());
    const bool sameFormat = texture->getColorFormat() == image->getColorFormat();
    const u8* from = static_cast<const u8*>(image->lock());
    for (u32 y = 0; sameFormat && y < rows; ++y)
        std::memcpy(static_cast<u8*>(pixels) + y * texture->getPitch(), from + y * image->getPitch(), bytes);
    image->unlock();
    texture->unlock();
    dirty = false;
    return sameFormat;
}

CGUITTFont::CGUITTFont(IGUIEnvironment* gui)
    : environment(gui), driver(gui ? gui->getVideoDriver() : nullptr)
{
    // Glyph pages keep a plain pointer to the driver, so the font's reference has to outlast them.
    if (driver)
        driver->grab();
}

CGUITTFont::~CGUITTFont()
{
    // The pages remove their textures through the driver, so they must go before it is dropped,
    // not afterwards as members.
    reset();
    if (sharedFace)
        releaseFace(sharedFace);
    if (driver)
        driver->drop();
}

bool CGUITTFont::load(const std::wstring& file, u32 size)
{
    // A font loads once: with a face in place any further call is refused. After a failed load
    // sharedFace is still null and load may be tried again.
    if (!environment || !driver || size == 0 || file.empty() || sharedFace)
        return false;
    pixelSize = size;
    filename = file;
    const core::dimension2du side = pageSide();
    // A size of 600 on a page of 4096 would leave 6 cells per side and is refused.
    if (side.Width / size < minCellsPerSide || side.Height / size < minCellsPerSide)
        return false;
    updateLoadFlags();
    if (!startFreeType())
        return false;
    sharedFace = shareFace(file);
    if (!sharedFace) {
        // Stops the library again if it was started only for this file.
        stopFreeTypeWhenUnused();
        return false;
    }
    // Sizes are never 0 here, so this makes sizeFace set the size and the metrics below belong to
    // this font.
    sharedFace->sizedTo = 0;
    sizeFace();
    // Copied, because another font sharing the face may change its size later.
    fontMetrics = sharedFace->face->size->metrics;
    // Glyph g is stored at g - 1, since FreeType uses index 0 for a missing character. The table
    // must have its size before loadBatch fills it.
    glyphs.assign(size_t(std::max<FT_Long>(sharedFace->face->num_glyphs, 0)), SGUITTGlyph{});
    const u32 batch = batchLoadSize;
    // With 127 as the batch size, loadBatch(0) covers codes 0 to 126, so plain ASCII text is
    // ready; the configured size returns afterwards.
    batchLoadSize = 127;
    loadBatch(0);
    batchLoadSize = batch;
    return true;
}

// Fonts of several sizes may share the face, so this must run before each use that depends on the
// size, such as loading a glyph or kerning.
void CGUITTFont::sizeFace() const
{
    if (sharedFace->sizedTo == pixelSize)
        return;
    FT_Set_Pixel_Sizes(sharedFace->face, 0, pixelSize);
    sharedFace->sizedTo = pixelSize;
}

void CGUITTFont::updateLoadFlags()
{
    loadFlags = FT_LOAD_RENDER;
    if (!hinting)
        loadFlags |= FT_LOAD_NO_HINTING;
    if (!autoHinting)
        loadFlags |= FT_LOAD_NO_AUTOHINT;
    // Monochrome switches hinting off whatever the hinting setting says.
    if (monochrome)
        loadFlags |= FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING;
}

// Glyph entries refer to pages by index, so both are cleared together. Nothing is loaded here; the
// next lookup of a character fills new pages with the current settings.
void CGUITTFont::reset()
{
    for (SGUITTGlyph& g : glyphs)
        g = SGUITTGlyph{};
    glyphPages.clear();
    updateLoadFlags();
}

void CGUITTFont::setTransparency(bool flag)
{
    useTransparency = flag;
    reset();
}

void CGUITTFont::setMonochrome(bool flag)
{
    // The page format and the load flags both depend on this, so glyphs made before must not stay
    // beside new ones.
    monochrome = flag;
    reset();
}

void CGUITTFont::setFontHinting(bool enable, bool enableAutoHinting)
{
    hinting = enable;
    autoHinting = enableAutoHinting;
    reset();
}

// A character the face lacks falls back to the replacement character; 0 remains when the face
// lacks that as well.
u32 CGUITTFont::glyphIndex(wchar_t c) const
{
    if (!sharedFace)
        return 0;
    const u32 g = FT_Get_Char_Index(sharedFace->face, FT_ULong(c));
    return g ? g : FT_Get_Char_Index(sharedFace->face, replacementCharacter);
}

// The returned index does not promise a loaded glyph, since loading can fail; glyphOf checks that.
u32 CGUITTFont::lookUpGlyph(wchar_t c) const
{
    const u32 g = glyphIndex(c);
    if (g != 0 && g <= glyphs.size() && glyphs[g - 1].isLoaded)
        return g;
    loadBatch(c);
    return g;
}

void CGUITTFont::loadBatch(wchar_t c) const
{
    const u32 code = u32(c);
    const u32 half = batchLoadSize / 2;
    // The window is centred on the character and stops at 0: with a batch of 127, code 200 loads
    // 137 to 263. Neighbouring letters tend to be needed soon after.
    const u32 start = code > half ? code - half : 0;
    for (u32 k = start; k < start + batchLoadSize; ++k) {
        const u32 g = FT_Get_Char_Index(sharedFace->face, k);
        if (g != 0 && g <= glyphs.size() && !glyphs[g - 1].isLoaded)
            loadGlyph(g);
    }
    // A character without its own glyph is drawn with the replacement, which usually lies outside
    // the window and so is loaded separately.
    const u32 replacement = glyphIndex(c);
    if (replacement != 0 && replacement <= glyphs.size() && !glyphs[replacement - 1].isLoaded)
        loadGlyph(replacement);
}

// Null stands for a character with no glyph at all or one that could not be loaded; callers then
// use estimated sizes.
const SGUITTGlyph* CGUITTFont::glyphOf(wchar_t c) const
{
    const u32 g = lookUpGlyph(c);
    return g != 0 && g <= glyphs.size() && glyphs[g - 1].isLoaded ? &glyphs[g - 1] : nullptr;
}

// The limit is the configured one, else the driver's, else 1024 by 1024. A page that does not fit
// takes the whole limit: size 50 wants 1024, but under a limit of 512 gets 512, still 10 cells per
// side.
core::dimension2du CGUITTFont::pageSide() const
{
    core::dimension2du limit = maxPageTextureSize;
    if (limit.Width == 0 || limit.Height == 0)
        limit = driver->getMaxTextureSize();
    if (limit.Width == 0 || limit.Height == 0)
        limit = {1024, 1024};
    const u32 side = pageSideFor(pixelSize);
    if (side > limit.Width || side > limit.Height)
        return limit;
    return {side, side};
}

std::unique_ptr<CGUITTGlyphPage> CGUITTFont::createGlyphPage() const
{
    const FT_Face face = sharedFace->face;
    // The page count at the end tells this font's pages apart by name; a face may lack a family or
    // style name.
    std::wstring name = L"TTFontGlyphPage_" + toWide(face->family_name ? face->family_name : "") + L"." +
                        toWide(face->style_name ? face->style_name : "") + L"." + std::to_wstring(pixelSize) +
                        L"_" + std::to_wstring(glyphPages.size());
    auto page = std::make_unique<CGUITTGlyphPage>(driver, std::move(name), pageSide(), monochrome);
    if (!page->image)
        return nullptr;
    // Only whole cells count: a 512 by 512 page at size 50 has 10 * 10 = 100 slots.
    page->availableSlots = (page->side.Height / pixelSize) * (page->side.Width / pixelSize);
    return page;
}

CGUITTGlyphPage* CGUITTFont::pageWithRoom() const
{
    // Slots are handed out in order and not given back singly, so only the last page can have
    // room.
    if (glyphPages.empty() || glyphPages.back()->availableSlots == 0) {
        std::unique_ptr<CGUITTGlyphPage> page = createGlyphPage();
        if (!page)
            return nullptr;
        glyphPages.push_back(std::move(page));
    }
    return glyphPages.back().get();
}

// The bitmap goes into the cell, cut to it: a wide or tall glyph must not paint over its neighbours.
void CGUITTFont::copyBitmap(const FT_Bitmap& bitmap, CGUITTGlyphPage& page, const core::recti& cell) const
{
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    const bool gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    // 256 gray levels give a divisor of 255; the fallback of 1 prevents a division by zero.
    const unsigned grays = bitmap.num_grays > 1 ? unsigned(bitmap.num_grays - 1) : 1u;
    for (s32 y = 0; y < cell.getHeight(); ++y) {
        // Rows are pitch bytes apart, which can be more than the width needs.
        const unsigned char* row = bitmap.buffer + y * bitmap.pitch;
        for (s32 x = 0; x < cell.getWidth(); ++x) {
            // Stays 0, fully transparent, for any other pixel mode.
            u32 alpha = 0;
            // Eight pixels share a byte with the leftmost in the highest bit: x = 10 tests 0x20 in
            // byte 1.
            if (mono)
                alpha = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
            else if (gray)
                alpha = std::min(255u, 255u * row[x] / grays);
            // The colour is always white and the shape lies in the alpha, so draw can tint one
            // page in any colour.
            page.image->setPixel(u32(cell.UpperLeftCorner.X + x), u32(cell.UpperLeftCorner.Y + y),
                                 video::SColor(alpha, 255, 255, 255));
        }
    }
}

void CGUITTFont::loadGlyph(u32 index) const
{
    sizeFace();
    const FT_Face face = sharedFace->face;
    // On failure the entry stays unloaded and no slot is used.
    if (FT_Load_Glyph(face, index, loadFlags) != 0)
        return;
    CGUITTGlyphPage* page = pageWithRoom();
    if (!page)
        return;
    SGUITTGlyph& glyph = glyphs[index - 1];
    const FT_GlyphSlot slot = face->glyph;
    glyph.offset = core::vector2di(slot->bitmap_left, slot->bitmap_top);
    // FreeType gives the advance in 64ths of a pixel; it is kept so, and readers divide by 64.
    glyph.advance = core::vector2di(s32(slot->advance.x), s32(slot->advance.y));
    // The full height, even when the cell cuts the bitmap, because heightOf measures with it.
    glyph.rows = s32(slot->bitmap.rows);
    const u32 perRow = page->side.Width / pixelSize;
    // Cells fill a page row by row: at size 20 on a page of 256 there are 12 per row, so slot 30
    // lies at x = 120, y = 40.
    const s32 x = s32(pixelSize * (page->usedSlots % perRow));
    const s32 y = s32(pixelSize * (page->usedSlots / perRow));
    const s32 width = std::min<s32>(s32(slot->bitmap.width), s32(pixelSize));
    const s32 height = std::min<s32>(s32(slot->bitmap.rows), s32(pixelSize));
    glyph.sourceRect = core::recti(x, y, x + width, y + height);
    glyph.page = u32(glyphPages.size() - 1);
    copyBitmap(slot->bitmap, *page, glyph.sourceRect);
    ++page->usedSlots;
    --page->availableSlots;
    // Makes updateTexture copy the page again before it is next drawn.
    page->dirty = true;
    glyph.isLoaded = true;
    ++loadedGlyphCount;
}

core::vector2di CGUITTFont::kerning(wchar_t c, wchar_t previous) const
{
    // A previous character of 0 marks the start of a line, where no kerning applies, not even the
    // configured extra.
    if (!sharedFace || c == 0 || previous == 0)
        return {0, 0};
    core::vector2di k(kerningWidth, kerningHeight);
    const FT_Face face = sharedFace->face;
    // Without a kerning table the configured spacing still counts.
    if (!FT_HAS_KERNING(face))
        return k;
    sizeFace();
    FT_Vector v{};
    FT_Get_Kerning(face, glyphIndex(previous), glyphIndex(c), FT_KERNING_DEFAULT, &v);
    // Scalable faces give kerning in 64ths of a pixel, so -128 becomes -2; other faces' values are
    // used as they are.
    const s32 scale = FT_IS_SCALABLE(face) ? 64 : 1;
    return k + core::vector2di(s32(v.x / scale), s32(v.y / scale));
}

s32 CGUITTFont::advanceOf(wchar_t c) const
{
    if (const SGUITTGlyph* g = glyphOf(c))
        return g->advance.X / 64;
    // Without a glyph, characters below 0x2000 count as half the ascender and the rest as all of
    // it: an ascender of 1024 gives 8 or 16 pixels.
    return s32(fontMetrics.ascender / (u32(c) < 0x2000 ? 128 : 64));
}

s32 CGUITTFont::heightOf(wchar_t c) const
{
    // The ascender plus what hangs below the baseline: 16 with 15 rows, 11 of them above the
    // baseline, gives 20.
    if (const SGUITTGlyph* g = glyphOf(c))
        return s32(fontMetrics.ascender / 64) + g->rows - g->offset.Y;
    return s32(fontMetrics.ascender / (u32(c) < 0x2000 ? 128 : 64));
}

s32 CGUITTFont::lineHeight() const
{
    // Letters that reach below the baseline decide the height, with one pixel between lines.
    return std::max({heightOf(L'g'), heightOf(L'j'), heightOf(L'_')}) + 1;
}

bool CGUITTFont::isInvisible(wchar_t c) const
{
    return invisibleCharacters.find(c) != std::wstring::npos;
}

core::dimension2du CGUITTFont::getCharDimension(wchar_t c) const
{
    return core::dimension2du(u32(std::max(advanceOf(c), 0)), u32(std::max(heightOf(c), 0)));
}

s32 CGUITTFont::getKerningWidth(wchar_t c, wchar_t previous) const
{
    return kerning(c, previous).X;
}

// Unlike the overload for characters, this returns the configured width when no face is loaded.
s32 CGUITTFont::getKerningWidth(const wchar_t* thisLetter, const wchar_t* previousLetter) const
{
    if (!sharedFace)
        return kerningWidth;
    if (!thisLetter || !previousLetter)
        return 0;
    return kerning(*thisLetter, *previousLetter).X;
}

// Null or empty text is one line high and 0 wide. Each break adds a line, so a trailing one counts
// as well.
core::dimension2d<u32> CGUITTFont::getDimension(const wchar_t* text) const
{
    const s32 line = lineHeight();
    s32 width = 0, widest = 0, height = line;
    wchar_t previous = 0;
    for (size_t i = 0; text && text[i]; ++i) {
        const wchar_t c = text[i];
        width += kerning(c, previous).X;
        if (isLineBreak(c)) {
            i = skipLineBreak(text, i);
            height += line;
            widest = std::max(widest, width);
            width = 0;
            previous = 0;
            continue;
        }
        width += advanceOf(c);
        previous = c;
    }
    // The last line has no break after it, so its width is compared here.
    widest = std::max(widest, width);
    return core::dimension2d<u32>(u32(std::max(widest, 0)), u32(std::max(height, 0)));
}

// Finds the first character whose right edge reaches the position: with advances of 10 and no
// kerning, 15 gives index 1. A position past the end gives -1. The text is treated as a single
// line.
s32 CGUITTFont::getCharacterFromPos(const wchar_t* text, s32 pixel_x) const
{
    s32 x = 0;
    wchar_t previous = 0;
    for (s32 i = 0; text && text[i]; ++i) {
        x += advanceOf(text[i]) + kerning(text[i], previous).X;
        if (x >= pixel_x)
            return i;
        previous = text[i];
    }
    return -1;
}

// Fills the pages' render lists with the text's glyphs, the pen starting at `origin`.
void CGUITTFont::layOut(const core::stringw& text, core::position2di origin) const
{
    // The lists are members of the pages and still hold the previous text; set_used(0) empties
    // them but keeps their memory for the next draw.
    for (auto& page : glyphPages) {
        page->renderPositions.set_used(0);
        page->renderSourceRects.set_used(0);
    }
    core::position2di pen = origin;
    const s32 ascender = s32(fontMetrics.ascender / 64);
    wchar_t previous = 0;
    for (u32 i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // Breaks come before the invisible test: the font list makes CR and LF invisible, and a text must
        // draw on as many lines as it measures.
        if (isLineBreak(c)) {
            i = u32(skipLineBreak(text.c_str(), i));
            pen = core::position2di(origin.X, pen.Y + ascender);
            previous = 0;
            continue;
        }
        // This may load glyphs and add a page, so the page reference is taken only after it.
        const SGUITTGlyph* glyph = glyphOf(c);
        if (glyph && !isInvisible(c)) {
            pen += kerning(c, previous);
            CGUITTGlyphPage& page = *glyphPages[glyph->page];
            // The baseline lies one ascender below the pen: with an ascender of 16 and a bitmap
            // top of 11 the image starts 5 below the pen.
            page.renderPositions.push_back(pen + core::position2di(glyph->offset.X, ascender - glyph->offset.Y));
            page.renderSourceRects.push_back(glyph->sourceRect);
        }
        // Invisible characters are not drawn but still take their room.
        pen.X += glyph ? glyph->advance.X / 64 : advanceOf(c);
        previous = c;
    }
}

void CGUITTFont::draw(const core::stringw& text, const core::rect<s32>& position, video::SColor color,
                      bool hcenter, bool vcenter, const core::rect<s32>* clip)
{
    if (!driver || !sharedFace)
        return;
    core::position2di offset(0, 0);
    // Measuring walks the whole text, so it is done only for centring. Text larger than the
    // rectangle gives a negative offset and sticks out on both sides.
    if (hcenter || vcenter) {
        const core::dimension2du size = getDimension(text.c_str());
        if (hcenter)
            offset.X = (position.getWidth() - s32(size.Width)) >> 1;
        if (vcenter)
            offset.Y = (position.getHeight() - s32(size.Height)) >> 1;
    }
    // Must precede the loop below: it loads missing glyphs and marks their pages dirty, and
    // updateTexture then uploads them before drawing.
    layOut(text, position.UpperLeftCorner + offset);
    if (!useTransparency)
        color.setAlpha(255);
    // Each page is one batch, since a batch draws from a single texture; pages without glyphs of
    // this text or without a usable texture are left out.
    for (auto& page : glyphPages)
        if (!page->renderPositions.empty() && page->updateTexture())
            driver->draw2DImageBatch(page->texture, page->renderPositions, page->renderSourceRects, clip, color, true);
}

video::IImage* CGUITTFont::createGlyphImage(wchar_t c) const
{
    const SGUITTGlyph* glyph = glyphOf(c);
    // A glyph without pixels, such as a space, gives no image.
    if (!glyph || glyph->sourceRect.getArea() == 0)
        return nullptr;
    const CGUITTGlyphPage& page = *glyphPages[glyph->page];
    const core::recti& r = glyph->sourceRect;
    // The new image is a copy independent of the page, and the caller has to drop it.
    video::IImage* out = driver->createImage(page.image->getColorFormat(),
                                             core::dimension2du(u32(r.getWidth()), u32(r.getHeight())));
    if (out)
        page.image->copyTo(out, core::position2di(0, 0), r);
    return out;
}

// Null for an index past the last page, and also while a page has no texture, which updateTexture
// creates.
video::ITexture* CGUITTFont::getPageTexture(u32 index) const
{
    return index < glyphPages.size() ? glyphPages[index]->texture : nullptr;
}

} // namespace irr::gui
