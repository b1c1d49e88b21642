// Rich text on the null driver with a font of fixed advance: layout, tags, link regions and what links may open.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <string>
#include <vector>

#include "foundation/markup_text.h"
#include "gui/IGUIExtendedText.h"
#include "gui/internal/CGUIExtendedText.h"
#include "gui/internal/text_tags.h"
#include "gui/rich_text_links.h"
#include "tests/support/log_capture.h"

using namespace irr;
using namespace irr::gui;

namespace {

// Every character 6 pixels wide, every text 10 high; draws are recorded.
class FixedFont : public IGUIFont {
public:
    // One recorded draw call, with the position as the caller gave it: the clip rectangle and the
    // centring flags are not applied.
    struct Drawn {
        std::wstring text;
        core::recti at;
        video::SColor colour;
    };
    explicit FixedFont(u32 charAdvance = 6, u32 textHeight = 10) : advance(charAdvance), height(textHeight) {}
    void draw(const core::stringw& text, const core::recti& position, video::SColor colour, bool, bool,
              const core::recti*) override
    {
        drawn.push_back({text.c_str(), position, colour});
    }
    core::dimension2du getDimension(const wchar_t* text) const override
    {
        // The height is the same for any text, even an empty one. An empty line's height of 8 in
        // the tests therefore cannot come from this font's 10.
        return {u32(std::wcslen(text)) * advance, height};
    }
    s32 getCharacterFromPos(const wchar_t*, s32) const override { return -1; }
    void setKerningWidth(s32) override {}
    void setKerningHeight(s32) override {}
    s32 getKerningWidth(const wchar_t*, const wchar_t*) const override { return 0; }
    s32 getKerningHeight() const override { return 0; }
    void setInvisibleCharacters(const wchar_t*) override {}

    std::vector<Drawn> drawn;
    u32 advance;
    u32 height;
};

// The list sits outside the fixture because the spawner is a plain function and cannot reach a
// test's members. SetUp empties it, so each test sees its own calls only.
std::vector<std::vector<std::string>> spawned;
bool recordSpawn(const std::vector<std::string>& arguments)
{
    spawned.push_back(arguments);
    // Reporting success makes the caller believe that the opener was started, though no process
    // is.
    return true;
}

class RichText : public testing::Test {
protected:
    void SetUp() override
    {
        device = createDevice(video::EDT_NULL, core::dimension2du(800, 600));
        ASSERT_TRUE(device);
        gui = device->getGUIEnvironment();
        // The fixture keeps its own reference beside the skin's, so that tests can read the
        // recorded draws; TearDown gives it back.
        font = new FixedFont;
        gui->getSkin()->setFont(font);
        // The two colours differ from each other and from those in the markup, so an expected
        // value tells which source a colour came from: 0xFF112233 is the default, 0xFF445566 the
        // disabled text.
        gui->getSkin()->setColor(EGDC_BUTTON_TEXT, video::SColor(0xFF112233));
        gui->getSkin()->setColor(EGDC_GRAY_TEXT, video::SColor(0xFF445566));
        spawned.clear();
        // Must be in place before any link is clicked, or a test would start a real opener on the
        // machine.
        setWebLinkSpawner(recordSpawn);
    }
    void TearDown() override
    {
        setWebLinkSpawner(nullptr);
        font->drop();
        device->drop();
    }

    // A text 60 pixels (ten characters) wide at (100, 50), with the shared tags and any of the test's first.
    IGUIExtendedText* make(const wchar_t* markup, s32 width = 60, std::initializer_list<ITextTag*> first = {})
    {
        // The root element keeps the text alive once the creator's reference is dropped. The
        // height of 10 given here is only a start, since the layout sets it to that of the
        // content.
        auto* text = new CGUIExtendedText(gui, gui->getRootGUIElement(), -1, {100, 50, 100 + width, 60});
        text->drop();
        // The test's own tags go in ahead of the shared ones. The font tests depend on this: their
        // font is known to their own tag, not to the shared one of the same kind.
        for (ITextTag* tag : first)
            text->addTag(tag);
        initTextTags(false);
        const SharedTextTags& t = sharedTextTags();
        // The tags have different types, and the casts give the braced list a single one.
        for (ITextTag* tag : {(ITextTag*)t.colour, (ITextTag*)t.hline, (ITextTag*)t.tab, (ITextTag*)t.align,
                              (ITextTag*)t.link, (ITextTag*)t.reset, (ITextTag*)t.font, (ITextTag*)t.html})
            text->addTag(tag);
        // The markup comes after the tags, because a tag that is unknown when the text is laid out
        // is dropped from it.
        text->setText(markup);
        return text;
    }

