// Element ids, callback bindings, the Escape stack and animations as client scripts use them; animations are
// stepped with made-up frame times.
#include <gtest/gtest.h>

#include <angelscript.h>
#include <irrlicht/irrlicht.h>

#include <cmath>
#include <limits>

#include "script/script_engines.h"
#include "script/script_state.h"
#include "script/script_string.h"
#include "script_client/internal/gui_script_services.h"
#include "tests/script_client/client_scripts_fixture.h"

using namespace AngelScript;

namespace {

using qvtest::ClientScripts;

// Windows that say which of them was closed, through a callback bound to their ids as a script binds it.
const char* const closingWindows = R"(
    string closed;
    GuiElement@ a;
    GuiElement@ b;
    bool onClosed(const GUIEvent@ e) {
        if (e.EventType != GEVT_Closed) return false;
        closed += e.Caller is a ? "A" : (e.Caller is b ? "B" : "?");
        e.Caller.setVisible(false);
        return true;
    }
    class Closer : GuiCallback {
        bool OnEvent(const GUIEvent& e) { closed += "obj"; return true; }
    }
    int make() {
        @a = makeWindow(recti(0, 0, 50, 50), null);
        @b = makeWindow(recti(0, 0, 50, 50), null);
        bindGuiCallback(a, "onClosed");
        bindGuiCallback(b.getID(), "::onClosed");
        return 0;
    }
    int bindAB() { bindEscapeEvent(a); bindEscapeEvent(b); return 0; }
    int bindABA() { bindEscapeEvent(a); bindEscapeEvent(b); bindEscapeEvent(a); return 0; }
    int bindAA() { bindEscapeEvent(a); bindEscapeEvent(a); return 0; }
    int bindNull() { bindEscapeEvent(null); return 0; }
    int escX() { closed += "x"; return 0; }
    int escY() { closed += "y"; return 0; }
    void escapeX() { closed += "x"; }
    void escapeY() { closed += "y"; }
    void onTriggerEscapeMenu() { closed += "menu"; }
    int bindFunctions() { bindEscapeEvent("one", "escapeX"); bindEscapeEvent("two", "gui::escapeY"); return 0; }
    int rebindName() { bindEscapeEvent("one", "escapeY"); return 0; }
    int rebindMissing() { bindEscapeEvent("two", "noSuchFunction"); return 0; }
    int objectOnA() { bindGuiCallback(a, Closer()); return 0; }
    int clearA() { clearGuiCallback(a); return 0; }
)";

class EscapeStack : public ClientScripts {
protected:
    void SetUp() override
    {
        // The base set-up comes first because building needs its engine. "make" then creates both
        // windows and binds their callbacks, so every test of this fixture starts with an empty
        // "closed" text.
        ClientScripts::SetUp();
        build(false, closingWindows);
        run(false, "make");
    }
    // Reads the script's global string straight from the module's memory. Each callback appends
    // its own mark, so the text shows both which callbacks ran and in what order; "BA" means b
    // closed before a.
    std::string closed()
    {
        asIScriptModule* module = scriptState.clientEngine->GetModule("gui");
        const int index = module->GetGlobalVarIndexByName("closed");
        auto* text = static_cast<ScriptString*>(module->GetAddressOfGlobalVar(index));
        return text ? text->narrow() : "";
    }
};

TEST_F(EscapeStack, NewestClosesFirstThenTheMenu)
{
    run(false, "bindAB");
    EXPECT_TRUE(onEscapeKey(1));
    EXPECT_EQ(closed(), "B");
    EXPECT_FALSE(onEscapeKey(0)) << "a release is not taken";
    EXPECT_TRUE(onEscapeKey(1));
    // Both windows are gone from the stack by now, so this press goes on to onTriggerEscapeMenu,
    // which appends "menu".
    EXPECT_TRUE(onEscapeKey(1));
    EXPECT_EQ(closed(), "BAmenu") << "the empty stack opens the escape menu";
    // This call answers for the stack alone and returns false when it is empty, where onEscapeKey
    // above still took the key.
    EXPECT_FALSE(handleEscapeKey());
}

