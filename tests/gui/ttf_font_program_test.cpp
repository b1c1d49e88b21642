// End to end: the menu's plain button labels (the developer's editor buttons) are drawn in the font list's first
// TrueType font.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <climits>
#include <thread>

#include "tests/support/file_bytes.h"
#include "tests/support/program_folder.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"
#include "tests/support/xwd_image.h"

using namespace std::chrono_literals;

namespace {

constexpr qvtest::Rgb face{20, 160, 60};
constexpr qvtest::Rgb ink{250, 230, 40};

bool same(const qvtest::Rgb& a, const qvtest::Rgb& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

struct Box {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    int pixels = 0;
    void add(int x, int y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
        ++pixels;
    }
    int width() const { return right - left + 1; }
};

// The buttons as bands of face-coloured rows, from the top of the screen down.
std::vector<Box> buttonsOf(const qvtest::XwdImage& image)
{
    std::vector<Box> bands;
    int lastRow = -2;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (!same(image.at(x, y), face))
                continue;
            if (y > lastRow + 1)
                bands.emplace_back();
            bands.back().add(x, y);
            lastRow = y;
        }
    return bands;
}

// Every pixel inside the button that is not its face: the label's ink, blended edges included.
Box inkOf(const qvtest::XwdImage& image, const Box& button, int& blended)
{
    Box box;
    blended = 0;
    for (int y = button.top + 2; y <= button.bottom - 2; ++y)
        for (int x = button.left + 2; x <= button.right - 2; ++x) {
            const qvtest::Rgb pixel = image.at(x, y);
            if (same(pixel, face))
                continue;
            box.add(x, y);
            blended += !same(pixel, ink);
        }
    return box;
}

// The label's width as FreeType lays it out at 12 pixels: advances and kerning, hinted as the font renders.
int freeTypeAdvance(const char* file, const std::u32string& text)
{
    FT_Library library;
    if (FT_Init_FreeType(&library))
        return -1;
    FT_Face ftFace;
    if (FT_New_Face(library, file, 0, &ftFace)) {
        FT_Done_FreeType(library);
        return -1;
    }
    FT_Set_Pixel_Sizes(ftFace, 0, 12);
    long width = 0;
    FT_UInt previous = 0;
    for (const char32_t c : text) {
        const FT_UInt glyph = FT_Get_Char_Index(ftFace, c);
        FT_Vector kerning{};
        if (previous && FT_HAS_KERNING(ftFace))
            FT_Get_Kerning(ftFace, previous, glyph, FT_KERNING_DEFAULT, &kerning);
        FT_Load_Glyph(ftFace, glyph, FT_LOAD_RENDER);
        width += ftFace->glyph->advance.x / 64 + kerning.x / 64;
        previous = glyph;
    }
    FT_Done_Face(ftFace);
    FT_Done_FreeType(library);
    return int(width);
}

TEST(TTFontProgram, TheMenusButtonLabelIsTrueTypeText)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    qvtest::ProgramFolder folder;
    ASSERT_TRUE(folder.problem().empty()) << folder.problem();
    // The editor buttons are plain engine buttons, drawn in the colour file's colours.
    folder.replaceFile("Game Data/skin.txt", "// no elements\n");
    folder.replaceFile("Game Data/gui.txt", "3D-Face: 20,160,60\nButton-Text: 250,230,40\n3D-Highlight: 20,160,60\n"
                                            "3D-Shadow-Dark: 20,160,60\n3D-Shadow-Light: 20,160,60\n");
    qvtest::TempHome home;
    qvtest::RunningProgram program({"+developer", "-verbose"}, qvtest::homeEnvironment(home.path(), x.display()),
                                   folder.program());
    ASSERT_TRUE(program.started()) << program.problem();
    const qvtest::XServer::Window window = x.waitForWindow("Quorvane", 60s);
    ASSERT_NE(window.id, 0u) << program.output();

    qvtest::XwdImage screen;
    std::vector<Box> buttons;
    const bool shown = qvtest::waitUntil([&] {
        std::this_thread::sleep_for(200ms); // a screenshot is a whole program run: not in a tight loop
        std::string why;
        screen = qvtest::captureScreen(x.display(), home.path().string(), why);
        buttons = buttonsOf(screen);
        return !buttons.empty() && buttons.back().pixels > 4000;
    }, 60s);
    ASSERT_TRUE(shown) << "no buttons in the colour file's face colour\n" << program.output();

    int blended = 0;
    // The model editor's button sits on the particle editor's at the bottom right: one band, its upper 25 rows.
    Box modelEditor = buttons.back();
    modelEditor.bottom = modelEditor.top + 24;
    const Box label = inkOf(screen, modelEditor, blended);
    const int expected = freeTypeAdvance("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", U"Model editor");
    ASSERT_GT(expected, 0);
    EXPECT_GT(label.pixels, 40) << "the label has ink";
    EXPECT_NEAR(label.width(), expected, 2) << "the ink spans the label's advance in DejaVu Sans at 12 pixels";
    EXPECT_GT(blended, 5) << "anti-aliased edges: pixels between the ink and the face";

    x.closeWindow(window);
    const qvtest::ProgramEnd end = program.wait(120s);
    EXPECT_TRUE(end.ended) << program.output();
    const std::string log = qvtest::readFileBytes(home.path() / "Documents/My Games/Quorvane/log.txt");
    EXPECT_EQ(log.find("Unable to load font"), std::string::npos) << log;
}

}