    // The words of each line, blanks shown as they are.
    static std::vector<std::wstring> words(const IGUIExtendedText* text)
    {
        std::vector<std::wstring> out;
        for (u32 l = 0; l < text->getLineCount(); ++l) {
            std::wstring line;
            for (u32 i = 0; i < text->getLineElementCount(l); ++i) {
                auto* plain = dynamic_cast<const IPlainTextElement*>(text->getLineElement(l, i));
                // Elements that are not text, such as tabs and images, appear as an underscore, so
                // they stay visible in a comparison.
                line += plain ? std::wstring(plain->getText().c_str()) : L"_";
            }
            out.push_back(line);
        }
        return out;
    }
    static video::SColor colourOf(const IGUIExtendedText* text, u32 line, u32 index)
    {
        auto* plain = dynamic_cast<const IPlainTextElement*>(text->getLineElement(line, index));
        // Something that is not text gives a fully transparent black, which no test expects as a
        // colour, so a wrong index fails the check.
        return plain ? plain->getColor() : video::SColor(0);
    }

    static SEvent mouse(EMOUSE_INPUT_EVENT kind, s32 x, s32 y)
    {
        SEvent e{};
        e.EventType = EET_MOUSE_INPUT_EVENT;
        e.MouseInput.Event = kind;
        e.MouseInput.X = x;
        e.MouseInput.Y = y;
        return e;
    }
    // A press and a release through the environment, as the shell posts them.
    void click(core::vector2di at, core::vector2di releaseAt)
    {
        // Press and release have separate positions so that a test can let go of the button
        // somewhere else.
        gui->postEventFromUser(mouse(EMIE_LMOUSE_PRESSED_DOWN, at.X, at.Y));
        gui->postEventFromUser(mouse(EMIE_LMOUSE_LEFT_UP, releaseAt.X, releaseAt.Y));
    }
    void clickLink(const IGUIExtendedText* text, u32 index)
    {
        // The region is relative to the text; the events need screen positions, so the text's
        // corner is added.
        const core::recti area = text->getLink(index).area + text->getAbsolutePosition().UpperLeftCorner;
        click(area.getCenter(), area.getCenter());
    }

