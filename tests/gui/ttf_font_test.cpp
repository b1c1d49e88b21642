// The FreeType font on the null driver with DejaVu Sans: pages, the shared face, line breaks, the replacement
// glyph, cells that hold their glyph, and sizes that cannot be paged.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "gui/internal/CGUITTFont.h"
#include "gui/ttf_font.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_thread.h"

using irr::gui::CGUITTFont;

namespace {

// The expected page names, cell counts and missing characters below all depend on this particular
// face.
const std::string sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Gives each test its own null device and checks at the end that no font is left over. Every font
// a test makes must be dropped in that test.
class TTFont : public testing::Test {
protected:
    void SetUp() override
    {
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_TRUE(device);
        ASSERT_TRUE(std::filesystem::exists(sans)) << "fonts-dejavu-core is missing (tools/setup-deps.sh)";
    }
    void TearDown() override
    {
        device->drop();
        // An open face means some font still holds it, so a forgotten drop fails the very test
        // that caused it.
        EXPECT_EQ(irr::gui::openFaceCount(), 0u) << "a test left a font alive";
    }
    // The caller drops it.
    CGUITTFont* make(int size, const std::string& file = sans)
    {
        // A refused font comes back as null and stays null through the cast, so callers check the
        // result before use.
        return static_cast<CGUITTFont*>(createTTFont(device->getGUIEnvironment(), file, size));
    }
    irr::IrrlichtDevice* device = nullptr;
};

TEST_F(TTFont, PagesGrowWithThePixelSizeUpToTheDriversLimit)
{
    const irr::core::dimension2du limit = device->getVideoDriver()->getMaxTextureSize();
    // Size 100 is expected to reach the cap of 2048 unless the driver allows less. With 2048 a row
    // holds 2048 / 100 = 20 cells, so the page holds 400.
    const irr::u32 side100 = std::min(2048u, std::min(limit.Width, limit.Height));
    struct Case {
        int size;
        irr::u32 side;
        irr::u32 cells;
        const wchar_t* name;
    };
    // Cells are the whole glyph squares that fit a side, squared: 256 / 16 = 16 gives 256, and 256
    // / 21 = 12 gives 144. At 22 a side of 256 would hold only 11 by 11 = 121, and the page is
    // expected to be 512 wide, with 23 by 23 = 529.
    for (const Case& c : {Case{16, 256, 256, L"TTFontGlyphPage_DejaVu Sans.Book.16_0"},
                          Case{100, side100, (side100 / 100) * (side100 / 100), L"TTFontGlyphPage_DejaVu Sans.Book.100_0"},
                          Case{21, 256, 144, nullptr}, Case{22, 512, 529, nullptr}}) {
        CGUITTFont* font = make(c.size);
        ASSERT_TRUE(font) << c.size;
        ASSERT_GE(font->pageCount(), 1u);
        const irr::gui::CGUITTGlyphPage& page = *font->page(0);
        EXPECT_EQ(page.side, irr::core::dimension2du(c.side, c.side)) << c.size;
        // Used and free slots together are the page's capacity, however many glyphs were
        // preloaded.
        EXPECT_EQ(page.usedSlots + page.availableSlots, c.cells) << c.size;
        if (c.name) {
            EXPECT_EQ(page.name, c.name);
        }
        EXPECT_GT(page.usedSlots, 90u) << "the codes up to 126 are preloaded";
        font->drop();
    }
}

TEST_F(TTFont, FontsOfOneFileShareAFaceThatGoesWithTheLastOfThem)
{
    CGUITTFont* small = make(10);
    CGUITTFont* large = make(24);
    ASSERT_TRUE(small && large);
    // Two fonts of different size but one file: the count is of faces, not of fonts.
    EXPECT_EQ(irr::gui::openFaceCount(), 1u);
    // Each measures at its own size although they share the face's size setting.
    EXPECT_LT(small->getDimension(L"Wide text").Width, large->getDimension(L"Wide text").Width);
    EXPECT_LT(small->getCharDimension(L'W').Width, large->getCharDimension(L'W').Width);
    small->drop();
    EXPECT_EQ(irr::gui::openFaceCount(), 1u);
    EXPECT_TRUE(irr::gui::freeTypeRunning());
    EXPECT_GT(large->getDimension(L"still open").Width, 0u);
    large->drop();
    EXPECT_EQ(irr::gui::openFaceCount(), 0u);
    // The FreeType library itself is shut down along with the last face.
    EXPECT_FALSE(irr::gui::freeTypeRunning());
}

TEST_F(TTFont, LineBreaksMeasureAndDrawAsManyLines)
{
    CGUITTFont* font = make(16);
    ASSERT_TRUE(font);
    font->setInvisibleCharacters(L" \n\t\r"); // as the font list sets it
    const irr::u32 line = font->getDimension(L"a").Height;
    // The pen's step down per break, from a text with one break against one with none.
    const auto drop = [font](const wchar_t* text) {
        // The list holds the pen positions of this draw alone, one per drawn glyph. Two entries
        // mean that a and b were drawn and the break was not; any other count returns -1000, which
        // no expected value matches.
        font->draw(text, {0, 0, 400, 400}, irr::video::SColor(255, 255, 255, 255));
        const auto& positions = font->page(0)->renderPositions;
        return positions.size() == 2 ? positions[1].Y - positions[0].Y : -1000;
    };
    // The two letters may sit at different heights even on one line. Subtracting that difference
    // leaves the pure line step.
    const irr::s32 sameLine = drop(L"ab"), step = drop(L"a\nb") - sameLine;
    ASSERT_GT(step, 8);
    struct Case {
        const wchar_t* text;
        irr::u32 lines;
    };
    // Only \r\n in this order is one break. Turned round, \n\r counts as two and gives three
    // lines.
    for (const Case& c : {Case{L"a\r\nb", 2}, Case{L"a\nb", 2}, Case{L"a\rb", 2}, Case{L"a\n\rb", 3},
                          Case{L"a\r\n\r\nb", 3}, Case{L"ab", 1}}) {
        EXPECT_EQ(font->getDimension(c.text).Height, c.lines * line) << testing::PrintToString(std::wstring(c.text));
        EXPECT_EQ(drop(c.text), sameLine + irr::s32(c.lines - 1) * step) << testing::PrintToString(std::wstring(c.text));
        const auto& positions = font->page(0)->renderPositions;
        // On one line b stands a whole advance to the right of a. After a break both start at the
        // left edge, and the 4 pixels allow for their different side bearings.
        EXPECT_EQ(positions[1].X < positions[0].X + 4, c.lines > 1) << "a break starts b at the left edge";
    }
    font->drop();
}

TEST_F(TTFont, ASpaceAdvancesUndrawnAndAMissingCharacterTakesTheReplacementGlyph)
{
    CGUITTFont* font = make(16);
    ASSERT_TRUE(font);
    const wchar_t missing = 0x4E00; // a CJK ideograph: not in DejaVu Sans
    ASSERT_NE(font->glyphOf(0xFFFD), nullptr);
    // Compares pointers: the missing character gets the very same glyph entry, not a copy that
    // looks alike.
    EXPECT_EQ(font->glyphOf(missing), font->glyphOf(0xFFFD));
    EXPECT_EQ(font->getCharDimension(missing).Width, font->getCharDimension(0xFFFD).Width);

    font->draw(L"a b", {0, 0, 400, 40}, irr::video::SColor(255, 255, 255, 255));
    const auto& positions = font->page(0)->renderPositions;
    ASSERT_EQ(positions.size(), 2u) << "the space is not drawn";
    // The space leaves no glyph but still moves the pen, so b is at least the advances of a and
    // the space away, less 2 pixels for bearings and rounding.
    EXPECT_GE(positions[1].X - positions[0].X,
              irr::s32(font->getCharDimension(L'a').Width + font->getCharDimension(L' ').Width) - 2);
    // A position past the end of the text gives -1, while pixel 1 falls within the first
    // character.
    EXPECT_EQ(font->getCharacterFromPos(L"abc", 10000), -1);
    EXPECT_EQ(font->getCharacterFromPos(L"abc", 1), 0);
    font->drop();
}

// Wide and tall glyphs overflow a cell of the pixel size; their bitmaps are cut to the cell, so no glyph paints
// into its neighbour's cell.
TEST_F(TTFont, AGlyphLargerThanItsCellIsCutToTheCell)
{
    const int size = 16;
    CGUITTFont* font = make(size);
    ASSERT_TRUE(font);
    // A second FreeType instance, apart from the font's own, supplies the uncut bitmap sizes to
    // compare with.
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, sans.c_str(), 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, size);
    int wide = 0, tall = 0;
    for (const wchar_t c : {L'W', L'M', L'@', L'%', L'\u2014', L'\u2031', L'\u21D4', L'|', L'\u00C5',
                            L'\u01FA', L'\u222B', L'\u2320', L'\u0152', L'\u01C4'}) {
        // Each load overwrites the face's single glyph slot, so its bitmap is read before the next
        // turn of the loop.
        ASSERT_EQ(FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER), 0);
        const irr::gui::SGUITTGlyph* glyph = font->glyphOf(c);
        ASSERT_TRUE(glyph);
        const irr::core::recti& cell = glyph->sourceRect;
        // A bitmap 20 wide would be cut to 16, while one 9 wide keeps its 9.
        EXPECT_EQ(cell.getWidth(), std::min<int>(int(face->glyph->bitmap.width), size));
        EXPECT_EQ(cell.getHeight(), std::min<int>(int(face->glyph->bitmap.rows), size));
        // Cells lie on a grid of the pixel size, so with a width and height of at most that size
        // no source rectangle reaches into the next cell.
        EXPECT_EQ(cell.UpperLeftCorner.X % size, 0);
        EXPECT_EQ(cell.UpperLeftCorner.Y % size, 0);
        wide += int(face->glyph->bitmap.width) > size;
        tall += int(face->glyph->bitmap.rows) > size;
    }
    EXPECT_GT(wide, 0) << "no glyph of the list is wider than its cell: the case shows nothing";
    EXPECT_GT(tall, 0) << "no glyph of the list is taller than its cell";
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    font->drop();
}

