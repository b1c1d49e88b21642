// Skinned buttons, windows, draggable frames and elements on the null driver: their drawing (recorded), their title
// buttons, the close event, and drags driven by posted mouse events.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <string>
#include <vector>

#include "gui/gui_element_types.h"
#include "gui/skinned_elements.h"
#include "tests/gui/skin_fixture.h"

using irr::core::position2di;
using irr::core::recti;
using irr::video::SColor;
using namespace irr::gui;

namespace {

// Records the text rectangles and colours a button asks for.
class RecordingFont : public IGUIFont {
public:
    // One entry per draw call. The string and the clip rectangle are not kept, so a test can check
    // place, colour and centring but not which text was drawn.
    struct Call {
        recti where;
        SColor colour;
        bool centreX, centreY;
    };
    void draw(const irr::core::stringw&, const recti& position, SColor colour, bool hcenter, bool vcenter,
              const recti*) override
    {
        calls.push_back({position, colour, hcenter, vcenter});
    }
    // A fixed size for every text keeps the expected rectangles free of real font metrics.
    irr::core::dimension2du getDimension(const wchar_t*) const override { return {10, 10}; }
    irr::s32 getCharacterFromPos(const wchar_t*, irr::s32) const override { return -1; }
    void setKerningWidth(irr::s32) override { }
    void setKerningHeight(irr::s32) override { }
    irr::s32 getKerningWidth(const wchar_t*, const wchar_t*) const override { return 0; }
    irr::s32 getKerningHeight() const override { return 0; }
    void setInvisibleCharacters(const wchar_t*) override { }

    // Grows with every draw until a test clears it, so the index of a call is its order since the
    // last clear.
    std::vector<Call> calls;
};

// The braces zero the whole event first, so the fields not set here, such as the wheel and the
// shift and control flags, have a defined value.
irr::SEvent mouse(irr::EMOUSE_INPUT_EVENT kind, int x, int y)
{
    irr::SEvent event{};
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput.Event = kind;
    event.MouseInput.X = x;
    event.MouseInput.Y = y;
    // Every kind but the release reports the left button as held. A move built here therefore
    // counts as a drag move, never as plain hovering.
    event.MouseInput.ButtonStates = kind == irr::EMIE_LMOUSE_LEFT_UP ? 0 : irr::EMBSM_LEFT;
    return event;
}

// Loads a small skin table and keeps its button entry and a recording font for the tests. Elements
// are built directly, then either drawn by hand and compared through the recorded pieces, or
// driven by events posted to the GUI environment.
class SkinnedElements : public qvtest::SkinFixture {
protected:
    void SetUp() override
    {
        SkinFixture::SetUp();
        // Three variants told apart by their source rectangles.
        load("Material: atlas\nImage Up: 0,0,1,1\nImage Lit: 1,1,2,2\nImage Down: 2,2,3,3\n"
             "Vector Button: Up, Lit, Down\nImage Frame: 10,10,20,20\n");
        // Points into the skin table, so it is usable only until the table is cleared.
        button = findSkinnable(L"Button");
        // Starts with one reference, which belongs to the fixture and is given up in TearDown.
        font = new RecordingFont;
    }
    void TearDown() override
    {
        gui->clear(); // the elements hold pointers into the table: gone before the fixture clears it
        font->drop();
        SkinFixture::TearDown();
    }
    // Goes through the environment rather than to an element's OnEvent, so hit testing, focus and
    // the passing of events to parents take part as in the running program.
    void post(irr::EMOUSE_INPUT_EVENT kind, int x, int y) { gui->postEventFromUser(mouse(kind, x, y)); }
    // Both halves land on the same point, which a button needs to count a click.
    void click(int x, int y)
    {
        post(irr::EMIE_LMOUSE_PRESSED_DOWN, x, y);
        post(irr::EMIE_LMOUSE_LEFT_UP, x, y);
    }

