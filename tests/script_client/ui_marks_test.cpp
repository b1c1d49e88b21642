// The rectangle lines of the interface's test hook: screen places through nested parents, and hidden elements.
#include <gtest/gtest.h>

#include <angelscript.h>
#include <irrlicht/irrlicht.h>

#include "script/script_engines.h"
#include "script_client/ui_marks.h"
#include "tests/script_client/client_scripts_fixture.h"

using namespace AngelScript;

namespace {

using qvtest::ClientScripts;

irr::gui::IGUIElement* global(const char* name)
{
    asIScriptModule* module = clientEngine->GetModule("gui");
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

}