    IrrlichtDevice* device = nullptr;
    IGUIEnvironment* gui = nullptr;
    FixedFont* font = nullptr;
};

TEST_F(RichText, LaysWordsBreaksAndSpacesOutIntoLines)
{
    struct Case {
        const char* name;
        const wchar_t* markup;
        std::vector<std::wstring> lines;
        std::vector<s32> heights;
    };
    // A line holds 60 / 6 = 10 characters. "abcd efgh " fills it exactly, so the blank stays and
    // "ij" wraps. "abcdefghi" leaves 6 pixels, too few for a run of three spaces, which is dropped
    // whole instead of starting the next line. "abcdefghijklm" needs 78 pixels and fits no line.
    const Case cases[] = {
        {"empty text", L"", {L""}, {8}},
        {"CR LF is one break", L"ab\r\ncd", {L"ab", L"cd"}, {10, 10}},
        {"LF alone", L"ab\ncd", {L"ab", L"cd"}, {10, 10}},
        {"two LF give an empty line", L"ab\n\ncd", {L"ab", L"", L"cd"}, {10, 8, 10}},
        {"words wrap; a blank that just fits stays", L"abcd efgh ij", {L"abcd efgh ", L"ij"}, {10, 10}},
        // The word breaks before it is measured against a fresh line, and once more when it is added; it
        // overflows its own line and the next word starts a further one.
        {"overwide word", L"abcdefghijklm xy", {L"", L"", L"abcdefghijklm", L"xy"}, {8, 8, 10, 10}},
        {"spaces that do not fit are dropped", L"abcdefghi   jk", {L"abcdefghi", L"jk"}, {10, 10}},
        {"two delimiters show one", L"a##b", {L"a#b"}, {10}},
        {"an unclosed tag eats the rest", L"ab #c:red cd", {L"ab "}, {10}},
        {"an unknown tag is dropped", L"a#zz#b", {L"ab"}, {10}},
    };
    for (const Case& c : cases) {
        IGUIExtendedText* text = make(c.markup);
        EXPECT_EQ(words(text), c.lines) << c.name;
        s32 total = 0;
        // The loop stops at the shorter of the two lists. A wrong number of lines is already
        // reported by the comparison of the words and must not lead to a read past the end.
        for (u32 l = 0; l < text->getLineCount() && l < c.heights.size(); ++l) {
            EXPECT_EQ(text->getLineHeightAt(l), c.heights[l]) << c.name << " line " << l;
            total += text->getLineHeightAt(l);
        }
        EXPECT_EQ(text->getTotalHeight(), total) << c.name;
        EXPECT_EQ(text->getRelativePosition().getHeight(), total) << c.name << ": the height follows the content";
        text->remove();
    }
}

TEST_F(RichText, AnAnchoredImagePushesTheTextAsideUntilItsBottom)
{
    auto* images = new CImageTextTag;
    video::ITexture* texture = device->getVideoDriver()->addTexture({4, 4}, "img");
    // The sizes given here, not the texture's 4 by 4, are the ones the layout uses: 40 by 60
    // beside the text, and 200 wide for the image that cannot fit into 100.
    images->addImage(L"pic", texture, 40, 60);
    images->addImage(L"wide", texture, 200, 10);
    // Lines of 20 pixels: a 20-pixel font.
    FixedFont tall(6, 20);
    gui->getSkin()->setFont(&tall);
    // Beside the image 100 - 40 = 60 pixels are left. "aa bb cc " takes 54 and the next word would
    // end at 66, so twelve words fill four lines and the thirteenth stands alone.
    IGUIExtendedText* text = make(L"#img:pic:left#aa bb cc dd ee ff gg hh ii jj kk ll mm", 100, {images});
    EXPECT_EQ(text->getAnchoredCount(), 1u);
    // Three words to a line of 60 beside the image, until the line top passes 60: then the full width again.
    ASSERT_EQ(text->getLineCount(), 5u);
    for (u32 l = 0; l < 4; ++l)
        EXPECT_EQ(text->getLineStart(l), 40) << "line " << l;
    // The line tops are 0, 20, 40, 60 and 80. The fourth line starts exactly at the image's bottom
    // edge and is still indented; only the one after it gets the full width.
    EXPECT_EQ(text->getLineTop(4), 80);
    EXPECT_EQ(text->getLineStart(4), 0);
    EXPECT_EQ(words(text)[4], L"mm");

    IGUIExtendedText* wide = make(L"#img:wide:right#aa", 100, {images});
    EXPECT_EQ(wide->getAnchoredCount(), 0u) << "an anchored image wider than the text is not placed";
    IGUIExtendedText* inline_ = make(L"#img:pic:middle#aa", 100, {images});
    EXPECT_EQ(inline_->getAnchoredCount(), 0u);
    EXPECT_EQ(inline_->getLineElementCount(0), 2u) << "any other side places it inline";
    // Placed inline, the image is an element of the line beside the word, and its 60 pixels outdo
    // the font's 20.
    EXPECT_EQ(inline_->getLineHeightAt(0), 60);
    // The skin has to let go of the local font before the function ends and the font with it.
    gui->getSkin()->setFont(font);
    images->drop();
}

TEST_F(RichText, AlignmentChangedMidLineStartsANewLineAndMovesTheWords)
{
    IGUIExtendedText* mid = make(L"ab#a:c#cd");
    EXPECT_EQ(words(mid), (std::vector<std::wstring>{L"ab", L"cd"}));
    // The word "cd" is 12 pixels wide, so centring leaves 24 on its left. The line before it keeps
    // the old alignment.
    EXPECT_EQ(mid->getLineStart(1), (60 - 12) / 2);
    IGUIExtendedText* atStart = make(L"#a:right#cd");
    EXPECT_EQ(atStart->getLineCount(), 1u) << "an empty line takes the alignment without a break";
    EXPECT_EQ(atStart->getLineStart(0), 60 - 12);
}

TEST_F(RichText, DrawsTheShadowOnlyWhenItHasAlphaAndFadesOnlyTheText)
{
    IGUIExtendedText* text = make(L"#c:red#ab");
    // The font records every draw since it was made, so the list is emptied to leave just the
    // coming frame.
    font->drawn.clear();
    gui->drawAll();
    ASSERT_EQ(font->drawn.size(), 1u) << "alpha 0: no shadow";
    EXPECT_EQ(font->drawn[0].at.UpperLeftCorner, core::vector2di(100, 50));

    text->setShadowColor(video::SColor(0x80000000));
    text->setAlpha(0.5f);
    font->drawn.clear();
    gui->drawAll();
    // The shadow is drawn first so that the text covers it; the order of the two records is part
    // of what is checked.
    ASSERT_EQ(font->drawn.size(), 2u);
    EXPECT_EQ(font->drawn[0].at.UpperLeftCorner, core::vector2di(101, 51)) << "one right, one down";
    EXPECT_EQ(font->drawn[0].colour, video::SColor(0x80000000)) << "the shadow is not faded";
    // Half of 255 is 127.5, which becomes 127, or 0x7F.
    EXPECT_EQ(font->drawn[1].colour, video::SColor(0x7FFF0000)) << "the text's alpha is scaled, truncated";

    text->setEnabled(false);
    // The text is set again after the switch, so the colour read below comes from a layout made
    // while the text was disabled.
    text->setText(L"ab");
    EXPECT_EQ(colourOf(text, 0, 0), video::SColor(0xFF445566)) << "disabled: the skin's greyed text";
}

TEST_F(RichText, AFontTagChangesTheWordsButNotSpacesNorTheEscapedDelimiter)
{
    // Both measures differ from the default font's 6 and 10, so each element's size tells which
    // font measured it.
    FixedFont big(10, 16);
    auto* fonts = new CFontTextTag;
    fonts->addFont(L"big", &big);
    // The word takes 2 * 10 pixels from the big font. The two spaces form one element of 2 * 6
    // pixels with a height of 1, so they never raise a line, and the escaped delimiter is 6 by 10.
    IGUIExtendedText* text = make(L"#font:big#ab  ##", 200, {fonts});
    ASSERT_EQ(text->getLineElementCount(0), 3u);
    EXPECT_EQ(text->getLineElement(0, 0)->getSize(), core::dimension2di(20, 16));
    EXPECT_EQ(text->getLineElement(0, 1)->getSize(), core::dimension2di(12, 1)) << "the default font's space";
    EXPECT_EQ(text->getLineElement(0, 2)->getSize(), core::dimension2di(6, 10)) << "the default font's '#'";
    auto* hash = dynamic_cast<const IPlainTextElement*>(text->getLineElement(0, 2));
    ASSERT_NE(hash, nullptr);
    // Measuring and drawing part ways here: the size is the default font's, while the glyph comes
    // from the font in force.
    EXPECT_EQ(hash->getFont(), &big) << "drawn in the current font";
    // The three letters are elements 0 to 2. The unknown name leaves the big font in force for
    // "b"; the tag without an argument ends it before "c".
    IGUIExtendedText* back = make(L"#font:big#a#font:none#b#font#c", 200, {fonts});
    EXPECT_EQ(back->getLineElement(0, 1)->getSize().Height, 16) << "an unknown name changes nothing";
    EXPECT_EQ(back->getLineElement(0, 2)->getSize().Height, 10) << "no argument: the default font";
    fonts->drop();
}

TEST_F(RichText, ColourTabAndCaretTags)
{
    struct Case {
        const char* name;
        const wchar_t* markup;
        u32 index;
        u32 colour;
    };
    // In the short forms a digit becomes the high half of its byte, so f80 is F0, 80, 00 and not
    // FF, 88, 00; a fourth digit in front is the alpha. For the unknown names the final pop is the
    // proof: had zz been pushed, the pop would return to red, but it removes red itself and leaves
    // the default. In "#c:red##c:blue#" the double '#' is no escape, because the first one closes
    // a tag.
    const Case colours[] = {
        {"a name", L"#c:red#a", 0, 0xFFFF0000},
        {"three digits", L"#c:f80#a", 0, 0xFFF08000},
        {"four digits", L"#c:8f80#a", 0, 0x80F08000},
        {"six digits", L"#c:ff8000#a", 0, 0xFFFF8000},
        {"a pop returns to the colour before", L"#c:red##c:blue##c#a", 0, 0xFFFF0000},
        {"a pop of nothing gives the default", L"#c#a", 0, 0xFF112233},
        {"two unknown characters change nothing", L"#c:red##c:zz##c#a", 0, 0xFF112233},
        {"three non-hex characters change nothing", L"#c:red##c:xyz##c#a", 0, 0xFF112233},
        {"one empty argument changes nothing", L"#c:red##c:#a", 0, 0xFFFF0000},
        {"names are case-sensitive", L"#C:red#a", 0, 0xFF112233},
        {"the link colour", L"#col:link#a", 0, 0xFF0099FF},
        {"caret mode tag", L"#html#<c:red>a", 0, 0xFFFF0000},
        {"the caret closing form pops", L"#html#<c:red>a</c>b", 1, 0xFF112233},
        {"reset", L"#c:red##c:blue##r#a", 0, 0xFF112233},
    };
    for (const Case& c : colours) {
        IGUIExtendedText* text = make(c.markup, 200);
        EXPECT_EQ(colourOf(text, 0, c.index), video::SColor(c.colour)) << c.name;
        text->remove();
    }
    // Between the two tags '#' is ordinary text. After <html> it is a delimiter again, so "#d"
    // opens a tag that is never closed, and the 'd' is lost.
    IGUIExtendedText* caret = make(L"#html#a#b<html>c#d", 200);
    EXPECT_EQ(words(caret), (std::vector<std::wstring>{L"a#bc"})) << "'#' is text in caret mode; <html> leaves it";

    IGUIExtendedText* tab = make(L"abcde#tab#x", 200);
    ASSERT_EQ(tab->getLineElementCount(0), 3u);
    // A tab goes to the next multiple of its step, 12 by default, and measures 1 in height like a
    // space.
    EXPECT_EQ(tab->getLineElement(0, 1)->getSize(), core::dimension2di(6, 1)) << "used 30: to 36";
    IGUIExtendedText* tab0 = make(L"abcde#tab:0#x", 200);
    EXPECT_EQ(tab0->getLineElement(0, 1)->getSize().Width, 6) << "0 means 12";
    // Eight letters use 48 of 60 pixels. The next multiple of 20 is 60, an advance of 12, which
    // equals the space left and so already breaks the line.
    IGUIExtendedText* tabBreak = make(L"abcdefgh#tab:20#x", 60);
    EXPECT_EQ(tabBreak->getLineCount(), 2u) << "an advance not smaller than what is left breaks the line";
}

// On the dark message panel an empire's dark colour is drawn lifted to the floor; bright ones and the markup's
// alpha stay, and without a floor every colour is drawn as given.
TEST_F(RichText, AMinimumBrightnessLiftsOnlyDarkColoursTowardsWhite)
{
    struct Case {
        const char* name;
        u8 floor;
        const wchar_t* markup;
        u32 drawn;
    };
    // Lifting moves all three channels the same share of the way to white: for dark blue 0 becomes
    // 112 and 128 becomes 184, about 44 percent each. Dark red needs only 38 percent to reach the
    // same floor, so the channels do not weigh the same in the brightness. Black has to take the
    // floor itself, 0x78 = 120, in each channel.
    const Case cases[] = {
        {"no floor: dark blue as given", 0, L"#c:ff000080#a", 0xFF000080},
        {"dark blue lifted to a light blue", 120, L"#c:ff000080#a", 0xFF7070B8},
        {"dark red lifted, its alpha kept", 120, L"#c:80800000#a", 0x80B06060},
        {"black becomes the grey of the floor", 120, L"#c:ff000000#a", 0xFF787878},
        {"a bright colour stays", 120, L"#c:ffffd040#a", 0xFFFFD040},
        {"a pop returns to the lifted colour", 120, L"#c:ff000080##c:ffffffff##c#a", 0xFF7070B8},
    };
    for (const Case& c : cases) {
        IGUIExtendedText* text = make(L"", 200);
        // The floor is set while the text is still empty, so the markup below is laid out with it
        // from the start. The last check of this test takes the other order.
        text->setMinimumBrightness(c.floor);
        text->setText(c.markup);
        EXPECT_EQ(colourOf(text, 0, 0).color, c.drawn) << c.name;
        EXPECT_EQ(std::wstring(text->getText()), std::wstring(c.markup)) << "the markup stays as it was";
        text->remove();
    }
    IGUIExtendedText* later = make(L"#c:ff000080#a", 200);
    later->setMinimumBrightness(120);
    EXPECT_EQ(colourOf(later, 0, 0).color, 0xFF7070B8u) << "a floor set after the text lays it out again";
}

TEST_F(RichText, HorizontalLinesFillABandByThickness)
{
    struct Case {
        const wchar_t* markup;
        s32 top, bottom;
    };
    // The element is 8 high and the band starts at (8 - thickness) / 2, rounded down: thickness 3
    // gives 2 to 5, and 4 gives 2 to 6. A negative, missing or unreadable thickness counts as 1
    // and gives 3 to 4.
    const Case cases[] = {{L"#hline:3#", 2, 5}, {L"#hline:4#", 2, 6}, {L"#hline:-2#", 3, 4}, {L"#hline#", 3, 4},
                          {L"#hline:x#", 3, 4}};
    for (const Case& c : cases) {
        IGUIExtendedText* text = make(c.markup);
        auto* line = dynamic_cast<const CHLineTextElement*>(text->getLineElement(0, 0));
        // The cast gives null for any other kind of element, and the size and the band are read
        // through the pointer next.
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->getSize(), core::dimension2di(60, 8));
        const core::recti band = line->band({0, 0, 60, 8});
        EXPECT_EQ(band.UpperLeftCorner.Y, c.top) << &c - cases;
        EXPECT_EQ(band.LowerRightCorner.Y, c.bottom);
        text->remove();
    }
}

