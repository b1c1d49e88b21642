// Scripted elements: their handlers answer hit tests, events and drawing; hidden or removed ones draw nothing;
// reparenting keeps the handler and the session's end releases it.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include "app/app_state.h"
#include "app/frame_loop.h"
#include "script_client/internal/scripted_gui_element.h"
#include "tests/script_client/client_scripts_fixture.h"

using irr::core::recti;
using irr::gui::IGUIElement;

namespace {

using qvtest::ClientScripts;

// A handler that counts what reaches it and answers as its fields say.
const char* const handlers = R"(
    int draws = 0, mouses = 0, parentMouses = 0, destroyed = 0;
    class Counting : ScriptedGuiHandler {
        EventReturn mouseAnswer;
        bool isParent;
        Counting(EventReturn answer, bool parent) { mouseAnswer = answer; isParent = parent; }
        ~Counting() { destroyed += 1; }
        void draw(GuiElement@ e) { draws += 1; }
        EventReturn onKeyEvent(GuiElement@ e, const KeyEvent& k) { return ER_Pass; }
        EventReturn onMouseEvent(GuiElement@ e, const MouseEvent& m) {
            if (isParent) parentMouses += 1; else mouses += 1;
            return mouseAnswer;
        }
        EventReturn onGUIEvent(GuiElement@ e, const GUIEvent& g) { return ER_Pass; }
    }
    class Hovering : Counting {
        EventReturn hoverAnswer;
        Hovering(EventReturn hover) { super(ER_Pass, false); hoverAnswer = hover; }
        EventReturn hoverCheck(const GuiElement@ e, const pos2di& p) { return hoverAnswer; }
    }
)";

// Searches the whole tree below the root, because true asks for children of children too, so
// elements nested in another scripted element are found as well. Gives null when no element has
// the id.
IGUIElement* byId(irr::gui::IGUIEnvironment* gui, int id) { return gui->getRootGUIElement()->getElementFromId(id, true); }

// Draws the whole GUI as the frame loop does: inside the flag.
void drawGui(irr::gui::IGUIEnvironment* gui)
{
    appState.guiDrawingFlag.store(true);
    gui->drawAll();
    appState.guiDrawingFlag.store(false);
}

// Three elements share one rectangle and differ only in their handlers. Counting has no hoverCheck
// of its own, so plain follows the rectangle, edges included. The Hovering ones override it:
// ER_Ignore turns down even points within the rectangle, and ER_Absorb accepts even points outside
// it.
TEST_F(ClientScripts, AScriptedElementsHitTestFollowsItsHandler)
{
    build(false, std::string(handlers) + R"(
        GuiScripted@ plain, ignoring, absorbing;
        int make() {
            @plain = GuiScripted(recti(10, 10, 50, 50), Counting(ER_Pass, false), null);
            @ignoring = GuiScripted(recti(10, 10, 50, 50), Hovering(ER_Ignore), null);
            @absorbing = GuiScripted(recti(10, 10, 50, 50), Hovering(ER_Absorb), null);
            return plain.getID();
        }
    )");
    // The script returns only the first id. The lookups below add 1 and 2 to it, which needs
    // consecutive ids in order of creation, so nothing else that takes an id may be made between
    // the three.
    const int id = run(false, "make");
    IGUIElement* plain = byId(gui, id);
    IGUIElement* ignoring = byId(gui, id + 1);
    IGUIElement* absorbing = byId(gui, id + 2);
    ASSERT_TRUE(plain && ignoring && absorbing);
    struct Case {
        irr::core::position2di at;
        bool plain, ignoring, absorbing;
    };
    const Case cases[] = {
        {{10, 10}, true, false, true},   // the upper left edge counts
        {{50, 50}, true, false, true},   // and the lower right one
        {{51, 30}, false, false, true},  // outside, but the handler says inside
        {{30, 30}, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.X << "," << c.at.Y);
        EXPECT_EQ(plain->isPointInside(c.at), c.plain);
        EXPECT_EQ(ignoring->isPointInside(c.at), c.ignoring);
        EXPECT_EQ(absorbing->isPointInside(c.at), c.absorbing);
    }
}

