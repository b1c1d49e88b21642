// The program's GUI skin and its colour file, on the null driver, with the drawing recorded.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/skin.h"
#include "gui/skin_painter.h"
#include "tests/gui/sized_texture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/junk_files.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"

using irr::core::recti;
using irr::video::SColor;

namespace {

using qvtest::SizedTexture;

// One recorded painter call. Members that a call does not supply mean nothing: a sprite has no
// place here and an image no colour, so read them according to the kind in the first member.
struct Drawn {
    std::string what; // "rect" or "image"
    recti where;
    SColor colour;
    irr::video::ITexture* texture = nullptr;
    unsigned sprite = 0;
};

// Adds one entry for every painter call, in order, so a later entry lies on top of an earlier one.
// Clips and sprite positions are not kept, and of a gradient only the first colour is.
class RecordingPainter : public ISkinPainter {
public:
    explicit RecordingPainter(std::vector<Drawn>& into)
        : drawn(into)
    {
    }
    void fillRect(SColor colour, const recti& rect, const recti*) override { drawn.push_back({"rect", rect, colour}); }
    void drawImage(irr::video::ITexture* texture, const recti& destination, const recti*) override
    {
        drawn.push_back({"image", destination, {}, texture});
    }
    void drawSprite(irr::gui::IGUISpriteBank*, unsigned index, irr::core::position2di, const recti*, SColor,
        unsigned, unsigned, bool) override
    {
        drawn.push_back({"sprite", {}, {}, nullptr, index});
    }
    void drawImagePart(irr::video::ITexture* texture, const recti& destination, const recti&, const recti*,
        SColor tint) override
    {
        drawn.push_back({"image part", destination, tint, texture});
    }
    void fillGradient(const SColor (&colours)[4], const recti& rect, const recti*) override
    {
        drawn.push_back({"gradient", rect, colours[0]});
    }

private:
    std::vector<Drawn>& drawn;
};

class GuiSkin : public testing::Test {
protected:
    void SetUp() override
    {
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_TRUE(device);
        gui = device->getGUIEnvironment();
        // The painter handed over here refers to drawn. TearDown drops the device and with it the
        // skin while the fixture's members still exist.
        irr::gui::IGUISkin* skin = createGuiSkin(gui, std::make_unique<RecordingPainter>(drawn));
        gui->setSkin(skin);
        // setSkin() takes a reference of its own, so the one from the creation is given back and
        // the environment alone keeps the skin alive.
        skin->drop();
    }
    void TearDown() override { device->drop(); }

    irr::gui::IGUISkin* skin() const { return gui->getSkin(); }
    // Loads a colour file of `text`; returns what it printed.
    std::string load(const std::string& text)
    {
        const auto file = folder.path() / "gui.txt";
        qvtest::writeFileBytes(file, text);
        // Started right before the load and ended right after it, since GoogleTest allows only one
        // capture of stdout at a time.
        testing::internal::CaptureStdout();
        loadGuiSkinFile(gui, file.c_str());
        return testing::internal::GetCapturedStdout();
    }