TEST_F(EscapeStack, RebindingMovesToTheTopWithoutDuplicates)
{
    // Binding a, b, a leaves b below a: the second binding of a replaces its first one, so a
    // closes first.
    run(false, "bindABA");
    EXPECT_EQ(escapeStackSize(), 2u);
    handleEscapeKey();
    EXPECT_EQ(closed(), "A");
    // b is still on the stack; left there, it would make the next count 2 instead of 1.
    clearEscapeStack();
    run(false, "bindAA");
    EXPECT_EQ(escapeStackSize(), 1u);
    clearEscapeStack();
    run(false, "bindNull");
    EXPECT_EQ(escapeStackSize(), 0u) << "a null element has nothing to close";
}

// Each function entry runs alone: the entry below it stays for the next Escape.
TEST_F(EscapeStack, FunctionEntriesRunOnceAndOnlyTheirOwn)
{
    // "two" with escapeY lies above "one" with escapeX, so the first call adds "y" and the second
    // "x". The second name is bound with its namespace, "gui::escapeY".
    run(false, "bindFunctions");
    EXPECT_TRUE(handleEscapeKey());
    EXPECT_EQ(closed(), "y");
    EXPECT_EQ(escapeStackSize(), 1u);
    EXPECT_TRUE(handleEscapeKey());
    EXPECT_EQ(closed(), "yx");

    run(false, "bindFunctions");
    // Moves "one" above "two" and gives it escapeY. Now both entries would append "y", so the text
    // alone can't tell which one ran.
    run(false, "rebindName");
    handleEscapeKey();
    EXPECT_EQ(closed(), "yxy") << "the name's new function on top";
    // Takes "two" off the stack, though its new function doesn't exist. The size of 0 also shows
    // that the call before ran "one": had it run "two", "one" would still be there.
    run(false, "rebindMissing");
    EXPECT_EQ(escapeStackSize(), 0u) << "the old entry is gone and nothing new was pushed";
}

TEST_F(EscapeStack, CallbackObjectsAndClearing)
{
    // Replaces a's named callback with an object, while b keeps onClosed. With b on top, the two
    // calls append "B" and then "obj".
    run(false, "objectOnA");
    run(false, "bindAB");
    handleEscapeKey();
    handleEscapeKey();
    EXPECT_EQ(closed(), "Bobj");
    run(false, "clearA");
    run(false, "bindAB");
    handleEscapeKey();
    handleEscapeKey();
    EXPECT_EQ(closed(), "BobjB") << "A's event reaches no callback now";
}

TEST_F(ClientScripts, CallbackAndIdMisuseRaisesTheFixedTexts)
{
    // The global "zero" holds the square root of a negative number, which is NaN; it feeds the two
    // NaN cases. speedFirst passes a null element together with speed 0, and the expected text
    // shows that the speed is checked before the element.
    build(false, R"(
        float zero = sqrt(-1.0f);
        int emptyName() { bindGuiCallback(5, ""); return 0; }
        int nullElement() { GuiElement@ e; bindGuiCallback(e, "f"); return 0; }
        int nullObject() { GuiCallback@ c; bindGuiCallback(5, c); return 0; }
        int nullClear() { GuiElement@ e; clearGuiCallback(e); return 0; }
        int speedFirst() { GuiElement@ e; animate(e, pos2di(), dim2di(), 0); return 0; }
        int nullAnimate() { GuiElement@ e; animate(e, pos2di(), dim2di(), 5); return 0; }
        int nullIsAnimating() { GuiElement@ e; isAnimating(e); return 0; }
        int nanSpeed() { animate(makeWindow(recti(0, 0, 5, 5), null), pos2di(), dim2di(), zero); return 0; }
        int negativeDuration() { animate(makeWindow(recti(0, 0, 5, 5), null), recti(), recti(), -1); return 0; }
        int nanDuration() { animate(makeWindow(recti(0, 0, 5, 5), null), recti(), recti(), zero); return 0; }
        int ids() { int a = reserveGuiID(); int b = reserveGuiID(); GuiElement@ w = makeWindow(recti(), null);
                    return (b == a + 1 ? 1 : 0) + (w.getID() == b + 1 ? 10 : 0); }
    )");
    const std::pair<const char*, const char*> cases[] = {
        {"emptyName", "Empty string when binding gui callback"},
        {"nullElement", "Null GuiElement@ when binding gui callback"},
        {"nullObject", "Null GuiCallback passed."},
        {"nullClear", "Null GuiElement@ when clearing gui callback"},
        {"speedFirst", "Invalid animation speed"},
        {"nullAnimate", "Null GuiElement@"},
        {"nullIsAnimating", "Null GuiElement@"},
        {"nanSpeed", "Invalid animation speed"},
        {"negativeDuration", "Invalid animation duration"},
        {"nanDuration", "Invalid animation duration"},
    };
    for (const auto& [function, text] : cases) {
        // A new string for each case, so a text left by the case before can't satisfy this one.
        std::string thrown;
        run(false, function, &thrown);
        EXPECT_EQ(thrown, text) << function;
    }
    // 1 for b being a + 1, plus 10 for the window's id being b + 1.
    EXPECT_EQ(run(false, "ids"), 11) << "consecutive ids, and the next factory takes the following one";
}