TEST_F(RichText, AHugeLineThicknessKeepsTheHeightInRange)
{
    // The first two values are the largest a signed 32-bit number holds, and the last is beyond
    // it. Heights taken from them unchecked would overflow as soon as the lines were added up; a
    // line's height stops at 4096 instead.
    IGUIExtendedText* text = make(L"#hline:2147483647##hline:2147483647#\n#hline:99999999999#");
    EXPECT_GT(text->getTotalHeight(), 0) << "the summed heights never wrap around";
    EXPECT_EQ(text->getLineHeightAt(0), 4096);
}

TEST_F(RichText, ClippingAnImageMovesTheSourceEdgesByTheSameFraction)
{
    // The source is twice the destination in both directions, so cutting 25 pixels on the left and
    // 10 at the top takes 50 and 20 from the source. The clip's bottom of 200 lies beyond the
    // image and cuts nothing.
    core::recti destination(0, 0, 100, 50);
    core::recti source(0, 0, 200, 100);
    EXPECT_TRUE(clipImageRect(destination, source, {25, 10, 80, 200}));
    EXPECT_EQ(destination, core::recti(25, 10, 80, 50));
    EXPECT_EQ(source, core::recti(50, 20, 160, 100));
    // The rectangles do not overlap, so nothing is left to draw, and the return value is how the
    // caller learns it.
    core::recti outside(0, 0, 10, 10), s2(0, 0, 10, 10);
    EXPECT_FALSE(clipImageRect(outside, s2, {20, 20, 30, 30}));
}