    irr::IrrlichtDevice* device = nullptr;
    irr::gui::IGUIEnvironment* gui = nullptr;
    std::vector<Drawn> drawn;
    qvtest::TempHome folder;
};

// Three numbers are red, green and blue and keep the alpha the colour had, here 80; four numbers
// begin with the alpha. Each is cut to its low eight bits: 256 becomes 00 and 300 becomes 2C. The
// minus sign of -7 is ignored, giving 07. Refused lines leave the colour as it was.
TEST_F(GuiSkin, ColourLinesSetTheirColourOrSayWhy)
{
    const struct {
        const char* line;
        irr::u32 expected; // the button text colour after the line; it starts as 0x80102030
        const char* printed;
    } cases[] = {
        {"Button-Text: 255,0,0", 0x80FF0000, ""},
        {"Button-Text: 128,255,0,0", 0x80FF0000, ""},
        {"Button-Text: 0, 0, 255, 0", 0x0000FF00, ""},
        {"Button-Text: 256,300,1", 0x80002C01, ""},
        {"Button-Text: 1,2,3,4,5", 0x0102032D, ""}, // the last part keeps its commas: "4,5" reads 45
        {"Button-Text: -7,2,3", 0x80070203, ""},
        {"Button-Text: 0,0,0 // black", 0x80000000, ""},
        {"Button-Text: 255", 0x80102030, "Bad Color for Button-Text: '255' not formatted correctly\n"},
        {"Button-Text: 255,0", 0x80102030, "Bad Color for Button-Text: '255,0' not formatted correctly\n"},
        {"button-text: 1,2,3", 0x80102030, "GUI Skin Error: 'button-text' Unrecognized"},
        {": 1,2,3", 0x80102030, ""},
        {"Button-Text:", 0x80102030, ""},
        {"Button-Text 1,2,3", 0x80102030, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Reset for each row, since a line with three numbers keeps the alpha left behind by the
        // row before.
        skin()->setColor(irr::gui::EGDC_BUTTON_TEXT, SColor(0x80102030));
        EXPECT_EQ(load(std::string(c.line) + "\n"), c.printed);
        EXPECT_EQ(skin()->getColor(irr::gui::EGDC_BUTTON_TEXT).color, c.expected);
    }
}

// Each key writes its own position in the list as red, so a key that sets a wrong slot, or two
// that share one, give a wrong number: Active-Border is number 5, counted from 0, and has to read
// 1,5,9,9.
TEST_F(GuiSkin, EveryKeySetsItsOwnColour)
{
    const std::pair<const char*, irr::gui::EGUI_DEFAULT_COLOR> keys[] = {
        {"3D-Shadow-Dark", irr::gui::EGDC_3D_DARK_SHADOW}, {"3D-Shadow-Light", irr::gui::EGDC_3D_SHADOW}, {"3D-Face", irr::gui::EGDC_3D_FACE},
        {"3D-Highlight", irr::gui::EGDC_3D_HIGH_LIGHT}, {"3D-Light", irr::gui::EGDC_3D_LIGHT},
        {"Active-Border", irr::gui::EGDC_ACTIVE_BORDER}, {"Active-Caption", irr::gui::EGDC_ACTIVE_CAPTION},
        {"Button-Text", irr::gui::EGDC_BUTTON_TEXT}, {"Button-Grayed-Text", irr::gui::EGDC_GRAY_TEXT},
        {"Highlight", irr::gui::EGDC_HIGH_LIGHT}, {"Highlight-Text", irr::gui::EGDC_HIGH_LIGHT_TEXT},
        {"Inactive-Border", irr::gui::EGDC_INACTIVE_BORDER}, {"Inactive-Caption", irr::gui::EGDC_INACTIVE_CAPTION},
        {"Tooltip-Text", irr::gui::EGDC_TOOLTIP}, {"Tooltip-Background", irr::gui::EGDC_TOOLTIP_BACKGROUND},
        {"Scrollbar", irr::gui::EGDC_SCROLLBAR}, {"Window-Background", irr::gui::EGDC_WINDOW},
        {"Window-Buttons", irr::gui::EGDC_WINDOW_SYMBOL}, {"Icon", irr::gui::EGDC_ICON},
        {"Icon-Highlight", irr::gui::EGDC_ICON_HIGH_LIGHT}};
    std::string file;
    for (unsigned i = 0; i < std::size(keys); ++i)
        file += std::string(keys[i].first) + ": 1," + std::to_string(i) + ",9,9\n";
    const SColor workspace = skin()->getColor(irr::gui::EGDC_APP_WORKSPACE);
    EXPECT_EQ(load(file), "");
    for (unsigned i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(skin()->getColor(keys[i].second).color, SColor(1, i, 9, 9).color) << keys[i].first;
    EXPECT_EQ(skin()->getColor(irr::gui::EGDC_APP_WORKSPACE).color, workspace.color) << "no key sets it";
}

// A colour file of junk (random bytes, an image, nothing) costs one line naming it in the log, never silence.
TEST_F(GuiSkin, AJunkColourFileSaysSoOnce)
{
    for (const qvtest::JunkFile& junk : qvtest::junkFiles()) {
        SCOPED_TRACE(junk.kind);
        qvtest::LogCapture log;
        load(junk.bytes);
        ASSERT_EQ(log.lines().size(), 1u) << log.text();
        EXPECT_NE(log.text().find("gui.txt("), std::string::npos) << log.text();
    }
}

// The whole of each numbered line a damaged colour file costs (CR LF ends, no line end at the end, a NUL byte), from
// the file's name on.
TEST_F(GuiSkin, DamagedColourFilesLogTheseLinesWordForWord)
{
    // Built by length, because a literal with a zero in it would end there when joined as a char
    // pointer.
    const std::string nul(1, '\0');
    const struct {
        const char* what;
        std::string text;
        std::string logged;
        irr::u32 colour;
    } cases[] = {
        {"CR LF and no end", "Button-Text: 1,2,3\r\nno colon\r\n: 5\r\n\r\nButton-Text: 4,5,6", 
         "gui.txt(2) error GS001: Skipped 2 line(s) that are not 'key: value' lines\n", 0x80040506},
        {"a NUL byte past the head", "// a head longer than thirty-two bytes\nButton-Text: 7,8,9\nx" + nul + "y\n",
         "gui.txt(3) error GS001: Skipped 1 line(s) that are not 'key: value' lines\n", 0x80070809},
        {"an empty file", "", "gui.txt(1) error GS002: The file is empty or cannot be read: the interface keeps its "
         "colours\n", 0x80102030},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        skin()->setColor(irr::gui::EGDC_BUTTON_TEXT, SColor(0x80102030));
        qvtest::LogCapture log;
        load(c.text);
        std::string logged = log.text();
        // Cuts off the path of the temporary folder. If the name is missing, find() gives npos and
        // everything is erased, so the comparison below fails.
        logged.erase(0, logged.find("gui.txt("));
        EXPECT_EQ(logged, c.logged);
        EXPECT_EQ(skin()->getColor(irr::gui::EGDC_BUTTON_TEXT).color, c.colour);
    }
}

TEST_F(GuiSkin, AMissingFileChangesNothing)
{
    const SColor before = skin()->getColor(irr::gui::EGDC_3D_FACE);
    testing::internal::CaptureStdout();
    loadGuiSkinFile(gui, (folder.path() / "none.txt").c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(skin()->getColor(irr::gui::EGDC_3D_FACE).color, before.color);
}

// Each line adds its texture to the skin's sprite bank and points the slot at the index it got.
// Two lines for one slot therefore add textures at before and before + 1, and the slot ends on the
// second; the first stays in the bank.
TEST_F(GuiSkin, AWindowBackgroundLineAppendsItsImageAndTheLastOneCounts)
{
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    for (const char* name : {"a.png", "b.png"}) {
        irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, {2, 2});
        image->fill(SColor(255, 1, 2, 3));
        ASSERT_TRUE(driver->writeImageToFile(image, (folder.path() / name).c_str()));
        image->drop();
    }
    irr::gui::IGUISpriteBank* bank = skin()->getSpriteBank();
    ASSERT_NE(bank, nullptr);
    const irr::u32 before = bank->getTextureCount();
    const std::string a = (folder.path() / "a.png").string(), b = (folder.path() / "b.png").string();
    const std::string printed = load("WinBG_TopEdge: " + a + "\nWinBG_TopEdge: " + b + "\n");
    EXPECT_EQ(printed.find("Error"), std::string::npos) << printed;
    EXPECT_EQ(bank->getTextureCount(), before + 2);
    EXPECT_EQ(skin()->getIcon(irr::gui::EGUI_DEFAULT_ICON(WinBG_TopEdge)), before + 1);
    // Ties the slot's number to the right picture, not only to the right position in the bank.
    EXPECT_EQ(bank->getTexture(before + 1)->getName().getPath(), driver->getTexture(b.c_str())->getName().getPath());
}

// Corners keep their size, edges stretch along the sides and the centre fills the rest; a missing piece draws the
// plain bevel instead.
TEST_F(GuiSkin, WindowBackgroundsAreDrawnInNinePieces)
{
    irr::gui::IGUISpriteBank* bank = skin()->getSpriteBank();
    std::vector<SizedTexture*> pieces;
    // In slot order: corners upper left, upper right, lower left and lower right, then the top,
    // left, right and bottom edges, then the centre. The corners all differ in size, so a swapped
    // pair shows up in the expected rectangles.
    const irr::core::dimension2du sizes[9] = {{6, 5}, {7, 5}, {6, 4}, {7, 4}, {1, 5}, {6, 1}, {7, 1}, {1, 4}, {1, 1}};
    for (unsigned i = 0; i < 9; ++i) {
        pieces.push_back(new SizedTexture(sizes[i].Width, sizes[i].Height));
        bank->addTexture(pieces.back());
        // The bank keeps its own reference, so the pointers in pieces stay valid as long as the
        // bank holds the textures.
        pieces.back()->drop();
        if (i < 8) {
            drawn.clear();
            // Drawn before this round's slot is set, so only i pieces are in place and the plain
            // drawing, which starts with a filled rectangle, is expected.
            skin()->draw3DWindowBackground(nullptr, false, SColor(), {0, 0, 100, 60});
            EXPECT_EQ(drawn[0].what, "rect") << "no image while a piece is missing";
        }
        // The slot holds an index into the bank's textures, and the one just added is the last.
        skin()->setIcon(irr::gui::EGUI_DEFAULT_ICON(WinBG_TopLeftCorner + i), bank->getTextureCount() - 1);
    }
    drawn.clear();
    skin()->draw3DWindowBackground(nullptr, false, SColor(), {10, 20, 110, 80});
    // For the window 10,20,110,80 the left column ends at 10 + 6 = 16, the right one starts at 110
    // - 7 = 103, the top row ends at 20 + 5 = 25 and the bottom one starts at 80 - 4 = 76. The
    // edges and the centre lie between these four lines.
    const recti expected[9] = {{10, 20, 16, 25}, {103, 20, 110, 25}, {10, 76, 16, 80}, {103, 76, 110, 80},
        {16, 20, 103, 25}, {10, 25, 16, 76}, {103, 25, 110, 76}, {16, 76, 103, 80}, {16, 25, 103, 76}};
    ASSERT_EQ(drawn.size(), 9u);
    for (unsigned i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn[i].texture, pieces[i]);
        EXPECT_EQ(drawn[i].where, expected[i]);
    }
    drawn.clear();
    // Smaller than its corners, which need 6 + 7 = 13 across and 5 + 4 = 9 down. Each piece must
    // still overlap the window or have no area.
    skin()->draw3DWindowBackground(nullptr, false, SColor(), {0, 0, 8, 6});
    for (const Drawn& d : drawn)
        EXPECT_TRUE(recti(0, 0, 8, 6).isRectCollided(d.where) || d.where.getArea() == 0) << "inside the window";
}

// The face has to be the first fill and cover the whole button, as whatever is drawn after it lies
// on top.
TEST_F(GuiSkin, ButtonsAreFacedInTheFaceColour)
{
    skin()->setColor(irr::gui::EGDC_3D_FACE, SColor(255, 1, 2, 3));
    skin()->draw3DButtonPaneStandard(nullptr, {0, 0, 40, 20});
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].where, recti(0, 0, 40, 20));
    EXPECT_EQ(drawn[0].colour.color, SColor(255, 1, 2, 3).color);
    recti client;
    skin()->draw3DWindowBackground(nullptr, true, SColor(), {0, 0, 100, 100}, nullptr, &client);
    EXPECT_TRUE(recti(0, 0, 100, 100).isRectCollided(client));
}