TEST_F(ClientScripts, AnimationsMoveByRealFrameTime)
{
    build(false, R"(
        GuiElement@ w;
        int make() { @w = makeWindow(recti(0, 0, 100, 50), null); return 0; }
        int right100() { animate(w, pos2di(100, 0), dim2di(100, 50), 200); return 0; }
        int left() { return w.getPosition().x; }
        int width() { return w.getSize().width; }
        int animating() { return isAnimating(w) ? 1 : 0; }
        int stay() { animate(w, w.getPosition(), w.getSize(), 50); return 0; }
        int between() { animate(w, recti(0, 0, 10, 10), recti(100, 100, 300, 300), 2); return 0; }
        int stop() { stopAnimation(w); return 0; }
    )");
    run(false, "make");
    run(false, "right100");
    // The way is 100 pixels at 200 per second, 0.5 s in all. The frame times are powers of two,
    // which floats hold exactly, so the expected positions have no rounding error from the times.
    updateGuiAnimations(0.25f);
    EXPECT_EQ(run(false, "left"), 50) << "half way after a quarter second at 200 pixels per second";
    EXPECT_EQ(run(false, "animating"), 1);
    // Now at 0.375 s, which puts the window at 75.
    updateGuiAnimations(0.125f);
    run(false, "right100"); // restarts from where it is now: 25 pixels to go, 0.125 s
    updateGuiAnimations(0.0625f);
    // 75 plus 200 * 0.0625 is 87.5, cut to 87.
    EXPECT_EQ(run(false, "left"), 87);
    updateGuiAnimations(0.0625f);
    EXPECT_EQ(run(false, "left"), 100);
    EXPECT_EQ(run(false, "animating"), 0) << "finished at the end rectangle";

    run(false, "stay");
    // Even a frame of no length must end it: start and target are the same, so there is no
    // distance to travel.
    updateGuiAnimations(0);
    EXPECT_EQ(run(false, "animating"), 0) << "a target equal to the current rectangle ends at the next frame";

    run(false, "between");
    // A quarter of the 2 seconds. The left edge goes from 0 to 100 and stands at 25; the right
    // edge goes from 10 to 300 and stands at 82.5, cut to 82. The width is 82 - 25 = 57.
    updateGuiAnimations(0.5f);
    EXPECT_EQ(run(false, "left"), 25);
    EXPECT_EQ(run(false, "width"), 57) << "75 - 17.5 truncated per edge";
    run(false, "stop");
    // Were it still running, this second would bring it to 1.5 of 2 seconds and the left edge to
    // 75.
    updateGuiAnimations(1);
    EXPECT_EQ(run(false, "left"), 25) << "a stopped element stays where the last step put it";
}

}
