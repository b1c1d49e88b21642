// The interface's named elements: the rectangle lines of the test hook (screen places through nested parents, and
// hidden elements), and whether a name's element was shown at its last mark, which the tutorial asks.
#include <gtest/gtest.h>

#include <angelscript.h>
#include <irrlicht/irrlicht.h>

#include "script/script_engines.h"
#include "script/script_state.h"
#include "script/script_string.h"
#include "script_client/internal/ui_marks.h"
#include "tests/script_client/client_scripts_fixture.h"

using namespace AngelScript;

namespace {

using qvtest::ClientScripts;

irr::gui::IGUIElement* global(const char* name)
{
    asIScriptModule* module = scriptState.clientEngine->GetModule("gui");
    return *static_cast<irr::gui::IGUIElement**>(module->GetAddressOfGlobalVar(module->GetGlobalVarIndexByName(name)));
}

TEST_F(ClientScripts, UiRectLinesGiveScreenPlacesAndHiddenState)
{
    build(false, R"(
        GuiElement@ window;
        GuiElement@ label;
        int make() {
            @window = makeWindow(recti(10, 20, 110, 70), null);
            @label = makeText(recti(5, 6, 45, 26), window);
            markUiRect("window", window);  // without the hook's variable: nothing, and no exception
            markUiRect("none", null);
            return 0;
        }
        int hide() { window.setVisible(false); return 0; }
        int move() { window.setPosition(pos2di(30, 40)); return 0; }
    )");
    run(false, "make");
    EXPECT_EQ(uiRectLine("label", global("label")), "UI rect \"label\": 15 26 40 20");
    run(false, "move");
    EXPECT_EQ(uiRectLine("label", global("label")), "UI rect \"label\": 35 46 40 20");
    run(false, "hide");
    EXPECT_EQ(uiRectLine("window", global("window")), "UI rect \"window\": 30 40 100 50 hidden");
    EXPECT_EQ(uiRectLine("label", global("label")), "UI rect \"label\": 35 46 40 20 hidden");
}

TEST_F(ClientScripts, AMarkTellsWhetherItsElementWasShownAtTheLastMark)
{
    forgetUiMarks();
    build(false, R"(
        GuiElement@ window;
        GuiElement@ label;
        int make() {
            @window = makeWindow(recti(10, 20, 110, 70), null);
            @label = makeText(recti(5, 6, 45, 26), window);
            markUiRect("w", window);
            markUiRect("w.label", label);
            return 0;
        }
        int hide() { window.setVisible(false); markUiRect("w", window); return 0; }
        int show() { window.setVisible(true); markUiRect("w", window); return 0; }
        int asked() { return (isUiMarkShown("w") ? 1 : 0) + (isUiMarkShown("w.label") ? 2 : 0)
                             + (isUiMarkShown("never") ? 4 : 0); }
    )");
    const struct {
        const char* action; // run before the question; null for none
        int shown;          // 1: "w", 2: "w.label", 4: a name never marked
    } steps[] = {
        {nullptr, 0},  // nothing marked yet
        {"make", 3},   // both shown at their marks
        {"hide", 2},   // "w" marked hidden; the label keeps its own last mark
        {"show", 3},   // marked again, shown
    };
    for (const auto& step : steps) {
        if (step.action)
            run(false, step.action);
        EXPECT_EQ(run(false, "asked"), step.shown) << (step.action ? step.action : "before any mark");
    }
    forgetUiMarks();
    EXPECT_EQ(run(false, "asked"), 0) << "a new game starts with no window shown";
    ScriptString* w = ScriptString::fromUtf8("w");
    run(false, "make");
    EXPECT_TRUE(isUiMarkShown(*w)) << "natives ask the same record";
    w->release();
    forgetUiMarks();
}

}