TEST_F(RichText, LinkTagsMakeRegionsOfTheirKind)
{
    struct Case {
        const char* name;
        const wchar_t* markup;
        s32 kind;
        u32 id;
        std::wstring text1;
        std::wstring text2;
    };
    // A number after the letter becomes the id, and the texts stay empty. Hooks and addresses use
    // the texts and leave the id at 0. A hook's rest splits at the colon into name and argument,
    // but an address keeps its colons, as the one with port 8080 shows.
    const Case cases[] = {
        {"object", L"#link:o4711#ab#link#", 1, 4711, L"", L""},
        {"exchange page", L"#link:x30#ab#link#", 7, 30, L"", L""},
        {"hook", L"#link:h:qv-ss:101#ab#link#", 5, 0, L"qv-ss", L"101"},
        {"address without a scheme", L"#link:u:example.com/a#ab#link#", 6, 0, L"http://example.com/a", L""},
        {"address with its scheme", L"#link:u:http://example.com:8080/a#ab#link#", 6, 0,
         L"http://example.com:8080/a", L""},
        {"the secure scheme is kept", L"#link:u:https://example.com#ab#link#", 6, 0, L"https://example.com", L""},
        {"another scheme is kept, to be refused", L"#link:u:javascript:alert(1)#ab#link#", 6, 0,
         L"javascript:alert(1)", L""},
    };
    for (const Case& c : cases) {
        IGUIExtendedText* text = make(c.markup, 200);
        ASSERT_EQ(text->getLinkCount(), 1u) << c.name;
        const ExtendedTextLinkInfo link = text->getLink(0);
        EXPECT_EQ(link.kind, c.kind) << c.name;
        EXPECT_EQ(link.id, c.id) << c.name;
        EXPECT_EQ(std::wstring(link.text1), c.text1) << c.name;
        EXPECT_EQ(std::wstring(link.text2), c.text2) << c.name;
        // The region is relative to the text and covers just the two letters, 12 by 10 pixels.
        EXPECT_EQ(link.area, core::recti(0, 0, 12, 10)) << c.name;
        text->remove();
    }
    // Digits followed by a letter are no valid id. The region of the first link ends after the
    // "a", 6 pixels wide, and the "b" belongs to no link.
    IGUIExtendedText* bad = make(L"#link:o1#a#link:o12a#b", 200);
    ASSERT_EQ(bad->getLinkCount(), 1u) << "o12a ends the open link and starts none";
    EXPECT_EQ(bad->getLink(0).area, core::recti(0, 0, 6, 10));
    // A letter that names no kind of link makes no region, and the words after it are still shown
    // as plain text.
    IGUIExtendedText* letter = make(L"#link:q1#a", 200);
    EXPECT_EQ(letter->getLinkCount(), 0u);
}