// Unset slots have to hold noSkinIcon and not 0, because 0 is a valid index into the bank. The
// engine's icons are indices of sprites, so the one checked here has to be below the number of
// sprites in the bank.
TEST_F(GuiSkin, IconSlotsBeyondTheEnginesStartUnsetAndTheEnginesDrawFromTheFontsBank)
{
    for (unsigned slot = WinBG_TopLeftCorner; slot < guiSkinIconSlots; ++slot)
        EXPECT_EQ(skin()->getIcon(irr::gui::EGUI_DEFAULT_ICON(slot)), noSkinIcon);
    irr::gui::IGUISpriteBank* bank = skin()->getSpriteBank();
    ASSERT_NE(bank, nullptr);
    EXPECT_LT(skin()->getIcon(irr::gui::EGDI_DIRECTORY), bank->getSprites().size());
}

TEST_F(GuiSkin, APushButtonHeldPressedShowsAnotherFace)
{
    irr::gui::IGUIButton* button = gui->addButton({0, 0, 40, 20}, nullptr, -1, L"");
    button->setIsPushButton(true);
    // Clears first, so that entry 0 comes from this draw; if nothing was drawn it returns colour 0
    // instead of reading an empty list.
    auto faceOf = [&](bool pressed) {
        button->setPressed(pressed);
        drawn.clear();
        button->draw();
        return drawn.empty() ? SColor(0) : drawn[0].colour;
    };
    const SColor up = faceOf(false), down = faceOf(true);
    EXPECT_EQ(up.color, skin()->getColor(irr::gui::EGDC_3D_FACE).color);
    EXPECT_NE(down.color, up.color) << "a toggled push button looks the same as one that is not";
}

