// `GuiExtText` and "hookLink": a script makes rich text, registers link hooks, and a click on a hook link runs them.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include "foundation/markup_text.h"
#include "gui/IGUIExtendedText.h"
#include "gui/gui_element_types.h"
#include "gui/gui_library.h"
#include "gui/rich_text_links.h"
#include "script/script_engines.h"
#include "tests/script_client/client_scripts_fixture.h"

using irr::core::recti;
using irr::gui::IGUIExtendedText;

namespace {

class ExtTextScripts : public qvtest::ClientScripts {
protected:
    void SetUp() override
    {
        registerGuiLibrary(); // the real script services: hookLink and the release of the engine reach the table
        ClientScripts::SetUp();
    }

    // Searches the whole tree below the root. Gives null for an unknown id and for an element of
    // another type; the type has to be compared first because the static_cast checks nothing
    // itself.
    IGUIExtendedText* textById(int id)
    {
        irr::gui::IGUIElement* element = gui->getRootGUIElement()->getElementFromId(id, true);
        if (!element || element->getType() != toEngineType(OwnGuiElementType::extendedText))
            return nullptr;
        return static_cast<IGUIExtendedText*>(element);
    }

    // Sends a left press and release at the middle of a link, through the GUI environment, so the
    // click finds its element by position. The index must be below getLinkCount().
    void clickLink(IGUIExtendedText* text, irr::u32 index)
    {
        // A link's area is relative to the text's corner, while mouse events use screen positions.
        // With a text at (10, 20), an area from (0, 0) to (20, 10) is clicked at (20, 25).
        const irr::core::vector2di at =
            (text->getLink(index).area + text->getAbsolutePosition().UpperLeftCorner).getCenter();
        irr::SEvent e{};
        e.EventType = irr::EET_MOUSE_INPUT_EVENT;
        e.MouseInput.X = at.X;
        e.MouseInput.Y = at.Y;
        e.MouseInput.Event = irr::EMIE_LMOUSE_PRESSED_DOWN;
        gui->postEventFromUser(e);
        e.MouseInput.Event = irr::EMIE_LMOUSE_LEFT_UP;
        gui->postEventFromUser(e);
    }

    // The global handle keeps the text alive between runs. heard101 and heardNull return the
    // number of calls if the last argument was the expected one and -1 otherwise, so one integer
    // checks both. The argument is a handle because a link may carry none; onHook tests it for
    // null before reading it.
    static constexpr const char* module = R"(
        GuiExtText@ text;
        string heard = "none";
        int calls = 0;
        void onHook(string@ argument) { heard = argument is null ? "null" : argument; ++calls; }
        void wrongSignature(int x) {}
        int make() {
            @text = GuiExtText(recti(10, 20, 310, 40), null);
            return text.getID();
        }
        void hookAll() { hookLink("qv-ss", "onHook"); hookLink("bad", "wrongSignature"); hookLink("", "onHook"); }
        void hookX() { hookLink("x", "gui::onHook"); }
        void onRelayout(string@ argument) { text.setText("laid out again by " + argument); ++calls; }
        void hookRelayout() { hookLink("again", "onRelayout"); text.setText("#link:h:again:its hook#click#link#"); }
        void show() {
            text.setText("#c:green##link:h:qv-ss:101#Hull#link##c# #link:h:qv-ss#bare#link# #link:h:bad:1#x#link#");
        }
        int heard101() { return heard == "101" ? calls : -1; }
        int heardNull() { return heard == "null" ? calls : -1; }
        int callCount() { return calls; }
        int colour() {
            text.setTextColor(Color(0xff102030));
            Color c;
            text.getTextColor(c);
            return c.A == 0xff && c.R == 0x10 && c.G == 0x20 && c.B == 0x30 ? 1 : 0;
        }
        void fade(float a) { text.setAlpha(a); text.setShadow(Color(0x80000000)); }
    )";
};