TEST_F(RichText, ALinkOverABreakIsTwoRegionsAndAlignedLinksSitUnderTheirWords)
{
    // The first line is full with "abcd efgh ", so "ijkl" goes to the next one with its own
    // rectangle and the same id. A single rectangle around both would also react to clicks on the
    // empty space beside "ijkl".
    IGUIExtendedText* text = make(L"#link:o7#abcd efgh ijkl#link# x");
    ASSERT_EQ(text->getLinkCount(), 2u);
    EXPECT_EQ(text->getLink(0).area, core::recti(0, 0, 60, 10)) << "the words and their blanks";
    EXPECT_EQ(text->getLink(1).area, core::recti(0, 10, 24, 20));
    EXPECT_EQ(text->getLink(1).id, 7u);

    IGUIExtendedText* centred = make(L"#a:c##link:o7#ab#link#");
    ASSERT_EQ(centred->getLinkCount(), 1u);
    EXPECT_EQ(centred->getLink(0).area, core::recti(24, 0, 36, 10)) << "where the centred word is drawn";
    // The line "xab" is 18 pixels wide and starts at 42; the 'x' takes 6 of them, so the link
    // begins at 48.
    IGUIExtendedText* right = make(L"#a:r#x#link:o7#ab#link#");
    EXPECT_EQ(right->getLineStart(0), 60 - 18);
    EXPECT_EQ(right->getLink(0).area, core::recti(48, 0, 60, 10)) << "after the 'x' of the right-aligned line";
}