// The built-in font keeps its icon sprites in its own order; each icon must be the sprite the engine's own skin
// draws for it (a checked box once showed the drop-down arrow).
TEST_F(GuiSkin, IconsAreTheBuiltInFontsSpritesTheEngineNamesForThem)
{
    // A second device with the engine's default skin serves as the reference for each icon.
    irr::IrrlichtDevice* plain = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_TRUE(plain);
    const irr::gui::IGUISkin* engineSkin = plain->getGUIEnvironment()->getSkin();
    for (unsigned icon = 0; icon < irr::gui::EGDI_COUNT; ++icon)
        EXPECT_EQ(skin()->getIcon(irr::gui::EGUI_DEFAULT_ICON(icon)),
                  engineSkin->getIcon(irr::gui::EGUI_DEFAULT_ICON(icon)))
            << "icon " << icon;
    // Read before the drop, because engineSkin belongs to the second device and goes with it.
    const unsigned tick = engineSkin->getIcon(irr::gui::EGDI_CHECK_BOX_CHECKED);
    plain->drop();

    gui->addCheckBox(true, {0, 0, 100, 20}, nullptr, -1, L"On")->draw();
    // Other calls the check box makes are filtered out; what is left has to be one sprite, the
    // tick, and no second one.
    std::vector<unsigned> sprites;
    for (const Drawn& d : drawn)
        if (d.what == "sprite")
            sprites.push_back(d.sprite);
    EXPECT_EQ(sprites, std::vector<unsigned>{tick});
}

}
