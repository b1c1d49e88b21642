// The Escape key's way to the scripts' escape menu: its function is looked up once per session.
#include <gtest/gtest.h>

#include <angelscript.h>

#include "script/script_engines.h"
#include "script/script_state.h"
#include "script_client/internal/gui_script_services.h"
#include "tests/script_client/client_scripts_fixture.h"

using namespace AngelScript;

namespace {

using qvtest::ClientScripts;

const char* const escapeMenu = R"(
    int opened = 0;
    void onTriggerEscapeMenu() { ++opened; }
)";

class EscapeMenu : public ClientScripts {
protected:
    // Gives -1 when the client engine has no module "gui", so a missing module can't pass for a
    // count of 0.
    int opened()
    {
        asIScriptModule* module = scriptState.clientEngine->GetModule("gui", asGM_ONLY_IF_EXISTS);
        return module ? *static_cast<int*>(module->GetAddressOfGlobalVar(module->GetGlobalVarIndexByName("opened")))
                      : -1;
    }
};

TEST_F(EscapeMenu, WithoutAGuiModuleTheKeyIsTakenAndTheModuleNotSoughtAgain)
{
    // Whether an earlier look-up succeeded outlives a test, so the test starts by forgetting it.
    resetEscapeMenuHook();
    ASSERT_EQ(scriptState.clientEngine->GetModule("gui", asGM_ONLY_IF_EXISTS), nullptr);
    EXPECT_TRUE(onEscapeKey(1)) << "consumed though nothing opens";
    // The module now has the function, but the first press already looked for it and failed; that
    // result keeps the count at 0 until the reset below.
    build(false, escapeMenu);
    EXPECT_TRUE(onEscapeKey(1));
    EXPECT_EQ(opened(), 0) << "the failed look-up holds for the session";
    resetEscapeMenuHook(); // the session's end
    EXPECT_TRUE(onEscapeKey(1));
    // Value 0 is the key's release: it is not taken and leaves the count at 1.
    EXPECT_FALSE(onEscapeKey(0));
    EXPECT_EQ(opened(), 1);
    resetEscapeMenuHook();
}

}