    const Skin::Skinnable* button = nullptr;
    RecordingFont* font = nullptr;
};

// The drop gives up the creator's reference and leaves the one the element tree holds. The
// returned pointer is therefore good until the button is removed or the GUI is cleared.
Skin::SkinnedButton* addButton(const Skin::Skinnable* skin, const recti& at, const wchar_t* text)
{
    auto* made = new Skin::SkinnedButton(skin, renderState.device.gui, nullptr, 7, at);
    made->setText(text);
    made->drop();
    return made;
}

TEST_F(SkinnedElements, AButtonDrawsItsVariantAndMovesItsTextWhilePressed)
{
    // Unpressed buttons take the first variant, or the second with the alpha channel on; pressed
    // ones take the third. The piece itself shifts by 1 only in the row with pressed, alpha and
    // press offset together. The pressed row with a text and no alpha keeps its piece in place and
    // lowers only the text, from 20 to 22.
    const struct {
        const wchar_t* text;
        bool pressed, alpha, pressOffset;
        const char* piece; // "" when the skin draws nothing
        int textTop;       // -1: no text drawn
    } cases[] = {
        {L"", false, false, true, "10,20,110,40 <- 0,0,1,1", -1},
        {L"", false, true, true, "10,20,110,40 <- 1,1,2,2", -1},
        {L"", true, true, true, "11,21,111,41 <- 2,2,3,3", -1},
        {L"", true, false, false, "10,20,110,40 <- 2,2,3,3", -1},
        {L"Go", false, false, true, "10,20,110,40 <- 0,0,1,1", 20},
        {L"Go", true, false, true, "10,20,110,40 <- 2,2,3,3", 22},
        {L"Go", true, false, false, "10,20,110,40 <- 2,2,3,3", 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("pressed ") + std::to_string(c.pressed) + " alpha " + std::to_string(c.alpha)
                     + " offset " + std::to_string(c.pressOffset) + " text " + std::to_string(*c.text != 0));
        // A new button for each row, so no flag or pressed state carries over from the row before.
        Skin::SkinnedButton* b = addButton(button, {10, 20, 110, 40}, c.text);
        b->setOverrideFont(font);
        b->setPressed(c.pressed);
        b->setUseAlphaChannel(c.alpha);
        b->setPressOffset(c.pressOffset);
        b->setTextOffset({3, 4});
        drawn.clear();
        font->calls.clear();
        b->draw();
        // Each entry reads "destination <- source". Comparing whole vectors also demands that
        // exactly one piece was drawn.
        EXPECT_EQ(pieces(), std::vector<std::string>{c.piece});
        if (c.textTop < 0) {
            EXPECT_TRUE(font->calls.empty());
        } else {
            ASSERT_EQ(font->calls.size(), 1u);
            // The text offset {3, 4} moves only the upper left corner: 10 + 3 = 13, and for the
            // pressed row 22 + 4 = 26. The lower right corner stays at the button's 110, 40.
            EXPECT_EQ(font->calls[0].where, recti(13, c.textTop + 4, 110, 40));
            EXPECT_TRUE(font->calls[0].centreX && font->calls[0].centreY);
        }
        b->remove();
    }
}

TEST_F(SkinnedElements, AButtonWithoutASkinDrawsOnlyItsTextAndADisabledOneIsGray)
{
    // Two distinct colours in the engine's skin show which of them the button picked for its text.
    gui->getSkin()->setColor(EGDC_BUTTON_TEXT, SColor(0xFF112233));
    gui->getSkin()->setColor(EGDC_GRAY_TEXT, SColor(0xFF445566));
    Skin::SkinnedButton* b = addButton(nullptr, {0, 0, 50, 20}, L"Go");
    b->setOverrideFont(font);
    b->setTextCentring(false, true);
    b->draw();
    EXPECT_TRUE(drawn.empty());
    b->setEnabled(false);
    b->draw();
    // The font's list is not cleared between the two draws: call 0 is the enabled button, call 1
    // the disabled one.
    ASSERT_EQ(font->calls.size(), 2u);
    EXPECT_EQ(font->calls[0].colour.color, 0xFF112233u);
    EXPECT_EQ(font->calls[1].colour.color, 0xFF445566u);
    EXPECT_FALSE(font->calls[0].centreX);
    EXPECT_EQ(b->getType(), EGUIET_BUTTON) << "script handles take it for a button";
}

TEST_F(SkinnedElements, ButtonsClickAndToggle)
{
    struct Listener : irr::IEventReceiver {
        bool OnEvent(const irr::SEvent& e) override
        {
            // Adds 1 only for a click event. Returning false leaves the event unconsumed, so the
            // listener watches without changing what happens.
            clicks += e.EventType == irr::EET_GUI_EVENT && e.GUIEvent.EventType == EGET_BUTTON_CLICKED;
            return false;
        }
        int clicks = 0;
    } listener;
    device->setEventReceiver(&listener);
    Skin::SkinnedButton* b = addButton(button, {0, 0, 50, 20}, L"Go");
    post(irr::EMIE_LMOUSE_PRESSED_DOWN, 5, 5);
    EXPECT_TRUE(b->isPressed()) << "held down";
    post(irr::EMIE_LMOUSE_LEFT_UP, 5, 5);
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(listener.clicks, 1);
    // The press is inside the 50 by 20 button and the release at 100,100 is outside it, so the
    // count stays at 1.
    post(irr::EMIE_LMOUSE_PRESSED_DOWN, 5, 5);
    post(irr::EMIE_LMOUSE_LEFT_UP, 100, 100);
    EXPECT_EQ(listener.clicks, 1) << "released outside: no click";
    // As a push button it flips its state with each full click, and each flip still reports a
    // click: 1 from before plus 2 makes 3.
    b->setIsPushButton(true);
    click(5, 5);
    EXPECT_TRUE(b->isPressed()) << "a toggle stays down";
    click(5, 5);
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(listener.clicks, 3);
    // The listener lives on this test's stack while the device lives on, so it has to be detached
    // before the scope ends.
    device->setEventReceiver(nullptr);
}

TEST_F(SkinnedElements, AWindowsTitleButtonsSitAtItsRightEdge)
{
    auto* window = new Skin::SkinnedGuiWindow(findSkinnable(L"Frame"), button, nullptr, 3, {0, 0, 300, 200});
    window->drop();
    // Each button is 30 wide and 14 high with a gap of 2, counted from the right edge of 300:
    // close from 270, maximize from 238, minimize from 206. Only the close button is shown at
    // first.
    const struct {
        IGUIButton* button;
        recti at;
        bool visible;
    } buttons[] = {{window->getCloseButton(), {270, 0, 300, 14}, true},
                   {window->getMaximizeButton(), {238, 0, 268, 14}, false},
                   {window->getMinimizeButton(), {206, 0, 236, 14}, false}};
    for (const auto& b : buttons) {
        // fromElement gives null for a button that is not a skinned one, so this proves the
        // engine's own title buttons were replaced.
        ASSERT_NE(Skin::SkinnedButton::fromElement(b.button), nullptr);
        EXPECT_EQ(b.button->getRelativePosition(), b.at);
        EXPECT_EQ(b.button->isVisible(), b.visible);
        EXPECT_EQ(b.button->getID(), -1);
        EXPECT_TRUE(b.button->isSubElement());
    }
    EXPECT_EQ(window->getType(), EGUIET_WINDOW);
    // Wider: the buttons keep their distance to the right edge.
    window->setRelativePosition(recti(0, 0, 400, 200));
    EXPECT_EQ(window->getCloseButton()->getRelativePosition(), recti(370, 0, 400, 14));

    drawn.clear();
    window->draw();
    // The window's piece comes first and the close button's after it, on top. The two hidden
    // buttons add nothing.
    EXPECT_EQ(pieces(), (std::vector<std::string>{"0,0,400,200 <- 10,10,20,20", "370,0,400,14 <- 0,0,1,1"}));

    Skin::setTitleButtonSkins(window, findSkinnable(L"Frame"), nullptr, nullptr);
    EXPECT_EQ(Skin::SkinnedButton::fromElement(window->getCloseButton())->getSkin(), findSkinnable(L"Frame"));
    // The engine's window keeps its engine buttons.
    IGUIWindow* plain = gui->addWindow({0, 0, 100, 100});
    IGUIButton* engineClose = plain->getCloseButton();
    // On a window without skinned title buttons the call has no effect: the close button is still
    // the same engine object.
    Skin::setTitleButtonSkins(plain, button, button, button);
    EXPECT_EQ(Skin::SkinnedButton::fromElement(engineClose), nullptr);
    EXPECT_EQ(plain->getCloseButton(), engineClose);
}

TEST_F(SkinnedElements, TheCloseButtonClosesTheWindowUnlessTheParentTakesTheEvent)
{
    // Stands in for the receiver that may veto a close. Returning true consumes the close event,
    // and every other event passes through whatever keep says.
    struct Keeper : irr::IEventReceiver {
        bool OnEvent(const irr::SEvent& e) override
        {
            const bool closed = e.EventType == irr::EET_GUI_EVENT && e.GUIEvent.EventType == EGET_ELEMENT_CLOSED;
            seen += closed;
            return closed && keep;
        }
        bool keep = true;
        int seen = 0;
    } keeper;
    device->setEventReceiver(&keeper);
    auto* window = new Skin::SkinnedGuiWindow(nullptr, button, nullptr, 3, {100, 100, 400, 300});
    window->grab(); // kept here to look at it after its removal
    window->drop();
    // The window's right edge is at 400 and its top at 100, so its close button covers 370 to 400
    // by 100 to 114, and this point hits it.
    click(385, 105);
    EXPECT_EQ(keeper.seen, 1);
    EXPECT_EQ(window->getParent(), gui->getRootGUIElement()) << "consumed: the window stays";
    keeper.keep = false;
    click(385, 105);
    EXPECT_EQ(keeper.seen, 2);
    EXPECT_EQ(window->getParent(), nullptr) << "not consumed: removed";
    // Balances the grab above. The tree has already let go, so the window must not be touched
    // after this.
    window->drop();
    device->setEventReceiver(nullptr);
}

TEST_F(SkinnedElements, AWindowIsDraggedByItsTitleBarOnly)
{
    // The button entry found in SetUp is used again below, so the test relies on this load adding
    // to the table and leaving earlier entries in place.
    load("Image T: 0,0,1,1\nWindow Titled: T, 24, T, 0, T, 0\n");
    auto* window = new Skin::SkinnedGuiWindow(findSkinnable(L"Titled"), button, nullptr, 3, {100, 100, 400, 300});
    window->drop();
    // The press is 10 below the window's top, inside the title bar. The pointer then travels by
    // 20,30, which takes the corner from 100,100 to 120,130.
    post(irr::EMIE_LMOUSE_PRESSED_DOWN, 150, 110);
    post(irr::EMIE_MOUSE_MOVED, 170, 140);
    post(irr::EMIE_LMOUSE_LEFT_UP, 170, 140);
    EXPECT_EQ(window->getRelativePosition().UpperLeftCorner, position2di(120, 130));
    post(irr::EMIE_LMOUSE_PRESSED_DOWN, 150, 200); // below the title bar
    post(irr::EMIE_MOUSE_MOVED, 250, 250);
    post(irr::EMIE_LMOUSE_LEFT_UP, 250, 250);
    // Had the second press started a drag, its travel of 100,50 would have put the corner at
    // 220,180.
    EXPECT_EQ(window->getRelativePosition().UpperLeftCorner, position2di(120, 130));
}

TEST_F(SkinnedElements, AFrameMovesOncePerFrameByTheGatheredDistance)
{
    auto* frame = new GUIDraggable({100, 100, 200, 200}, nullptr, 5, false, false);
    frame->drop();
    EXPECT_EQ(frame->getType(), toEngineType(OwnGuiElementType::draggable));
    post(irr::EMIE_LMOUSE_PRESSED_DOWN, 120, 120);
    EXPECT_TRUE(frame->dragging);
    EXPECT_TRUE(gui->hasFocus(frame));
    // Three moves of 5 each, at 125, 130 and 135, with no frame drawn between them.
    for (int step = 1; step <= 3; ++step)
        post(irr::EMIE_MOUSE_MOVED, 120 + 5 * step, 120);
    EXPECT_EQ(frame->getRelativePosition().UpperLeftCorner, position2di(100, 100)) << "nothing moves between frames";
    gui->drawAll();
    EXPECT_EQ(frame->getRelativePosition().UpperLeftCorner, position2di(115, 100)) << "one move of 15";
    // The gathered distance was used up by the frame before, so a second frame without mouse moves
    // leaves the corner where it is.
    gui->drawAll();
    EXPECT_EQ(frame->getRelativePosition().UpperLeftCorner, position2di(115, 100));
    post(irr::EMIE_LMOUSE_LEFT_UP, 135, 120);
    EXPECT_FALSE(frame->dragging);
    EXPECT_FALSE(gui->hasFocus(frame));
}

TEST_F(SkinnedElements, APressOnAGrandchildDoesNotDragAFrameThatDragsOnlyItself)
{
    auto* frame = new GUIDraggable({0, 0, 200, 200}, nullptr, 5, false, true);
    frame->drop();
    // A plain element does not handle mouse events and hands them to its parent. The press on the
    // grandchild therefore still reaches the frame, which has to tell by its origin that it should
    // not drag.
    IGUIElement* child = new IGUIElement(EGUIET_ELEMENT, gui, frame, 6, {10, 10, 150, 150});
    child->drop();
    IGUIElement* grandchild = new IGUIElement(EGUIET_ELEMENT, gui, child, 7, {20, 20, 60, 60});
    grandchild->drop();
    post(irr::EMIE_LMOUSE_PRESSED_DOWN, 40, 40); // on the grandchild (absolute 30..70)
    EXPECT_FALSE(frame->dragging);
    post(irr::EMIE_LMOUSE_LEFT_UP, 40, 40);
    // 15,15 lies in the child (10 to 150) but outside the grandchild (30 to 70). A direct child
    // counts as part of the frame.
    post(irr::EMIE_LMOUSE_PRESSED_DOWN, 15, 15); // on the child
    EXPECT_TRUE(frame->dragging);
    post(irr::EMIE_LMOUSE_LEFT_UP, 15, 15);
    post(irr::EMIE_LMOUSE_PRESSED_DOWN, 180, 180); // on the frame itself
    EXPECT_TRUE(frame->dragging);
}

TEST_F(SkinnedElements, ATransparentFrameLetsAClickThrough)
{
    // Added first, so it lies under the frame, which covers exactly the same area.
    Skin::SkinnedButton* beneath = addButton(button, {0, 0, 100, 100}, L"Under");
    auto* frame = new Skin::SkinnedDraggable(findSkinnable(L"Frame"), {0, 0, 100, 100}, nullptr, 5, true, false);
    frame->drop();
    EXPECT_EQ(gui->getRootGUIElement()->getElementFromPoint({50, 50}), beneath);
    post(irr::EMIE_LMOUSE_PRESSED_DOWN, 50, 50);
    EXPECT_TRUE(beneath->isPressed());
    EXPECT_FALSE(frame->dragging);
    post(irr::EMIE_LMOUSE_LEFT_UP, 50, 50);
    drawn.clear();
    // Transparency concerns only the mouse: the frame still draws its skin.
    frame->draw();
    EXPECT_EQ(pieces(), std::vector<std::string>{"0,0,100,100 <- 10,10,20,20"});
}

TEST_F(SkinnedElements, ASkinnedElementShowsVariantZeroInItsTintAndNothingOnceTheTableIsCleared)
{
    auto* element = new Skin::SkinnedElement({5, 5, 25, 25}, button, nullptr, 4);
    element->drop();
    EXPECT_EQ(element->getType(), toEngineType(OwnGuiElementType::skinned));
    element->setColor(SColor(0x80FF8000));
    element->draw();
    // Stops the test here if nothing was drawn, since the tint is read from entry 0 below.
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(pieces(), std::vector<std::string>{"5,5,25,25 <- 0,0,1,1"});
    EXPECT_EQ(drawn[0].tint.color, 0x80FF8000u);
    element->setSkin(findSkinnable(L"Frame"));
    drawn.clear();
    element->draw();
    EXPECT_EQ(pieces(), std::vector<std::string>{"5,5,25,25 <- 10,10,20,20"});
    // A window left open across a clear would read freed elements: it draws nothing instead.
    clearSkins();
    drawn.clear();
    element->draw();
    EXPECT_TRUE(drawn.empty());
}

}