TEST_F(TTFont, FontsThatCannotBeMadeAreRefused)
{
    qvtest::TempHome home;
    const std::string notAFont = (home.path() / "not_a_font.ttf").string();
    std::ofstream(notAFont) << "plain text, not a face";
    struct Case {
        int size;
        std::string file;
    };
    // A size too large to page, zero and negative sizes, an empty name, a missing file, and a file
    // that is no font.
    for (const Case& c : {Case{2000, sans}, Case{0, sans}, Case{-12, sans}, Case{12, ""},
                          Case{12, "/nonexistent/font.ttf"}, Case{12, notAFont}}) {
        irr::gui::IGUIFont* font = createTTFont(device->getGUIEnvironment(), c.file, c.size);
        EXPECT_EQ(font, nullptr) << c.file << " at " << c.size;
        if (font)
            font->drop();
        // Checked in every turn, so a face left open by one refusal is reported with the case that
        // caused it.
        EXPECT_EQ(irr::gui::openFaceCount(), 0u);
    }
    EXPECT_FALSE(irr::gui::freeTypeRunning());
}

TEST_F(TTFont, TheNullDriversPagesAreSkippedNotDrawnStale)
{
    CGUITTFont* font = make(12);
    ASSERT_TRUE(font);
    font->draw(L"Hello", {0, 0, 200, 20}, irr::video::SColor(255, 255, 255, 255), true, true);
    // A glyph loaded after the first draw lands on the page's image; the texture is never locked here.
    font->draw(L"\u00e9\u00e8", {0, 0, 200, 20}, irr::video::SColor(255, 255, 255, 255));
    // The caller owns this image and drops it below.
    irr::video::IImage* image = font->createGlyphImage(L'H');
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getDimension().Width, irr::u32(font->glyphOf(L'H')->sourceRect.getWidth()));
    irr::u32 ink = 0;
    for (irr::u32 y = 0; y < image->getDimension().Height; ++y)
        for (irr::u32 x = 0; x < image->getDimension().Width; ++x)
            ink += image->getPixel(x, y).getAlpha() > 128;
    // Counts pixels more than about half opaque, so an empty or barely touched cell would not
    // pass.
    EXPECT_GT(ink, 10u) << "the glyph's pixels are on its page";
    image->drop();
    // An index past the last page gives null.
    EXPECT_EQ(font->getPageTexture(99), nullptr);
    font->drop();
}

}