TEST_F(ExtTextScripts, AScriptMakesRichTextAndItsHookLinksRunTheHook)
{
    build(false, module);
    const int id = run(false, "make");
    EXPECT_GE(id, 1000);
    IGUIExtendedText* text = textById(id);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(run(false, "colour"), 1);
    run(false, "fade");

    run(false, "hookAll");
    EXPECT_EQ(linkHookCount(), 1u) << "a wrong signature and an empty name register nothing";

    run(false, "show");
    // Links are numbered in the order of the text: 0 is "qv-ss" with argument 101, 1 is "qv-ss"
    // without an argument, 2 is "bad".
    ASSERT_EQ(text->getLinkCount(), 3u);
    clickLink(text, 0);
    EXPECT_EQ(run(false, "heard101"), 1);
    clickLink(text, 1);
    EXPECT_EQ(run(false, "heardNull"), 2) << "no argument: a null handle";
    clickLink(text, 2);
    // The count stays at the 2 from the earlier clicks, since hookAll's attempt to register "bad"
    // was refused.
    EXPECT_EQ(run(false, "callCount"), 2) << "a name with no hook does nothing";
}

// The hook lays the text out again, which removes the very link whose click is being handled.
TEST_F(ExtTextScripts, AHookMayLayItsOwnTextOutAgain)
{
    build(false, module);
    IGUIExtendedText* text = textById(run(false, "make"));
    ASSERT_NE(text, nullptr);
    // Registers the hook before the text with its link is set; the link's argument is "its hook".
    run(false, "hookRelayout");
    ASSERT_EQ(text->getLinkCount(), 1u);
    clickLink(text, 0);
    EXPECT_EQ(run(false, "callCount"), 1);
    // The argument still reads "its hook" although the text that held the link has been replaced.
    // The new text has no link markup, hence the link count of 0 below.
    EXPECT_STREQ(text->getText(), L"laid out again by its hook");
    EXPECT_EQ(text->getLinkCount(), 0u);
}

TEST_F(ExtTextScripts, AnEscapedRemoteLinkIsShownAndRunsNoHook)
{
    build(false, module);
    IGUIExtendedText* text = textById(run(false, "make"));
    ASSERT_NE(text, nullptr);
    run(false, "hookX");
    // Makes sure that a hook named "x" exists; otherwise the zero calls at the end would prove
    // nothing about the escaping.
    ASSERT_EQ(linkHookCount(), 1u);
    // Unescaped, this would be a hook link with name "x" and argument "y". Escaping turns its
    // hashes into plain characters, so the layout finds no markup.
    const std::wstring remote = escapeHashes(L"#link:h:x:y#click me#link#");
    text->setText(remote.c_str());
    EXPECT_EQ(text->getLinkCount(), 0u);
    // Click where the words are drawn: nothing answers.
    irr::SEvent e{};
    e.EventType = irr::EET_MOUSE_INPUT_EVENT;
    // There is no link area to aim at, so the point is taken 5 pixels in from the corner: (15, 25)
    // for a text made at (10, 20) with a size of 300 by 20.
    e.MouseInput.X = text->getAbsolutePosition().UpperLeftCorner.X + 5;
    e.MouseInput.Y = text->getAbsolutePosition().UpperLeftCorner.Y + 5;
    e.MouseInput.Event = irr::EMIE_LMOUSE_PRESSED_DOWN;
    gui->postEventFromUser(e);
    e.MouseInput.Event = irr::EMIE_LMOUSE_LEFT_UP;
    gui->postEventFromUser(e);
    EXPECT_EQ(run(false, "callCount"), 0);
}

TEST_F(ExtTextScripts, ReleasingTheClientEngineEmptiesTheHookTable)
{
    build(false, module);
    run(false, "hookAll");
    // The table must hold an entry first, or its being empty after the release would show nothing.
    ASSERT_EQ(linkHookCount(), 1u);
    releaseScriptEngines();
    EXPECT_EQ(linkHookCount(), 0u) << "a function id of a released engine must never be called";
    // Nothing is compared here: the check is that the call returns without running a function of
    // the released engine.
    runLinkHook(L"qv-ss", L"1"); // and a click after it finds nothing
}

} // namespace