TEST_F(RichText, WebLinksOpenOnlyCheckedAddressesAsOneArgument)
{
    IGUIExtendedText* text = make(L"#link:u:https://example.com/a?b=1&c=2#go#link#", 200);
    clickLink(text, 0);
    ASSERT_EQ(spawned.size(), 1u);
    // The address is one element of the argument list, so its '?' and '&' reach the opener as they
    // are, with no splitting.
    EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", "https://example.com/a?b=1&c=2"}));

    // The capture has to exist before the clicks, because the refusals are written while they are
    // handled.
    qvtest::LogCapture log;
    spawned.clear();
    // The four are refused for different reasons: two for their scheme, one for having no host and
    // one for the blank in its host.
    for (const wchar_t* markup : {L"#link:u:file:///etc/passwd#go#link#", L"#link:u:javascript:alert(1)#go#link#",
                                  L"#link:u:http://#go#link#", L"#link:u:http://a b.com#go#link#"}) {
        IGUIExtendedText* bad = make(markup, 200);
        clickLink(bad, 0);
        bad->remove();
    }
    EXPECT_TRUE(spawned.empty());
    EXPECT_NE(log.text().find("Link Error: refusing to open 'file:///etc/passwd'"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("Link Error: refusing to open 'javascript:alert(1)'"), std::string::npos);

    struct Address {
        const wchar_t* address;
        bool openable;
    };
    // Ports up to the usual limit of 65535 and hosts given as numbers, with brackets for IPv6, are
    // accepted. Refused are a user name before the host, a host label that is empty or starts with
    // a hyphen, a line break anywhere, and a scheme other than lower-case http or https.
    const Address addresses[] = {
        {L"http://example.com", true},        {L"https://a.example.com:443/x", true},
        {L"http://[::1]:8080/", true},        {L"http://127.0.0.1/x", true},
        {L"http://user@evil.com/", false},    {L"http://-bad.com/", false},
        {L"http://a..b/", false},             {L"http://example.com:99999/", false},
        {L"http://example.com/a\nb", false}, {L"ftp://example.com/", false},
        {L"HTTP://example.com/", false},
    };
    for (const Address& a : addresses)
        EXPECT_EQ(isOpenableWebAddress(a.address), a.openable) << "address " << &a - addresses;
}

TEST_F(RichText, APressReleasedOutsideTheLinkDoesNothing)
{
    IGUIExtendedText* text = make(L"#link:u:example.com#go#link# and more", 200);
    const core::recti area = text->getLink(0).area + text->getAbsolutePosition().UpperLeftCorner;
    // The link is 12 pixels wide, so the release 100 pixels further right misses it but is still
    // inside the text, which is 200 wide.
    click(area.getCenter(), area.getCenter() + core::vector2di(100, 0));
    EXPECT_TRUE(spawned.empty());
    // A release without a press on the link does nothing either.
    gui->postEventFromUser(mouse(EMIE_LMOUSE_LEFT_UP, area.getCenter().X, area.getCenter().Y));
    EXPECT_TRUE(spawned.empty());
    // The same link opens when both halves of the click are on it, so the empty lists above are
    // not due to a dead link.
    click(area.getCenter(), area.getCenter());
    EXPECT_EQ(spawned.size(), 1u);
}

TEST_F(RichText, EscapedRemoteTextShowsItsMarkupAsText)
{
    // Each '#' is doubled, and a doubled delimiter shows one '#' instead of opening a tag.
    const std::wstring remote = escapeHashes(L"#link:h:x:y#hi#c:red#");
    // The escaped text meets the green tag in a row of three '#': the first closes the tag and the
    // other two show one. At the far end two show one and the third opens the pop.
    IGUIExtendedText* text = make((L"#c:green#" + remote + L"#c#").c_str(), 400);
    EXPECT_EQ(text->getLinkCount(), 0u);
    EXPECT_EQ(words(text), (std::vector<std::wstring>{L"#link:h:x:y#hi#c:red#"}));
    // The line consists of several elements, as an escaped '#' stands on its own. All of them are
    // checked, since a working red tag would only change those after it.
    for (u32 i = 0; i < text->getLineElementCount(0); ++i)
        EXPECT_EQ(colourOf(text, 0, i), video::SColor(0xFF00FF00)) << "the peer cannot recolour: element " << i;
}

} // namespace