// Both children hang under a parent that absorbs. The result of OnEvent and the two counters
// together show how far an event went: true can come only from the parent here, as neither child
// absorbs.
TEST_F(ClientScripts, AScriptedElementsMouseAnswerDecidesWhetherItsParentHears)
{
    build(false, std::string(handlers) + R"(
        GuiScripted@ parent, passing, ignoring;
        int make() {
            @parent = GuiScripted(recti(0, 0, 200, 200), Counting(ER_Absorb, true), null);
            @passing = GuiScripted(recti(10, 10, 50, 50), Counting(ER_Pass, false), parent);
            @ignoring = GuiScripted(recti(60, 10, 100, 50), Counting(ER_Ignore, false), parent);
            return parent.getID();
        }
        int counts() { return mouses * 10 + parentMouses; }
    )");
    const int id = run(false, "make");
    irr::SEvent move{};
    move.EventType = irr::EET_MOUSE_INPUT_EVENT;
    move.MouseInput.Event = irr::EMIE_MOUSE_MOVED;
    // The point lies in the rectangle of passing and not in that of ignoring, yet it serves for
    // both: the event is handed straight to each element's OnEvent, so no hit test chooses the
    // receiver.
    move.MouseInput.X = 20;
    move.MouseInput.Y = 20;
    EXPECT_TRUE(byId(gui, id + 1)->OnEvent(move)); // passed on: the parent absorbs it
    // The tens count the children's handler calls and the units the parent's: 1 * 10 + 1 = 11, so
    // one move reached both.
    EXPECT_EQ(run(false, "counts"), 11);
    EXPECT_FALSE(byId(gui, id + 2)->OnEvent(move)); // ignored: the parent never sees it
    // The counters are not reset in between: the children's rises to 2 and the parent's stays at
    // 1, which gives 21.
    EXPECT_EQ(run(false, "counts"), 21);
}

// The steps build on one another: each starts from the visibility and the parents that the one
// before it left, so their order cannot be changed without new expected counts.
TEST_F(ClientScripts, HiddenRemovedAndReparentedScriptedElementsDrawAsTheyShould)
{
    build(false, std::string(handlers) + R"(
        GuiScripted@ outer, inner, loose;
        void make() {
            @outer = GuiScripted(recti(0, 0, 200, 200), Counting(ER_Pass, false), null);
            @inner = GuiScripted(recti(10, 10, 50, 50), Counting(ER_Pass, false), outer);
            @loose = GuiScripted(recti(100, 100, 150, 150), Counting(ER_Pass, false), null);
        }
        int drawn() { int d = draws; draws = 0; return d; }
        void hideOuter() { outer.setVisible(false); }
        void moveLooseUnderOuter() { outer.setVisible(true); loose.setParent(outer); }
        void removeLoose() { loose.remove(); }
        void putLooseBack() { loose.setParent(null); }
    )");
    run(false, "make");
    struct Step {
        const char* action; // run before drawing, or null
        int drawn;
    };
    // At first outer, inner and loose draw, 3 in all. With outer hidden only loose is left. The
    // next action shows outer again as well as moving loose, so all 3 draw. Without loose, outer
    // and inner make 2, and a new parent does not bring it back.
    const Step steps[] = {
        {nullptr, 3},
        {"hideOuter", 1},            // neither it nor its child
        {"moveLooseUnderOuter", 3},  // reparenting keeps the handler
        {"removeLoose", 2},
        {"putLooseBack", 2},         // removed: it shows nothing again
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.action ? step.action : "first");
        if (step.action)
            run(false, step.action);
        drawGui(gui);
        // The script function drawn also sets its counter back to 0, so each step sees the draws
        // of its own pass alone.
        EXPECT_EQ(run(false, "drawn"), step.drawn);
    }
}

TEST_F(ClientScripts, ANullHandlerMakesNothingAndTheSessionsEndReleasesHeldHandlers)
{
    build(false, std::string(handlers) + R"(
        GuiScripted@ kept;
        int nullTakesNoId() {
            int before = reserveGuiID();
            GuiScripted@ none = GuiScripted(recti(0, 0, 10, 10), null, null);
            int after = reserveGuiID();
            return (none is null ? 10 : 0) + after - before;
        }
        void keep() { @kept = GuiScripted(recti(0, 0, 10, 10), Counting(ER_Pass, false), null); }
        int destroyedCount() { return destroyed; }
    )");
    // The null result gives 10. The two reserved ids differ by 1 when nothing took an id between
    // them, so the sum is 11; an id used up by the refused element would make it 12.
    EXPECT_EQ(run(false, "nullTakesNoId"), 11);
    run(false, "keep");
    // Shows that the handler is still alive, so the destruction counted below comes from the call
    // in between.
    EXPECT_EQ(run(false, "destroyedCount"), 0);
    removeLiveScriptedElements();
    // The script's global kept has not been cleared, so the handler's destructor cannot have run
    // because the script let go of the element. The call itself has to make the element give up
    // its handler.
    EXPECT_EQ(run(false, "destroyedCount"), 1);
    EXPECT_EQ(liveScriptedElementCount(), 0u);
}

} // namespace
