// The skin atlas's elements: the skin file's lines, the table's lifetime and what each kind draws (recorded).
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/gui_state.h"
#include "gui/skin_elements.h"
#include "gui/skin_painter.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"
#include "tests/gui/skin_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/junk_files.h"
#include "tests/support/log_capture.h"

using irr::core::recti;
using irr::video::SColor;

namespace {

// Flattens an element into one line, so that a table row can hold the expected result as plain
// text. The first cast that fits is used, and an element of none of the listed types gives
// "plain". An Area read from 0,0,64,64,8,true gives "Area tex 0,0,64,64 b8 fill1 x0 y0": texture,
// source, border, then its three flags as 0 or 1.
std::string describe(const Skin::Skinnable* s)
{
    // A failed lookup hands in null, so this has to come before the texture is read; rows for
    // refused lines expect "none".
    if (!s)
        return "none";
    // Windows, vectors and gradients leave this out of their text, so their rows say nothing about
    // a texture.
    const std::string tex = s->texture ? " tex" : " notex";
    if (auto* a = dynamic_cast<const Skin::SkinnedArea*>(s))
        return "Area" + tex + " " + qvtest::text(a->source) + " b" + std::to_string(a->border) + " fill"
               + std::to_string(a->fillCentre) + " x" + std::to_string(a->stretchX) + " y" + std::to_string(a->stretchY);
    if (auto* h = dynamic_cast<const Skin::SkinnedHoriz*>(s))
        return "Horiz" + tex + " stretch" + std::to_string(h->stretch) + " " + qvtest::text(h->startCap) + " "
               + qvtest::text(h->middle) + " " + qvtest::text(h->endCap);
    if (auto* v = dynamic_cast<const Skin::SkinnedVert*>(s))
        return "Vert" + tex + " stretch" + std::to_string(v->stretch) + " " + qvtest::text(v->startCap) + " "
               + qvtest::text(v->middle) + " " + qvtest::text(v->endCap);
    if (auto* i = dynamic_cast<const Skin::SkinnedImage*>(s))
        return "Image" + tex + " " + qvtest::text(i->source);
    // Parts are shown as present or not, because a name that was not found leaves a null part:
    // title1 body0 bg1 is a window whose body name was missing.
    if (auto* w = dynamic_cast<const Skin::SkinnedWindow*>(s))
        return "Window title" + std::to_string(w->title != nullptr) + " body" + std::to_string(w->body != nullptr)
               + " bg" + std::to_string(w->background != nullptr) + " " + std::to_string(w->titleHeight) + ","
               + std::to_string(w->bodyTop) + "," + std::to_string(w->backgroundInset);
    if (auto* vec = dynamic_cast<const Skin::SkinnedVector*>(s))
        return "Vector " + std::to_string(vec->items.size());
    if (auto* g = dynamic_cast<const Skin::SkinnedGradient*>(s)) {
        char colours[64];
        // Padding to eight digits keeps the alpha in the first two places. Four colours and three
        // spaces take 35 characters plus the ending zero, which fits the 64 bytes.
        std::snprintf(colours, sizeof colours, "%08X %08X %08X %08X", g->colours[0].color, g->colours[1].color,
                      g->colours[2].color, g->colours[3].color);
        return "Gradient base" + std::to_string(g->base != nullptr) + " p" + std::to_string(g->placement) + " "
               + colours;
    }
    return "plain";
}

using SkinElements = qvtest::SkinFixture;

// A skin file of junk (random bytes, an image, nothing) costs one line naming it, never silence.
TEST_F(SkinElements, AJunkSkinFileSaysSoOnce)
{
    for (const qvtest::JunkFile& junk : qvtest::junkFiles()) {
        SCOPED_TRACE(junk.kind);
        qvtest::LogCapture log;
        load(junk.bytes);
        ASSERT_EQ(log.lines().size(), 1u) << log.text();
        EXPECT_NE(log.text().find(file() + "("), std::string::npos) << log.text();
        // Loads add to the table, so each kind of junk has to start from an emptied one.
        clearSkins();
    }
}

// A strip's caps are cut from its ends: 0,0,32,8 with a cap of 4 gives 0,0,4,8, then 4,0,28,8,
// then 28,0,32,8. An area's flags are set by true or TRUE, while "yes" reads as false. Six-digit
// colours get full alpha, eight-digit ones keep theirs, and texts such as F00 or xyz become
// FFFFFFFF.
TEST_F(SkinElements, EachLineKindStoresItsElementOrSaysWhy)
{
    const struct {
        const char* file; // after "Material: atlas"
        // For the line without a colon this is the whole rest of the line, to show that nothing
        // was stored under that name either.
        const char* name;
        const char* stored;
        // Compared with the whole log text, except when it starts with '(': then it is only a part
        // that has to occur, because the full line also carries the path of the skin file.
        const char* logged;
    } cases[] = {
        {"Area A: 0,0,64,64,8,true", "A", "Area tex 0,0,64,64 b8 fill1 x0 y0", ""},
        {"Area A: 0,0,64,64,8,true,true", "A", "Area tex 0,0,64,64 b8 fill1 x1 y0", ""},
        {"Area A: 0,0,64,64,8,true,false,TRUE", "A", "Area tex 0,0,64,64 b8 fill1 x0 y1", ""},
        {"Area A: 0,0,64,64,8,yes,true,true,true", "A", "Area tex 0,0,64,64 b8 fill0 x1 y1", ""},
        {"Horiz A: 0,0,32,8,4", "A", "Horiz tex stretch1 0,0,4,8 4,0,28,8 28,0,32,8", ""},
        {"Horiz A: 0,0,32,8,4,false", "A", "Horiz tex stretch0 0,0,4,8 4,0,28,8 28,0,32,8", ""},
        {"Vert A: 0,0,8,32,4", "A", "Vert tex stretch1 0,0,8,4 0,4,8,28 0,28,8,32", ""},
        {"Image A: 1,2,3,4", "A", "Image tex 1,2,3,4", ""},
        {"Area A: 0,0,64,64", "A", "none", "Skin Error: Invalid argument list for area.\n"},
        {"Horiz A: 0,0,32,8", "A", "none", "Skin Error: Invalid argument list for area.\n"},
        {"Vert A: 0,0,8,32", "A", "none", "Skin Error: Invalid argument list for area.\n"},
        {"Image A: 1,2,3", "A", "none", "Skin Error: Invalid argument list for image.\n"},
        {"Window A: T,1,B,2,G", "A", "none", "Skin Error: Invalid argument list for window.\n"},
        {"Image T: 0,0,1,1\nWindow A: T, 20, Missing, 3, T, 2", "A", "Window title1 body0 bg1 20,3,2", ""},
        {"Image P: 0,0,1,1\nImage Q: 2,2,3,3\nVector A: P, Missing, Q", "A", "Vector 2", ""},
        {"Gradient A: 0,0,1,1,0,FF0000,FF0000,FF0000", "A", "none", "Skin Error: Invalid argument list for gradient.\n"},
        {"Gradient A: B,0,0,1,1,0,FF0000,FF0000,FF0000,FF0000,1", "A", "none",
         "Skin Error: Invalid argument list for gradient.\n"},
        {"Gradient A: 0,0,1,1,3,FF0000,F00,80102030,xyz", "A", "Gradient base0 p3 FFFF0000 FFFFFFFF 80102030 FFFFFFFF", ""},
        {"Image B: 0,0,1,1\nGradient A: B,0,0,1,1,0,1,2,3,4", "A", "Gradient base1 p0 FFFFFFFF FFFFFFFF FFFFFFFF FFFFFFFF", ""},
        {"area A: 0,0,64,64,8,true", "A", "none", "(2) error SK001: Skipped 1 line(s) that are not skin lines"},
        {"Area Two Words: 0,0,64,64,8,true", "Two Words", "Area tex 0,0,64,64 b8 fill1 x0 y0", ""},
        {"Area: 0,0,64,64,8,true", "", "none", ""},
        {"Area A 0,0,64,64,8,true", "A 0,0,64,64,8,true", "none",
         "(2) error SK001: Skipped 1 line(s) that are not skin lines"},
        {"Image A: 0,0,1,1\nImage A: 5,5,6,6", "A", "Image tex 5,5,6,6", ""},
        {"Image A: 1,,2, ,3,4 // empty parts are dropped", "A", "Image tex 1,2,3,4", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        qvtest::LogCapture log;
        load(std::string("Material: atlas\n") + c.file + "\n");
        EXPECT_EQ(describe(findSkinnable(c.name)), c.stored);
        // An empty expectation can be indexed too: its first character is the ending zero, so it
        // goes to the exact comparison and demands a silent load.
        if (c.logged[0] == '(') // a line that is no skin line: counted in one line naming the file
            EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        else
            EXPECT_EQ(log.text(), c.logged);
        // Without this, a row expecting "none" would find the A stored by a row before it.
        clearSkins();
    }
}

// A number beyond any texture (one that wraps into int, or whose sums overflow when the element draws) costs its
// line, with the file's line; one within the limit still reads.
TEST_F(SkinElements, AValueBeyondAnyTextureCostsItsLineWithADataError)
{
    // Too large for a 64-bit integer as well, so a wider type alone would not hold it.
    const std::string huge = "9999999999999999999999999999999999999999999999"; // 46 digits
    const struct {
        std::string line;
        const char* stored;
        // When two values are out of range only the first is named: the Horiz row reports
        // 2147483647, not its cap. 4294967298 is 2 to the power 32 plus 2, which would pass as 2
        // if cut to 32 bits. An area's border may not be negative, unlike a coordinate. The last
        // row holds both limits and is stored, so the range includes its ends.
        std::string logged; // after "skin.txt(2) error Sk001: "
    } cases[] = {
        {"Horiz A: 0,0,2147483647,8,-2147483647", "none", "Value Out Of Range: '2147483647' (-65536 to 65536)"},
        {"Vert A: 0,0,8,32," + huge, "none", "Value Out Of Range: '" + huge + "' (-65536 to 65536)"},
        {"Area A: 0,0,64,65537,8,true", "none", "Value Out Of Range: '65537' (-65536 to 65536)"},
        {"Area A: 0,0,64,64,-8,true", "none", "Value Out Of Range: '-8' (0 to 65536)"},
        {"Area A: 0,0,64,64," + huge + ",true", "none", "Value Out Of Range: '" + huge + "' (0 to 65536)"},
        {"Image A: -70000,0,1,1", "none", "Value Out Of Range: '-70000' (-65536 to 65536)"},
        {"Image T: 0,0,1,1\nWindow A: T, 20, T, 3, T, 4294967298", "none",
         "Value Out Of Range: '4294967298' (-65536 to 65536)"},
        {"Gradient A: 0," + huge + ".5,1,1,0,FF0000,FF0000,FF0000,FF0000", "none",
         "Value Out Of Range: '" + huge + ".5' (-65536 to 65536)"},
        {"Image A: -65536,0,65536,1", "Image tex -65536,0,65536,1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        qvtest::LogCapture log;
        load("Material: atlas\n" + c.line + "\n");
        EXPECT_EQ(describe(findSkinnable(L"A")), c.stored);
        const int lineOfA = c.line.find("\n") == std::string::npos ? 2 : 3;
        EXPECT_EQ(log.text(), c.logged.empty() ? std::string()
                                               : file() + "(" + std::to_string(lineOfA) + ") error Sk001: " + c.logged
                                                     + "\n");
        clearSkins();
    }
}

// A tile of a pixel or two tiled pixel by pixel costs a draw call per pixel of the area (a frame many times slower
// than with a real skin): below four pixels the run is stretched, which looks the same for a one-pixel tile.
TEST_F(SkinElements, ATinyTileIsStretchedNotDrawnPixelByPixel)
{
    // Each element asks for tiling with a tile under four pixels: Dot has one pixel and no border,
    // Small has 7 - 2 * 2 = 3, Line has 10 - 2 * 4 = 2 between its caps.
    load("Material: atlas\n"
         "Area Dot: 5,5,6,6,0,true\n"
         "Area Small: 0,0,7,7,2,true\n" // a 3-pixel tile between 2-pixel borders
         "Horiz Line: 0,0,10,4,4,false\n"); // a 2-pixel middle
    const struct {
        const char* element;
        recti into;
        // Order counts: an area draws its corners clockwise from the upper left, then the top,
        // bottom, left and right edges, then the centre; a strip draws both caps before the
        // middle. Dot's corners and edges are empty rectangles, yet they are still sent. Tiled,
        // its centre alone would take 1000 * 800 = 800000 pieces instead of one.
        std::vector<std::string> pieces;
    } cases[] = {
        {"Dot", {0, 0, 1000, 800},
         {"0,0,0,0 <- 5,5,5,5", "1000,0,1000,0 <- 6,5,6,5", "1000,800,1000,800 <- 6,6,6,6", "0,800,0,800 <- 5,6,5,6",
          "0,0,1000,0 <- 5,5,6,5", "0,800,1000,800 <- 5,6,6,6", "0,0,0,800 <- 5,5,5,6", "1000,0,1000,800 <- 6,5,6,6",
          "0,0,1000,800 <- 5,5,6,6"}},
        {"Small", {0, 0, 600, 400},
         {"0,0,2,2 <- 0,0,2,2", "598,0,600,2 <- 5,0,7,2", "598,398,600,400 <- 5,5,7,7", "0,398,2,400 <- 0,5,2,7",
          "2,0,598,2 <- 2,0,5,2", "2,398,598,400 <- 2,5,5,7", "0,2,2,398 <- 0,2,2,5", "598,2,600,398 <- 5,2,7,5",
          "2,2,598,398 <- 2,2,5,5"}},
        {"Line", {0, 0, 900, 4}, {"0,0,4,4 <- 0,0,4,4", "896,0,900,4 <- 6,0,10,4", "4,0,896,4 <- 4,0,6,4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        drawn.clear();
        findSkinnable(irr::core::stringw(c.element))->draw(c.into, SColor(0xFFFFFFFF), nullptr, 0);
        EXPECT_EQ(pieces(), c.pieces);
    }
}

// A Material line applies to the elements after it, not to those before. An element without a
// texture is still stored and can be looked up, but drawing it sends nothing to the painter.
TEST_F(SkinElements, AnElementBeforeAnyMaterialDrawsNothing)
{
    load("Image Early: 0,0,4,4\nMaterial: atlas\nImage Late: 0,0,4,4\n");
    EXPECT_EQ(describe(findSkinnable(L"Early")), "Image notex 0,0,4,4");
    findSkinnable(L"Early")->draw({0, 0, 10, 10}, SColor(0xFFFFFFFF), nullptr, 0);
    EXPECT_TRUE(drawn.empty());
    findSkinnable(L"Late")->draw({0, 0, 10, 10}, SColor(0xFFFFFFFF), nullptr, 0);
    EXPECT_EQ(drawn.size(), 1u);
}

// The two ways of loading have different fallbacks: with false an unknown material gives the
// registry's errorTexture, with true it gives the first texture of errorMaterial(), or null if
// there is no such material.
TEST_F(SkinElements, MaterialsAndTexturesMissingFromTheRegistryGiveTheErrorOnes)
{
    load("Material: nothing by that name\nImage A: 0,0,4,4\n");
    EXPECT_EQ(findSkinnable(L"A")->texture, renderState.resources.errorTexture);
    clearSkins();
    loadSkinFile(file().c_str(), true);
    const irr::video::SMaterial* error = errorMaterial();
    EXPECT_EQ(findSkinnable(L"A")->texture, error ? error->getTexture(0) : nullptr);
}

// Follows the default element through its life: none after a file that could not be found, one
// after the first real load, none after the clear. findSkinnableOrDefault() falls back to it, so
// that call can return null as well while nothing is loaded.
TEST_F(SkinElements, LookupsDefaultsAndClearing)
{
    loadSkinFile((folder.path() / "absent.txt").c_str(), false);
    EXPECT_EQ(guiState.defaultSkinnable, nullptr) << "a missing file makes no default";
    load("Material: atlas\nImage A: 0,0,4,4\n");
    EXPECT_EQ(findSkinnable(L"B"), nullptr);
    // Has to come before the comparison, which would also hold if both sides were null.
    ASSERT_NE(findSkinnableOrDefault(L"B"), nullptr);
    EXPECT_EQ(findSkinnableOrDefault(L"B"), guiState.defaultSkinnable);
    findSkinnableOrDefault(L"B")->draw({0, 0, 10, 10}, SColor(0xFFFFFFFF), nullptr, 0);
    EXPECT_TRUE(drawn.empty()) << "the default draws nothing";
    EXPECT_EQ(findSkinnableOrDefault(L"A"), findSkinnable(L"A"));
    clearSkins();
    EXPECT_EQ(findSkinnable(L"A"), nullptr);
    EXPECT_EQ(findSkinnableOrDefault(L"B"), nullptr);
    EXPECT_TRUE(guiState.skinTable.empty());
}

// The replaced element must stay alive for the vector that took it (under ASan a freed one fails here).
TEST_F(SkinElements, AReplacedElementLivesUntilTheClear)
{
    // V takes the element that P names when its line is read, the one with source 0,0,1,1. The
    // later P replaces the table's entry and leaves V as it is.
    load("Material: atlas\nImage P: 0,0,1,1\nVector V: P\nImage P: 5,5,6,6\n");
    findSkinnable(L"V")->draw({0, 0, 10, 10}, SColor(0xFFFFFFFF), nullptr, 0);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].source, recti(0, 0, 1, 1)) << "the vector keeps the element it named";
    // A second load of an existing file replaces the default too, which elements may hold as well.
    const Skin::Skinnable* firstDefault = guiState.defaultSkinnable;
    load("Material: atlas\nImage Q: 0,0,1,1\n");
    EXPECT_NE(guiState.defaultSkinnable, firstDefault);
    // No result is compared: the call itself needs the old default to be alive, so a replaced
    // default has to be kept until clearSkins().
    firstDefault->draw({0, 0, 10, 10}, SColor(0xFFFFFFFF), nullptr, 0);
    EXPECT_NE(findSkinnable(L"V"), nullptr) << "a second load adds to the first";
}

struct DrawCase {
    const char* element;
    recti into;
    // Picks the item of a vector. V holds T and B, as Missing is skipped, so 1 draws B, while 2
    // and -1 are out of range and draw nothing.
    int index;
    std::vector<std::string> pieces; // "destination <- source" or "gradient destination"
};

// Tiled has a 4-pixel tile; across 14 pixels with borders of 4 the run is 6 wide, so it takes one
// whole tile and a rest cut to 2 pixels (source 4 to 6). Narrow goes into 8 by 8, where the
// borders meet and only the corners are left. The window is sent back to front: background, body,
// title. Its body starts 12 below the top and the background lies 3 inside that body, hence
// 3,15,97,47.
TEST_F(SkinElements, EachKindDrawsItsPieces)
{
    load("Material: atlas\n"
         "Area Tiled: 0,0,12,12,4,true\n"
         "Area Empty: 0,0,8,8,4,false\n"       // borders eat the whole source: nothing to tile
         "Area Narrow: 0,0,12,12,4,false\n"
         "Area Stretched: 0,0,12,12,4,true,true,true\n"
         "Horiz Strip: 0,0,32,8,4,false\n"
         "Horiz Stretch: 0,0,32,8,4\n"
         "Horiz Capped: 0,0,8,8,4,false\n"      // caps as wide as the strip: the middle has no width
         "Vert Column: 0,0,8,32,4\n"
         "Image T: 0,0,2,2\nImage B: 4,4,6,6\nImage G: 8,8,10,10\n"
         "Window W: T, 10, B, 12, G, 3\n"
         "Vector V: T, Missing, B\n"
         "Gradient P0: 0.25,0.5,0.75,1,0,FF0000,FF0000,FF0000,FF0000\n"
         "Gradient P1: 10,20,30,40,1,FF0000,FF0000,FF0000,FF0000\n"
         "Gradient P2: -0.5,10,20,-0.25,2,FF0000,FF0000,FF0000,FF0000\n"
         "Gradient P3: 10,-20,-30,40,3,FF0000,FF0000,FF0000,FF0000\n"
         "Gradient P4: 0.5,-0.5,50,-10,4,FF0000,FF0000,FF0000,FF0000\n"
         "Gradient P7: 1,2,3,4,7,FF0000,FF0000,FF0000,FF0000\n"
         "Gradient OnBase: T,0,0,1,1,0,FF0000,FF0000,FF0000,FF0000\n");
    // The P gradients go into 100,200,300,300, which is 200 by 100. Placement 0 takes fractions of
    // the size: 100 + 0.25 * 200 = 150. Placement 1 takes pixels in from each side: 300 - 30 =
    // 270. In 2 a negative value is a fraction and a positive one pixels, both from the upper
    // left: -0.5 gives 200 and 20 gives 120. In 3 a negative value counts pixels back from the far
    // side: 300 - 20 = 280. With 7 the result is an empty rectangle at the upper left corner.
    const std::vector<DrawCase> cases = {
        {"Tiled", {0, 0, 14, 12}, 0,
         {"0,0,4,4 <- 0,0,4,4", "10,0,14,4 <- 8,0,12,4", "10,8,14,12 <- 8,8,12,12", "0,8,4,12 <- 0,8,4,12",
          "4,0,8,4 <- 4,0,8,4", "4,8,8,12 <- 4,8,8,12", "8,0,10,4 <- 4,0,6,4", "8,8,10,12 <- 4,8,6,12",
          "0,4,4,8 <- 0,4,4,8", "10,4,14,8 <- 8,4,12,8", "4,4,8,8 <- 4,4,8,8", "8,4,10,8 <- 4,4,6,8"}},
        {"Empty", {0, 0, 20, 8}, 0,
         {"0,0,4,4 <- 0,0,4,4", "16,0,20,4 <- 4,0,8,4", "16,4,20,8 <- 4,4,8,8", "0,4,4,8 <- 0,4,4,8",
          "4,0,16,4 <- 4,0,4,4", "4,4,16,8 <- 4,4,4,8"}},
        {"Narrow", {0, 0, 8, 8}, 0,
         {"0,0,4,4 <- 0,0,4,4", "4,0,8,4 <- 8,0,12,4", "4,4,8,8 <- 8,8,12,12", "0,4,4,8 <- 0,8,4,12"}},
        {"Stretched", {0, 0, 20, 30}, 0,
         {"0,0,4,4 <- 0,0,4,4", "16,0,20,4 <- 8,0,12,4", "16,26,20,30 <- 8,8,12,12", "0,26,4,30 <- 0,8,4,12",
          "4,0,16,4 <- 4,0,8,4", "4,26,16,30 <- 4,8,8,12", "0,4,4,26 <- 0,4,4,8", "16,4,20,26 <- 8,4,12,8",
          "4,4,16,26 <- 4,4,8,8"}},
        {"Strip", {10, 10, 40, 30}, 0,
         {"10,10,14,18 <- 0,0,4,8", "36,10,40,18 <- 28,0,32,8", "14,10,36,30 <- 4,0,26,8"}},
        {"Stretch", {0, 0, 50, 8}, 0, {"0,0,4,8 <- 0,0,4,8", "46,0,50,8 <- 28,0,32,8", "4,0,46,8 <- 4,0,28,8"}},
        {"Capped", {0, 0, 30, 8}, 0, {"0,0,4,8 <- 0,0,4,8", "26,0,30,8 <- 4,0,8,8", "4,0,26,8 <- 4,0,4,8"}},
        {"Column", {0, 0, 10, 40}, 0, {"0,0,8,4 <- 0,0,8,4", "0,36,8,40 <- 0,28,8,32", "0,4,10,36 <- 0,4,8,28"}},
        {"W", {0, 0, 100, 50}, 0, {"3,15,97,47 <- 8,8,10,10", "0,12,100,50 <- 4,4,6,6", "0,0,100,10 <- 0,0,2,2"}},
        {"V", {0, 0, 5, 5}, 1, {"0,0,5,5 <- 4,4,6,6"}},
        {"V", {0, 0, 5, 5}, 2, {}},
        {"V", {0, 0, 5, 5}, -1, {}},
        {"P0", {100, 200, 300, 300}, 0, {"gradient 150,250,250,300"}},
        {"P1", {100, 200, 300, 300}, 0, {"gradient 110,220,270,260"}},
        {"P2", {100, 200, 300, 300}, 0, {"gradient 200,210,120,225"}},
        {"P3", {100, 200, 300, 300}, 0, {"gradient 110,280,270,240"}},
        {"P4", {100, 200, 300, 300}, 0, {"gradient 200,150,150,290"}},
        {"P7", {100, 200, 300, 300}, 0, {"gradient 100,200,100,200"}},
        {"OnBase", {0, 0, 10, 10}, 0, {"0,0,10,10 <- 0,0,2,2", "gradient 0,0,10,10"}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " index " + std::to_string(c.index));
        drawn.clear();
        const Skin::Skinnable* element = findSkinnable(irr::core::stringw(c.element));
        // Stops at a name that is not in the table before the pointer is used.
        ASSERT_NE(element, nullptr);
        element->draw(c.into, SColor(0xFF336699), nullptr, c.index);
        EXPECT_EQ(pieces(), c.pieces);
    }
}

// The base is drawn first, so drawn[0] is the image and drawn[1] the gradient over it. The tint
// goes to the image; the gradient keeps the colours of its line, with alpha FF although the tint
// has 80. The clip reaches both.
TEST_F(SkinElements, PiecesCarryTheTintAndTheClipAndGradientsTheirOwnColours)
{
    load("Material: atlas\nImage I: 0,0,4,4\nGradient G: I,0,0,1,1,0,FF0000,00FF00,0000FF,FFFFFF\n");
    const recti clip(1, 2, 3, 4);
    findSkinnable(L"G")->draw({0, 0, 10, 10}, SColor(0x80336699), &clip, 0);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].tint.color, 0x80336699u);
    EXPECT_EQ(drawn[0].clip, clip);
    EXPECT_EQ(drawn[0].texture, atlas);
    EXPECT_EQ(drawn[1].gradient[0].color, 0xFFFF0000u);
    EXPECT_EQ(drawn[1].gradient[3].color, 0xFFFFFFFFu);
    EXPECT_EQ(drawn[1].clip, clip);
}

}