// A font file is read through the bounded reader, whatever stands under its name: a named pipe (or a link to one)
// would hold an ordinary open for ever, a device would be read without end. Each gives no font and one line.
TEST_F(TTFont, OnlyARegularFileIsReadAsAFont)
{
    const std::filesystem::path dir = qvtest::makeTempDir("qvfont");
    // Nobody opens this pipe for writing, so a plain blocking open for reading would never return.
    ASSERT_EQ(mkfifo((dir / "pipe.ttf").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir / "pipe.ttf", dir / "link.ttf");
    // A link to an endless device: what counts is the target's kind, not that the name is a link.
    std::filesystem::create_symlink("/dev/zero", dir / "zero.ttf");
    std::filesystem::create_directory(dir / "folder.ttf");
    qvtest::writeFileBytes(dir / "empty.ttf", "");
    const struct Case {
        const char* name;
        const char* problem;
    } cases[] = {
        {"pipe.ttf", "is not a regular file"}, {"link.ttf", "is not a regular file"},
        {"zero.ttf", "is not a regular file"}, {"folder.ttf", "is not a regular file"},
        {"empty.ttf", "is empty"},
    };
    for (const Case& c : cases) {
        const std::string path = (dir / c.name).string();
        // A new capture for each case, set up before the font is made, so it holds only that
        // case's lines.
        qvtest::LogCapture log;
        CGUITTFont* font = nullptr;
        // The lambda writes to font by reference, so the join has to come before the pointer is
        // read.
        qvtest::TestThread([&] { font = make(16, path); }).join();
        EXPECT_EQ(font, nullptr) << path;
        if (font)
            font->drop();
        ASSERT_EQ(log.lines().size(), 1u) << path << ": " << log.text();
        // The message quotes the path, so the closing quote must be followed directly by the
        // reason.
        EXPECT_NE(log.text().find(path + "\" " + c.problem), std::string::npos) << log.text();
    }
    std::filesystem::remove_all(dir);
}
