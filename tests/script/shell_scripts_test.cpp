// The script host's registration with the shell: the script-test service, and the shell's state as the utility
// functions show it to scripts.
#include <irrlicht/IEventReceiver.h>
#include <irrlicht/position2d.h>

#include "app/IShellScripts.h"
#include "app/app_state.h"
#include "app/event_handler.h"
#include "app/game_settings.h"
#include "script/internal/shell_scripts.h"
#include "script/internal/utility_script_api.h"
#include "script/internal/script_data_files.h"
#include "tests/script/script_fixture.h"

using namespace AngelScript;

namespace {

// Fixture whose script engine carries the shell's entries, the pos2di type and the client utility
// functions, registered in that order. Registration also swaps the global script service, so
// TearDown puts back both the service and the modifier flags.
class ShellScriptsTest : public qvtest::ScriptFixture {
protected:
    void SetUp() override
    {
        registerScriptsWithShell();
        engine->RegisterObjectType("pos2di", sizeof(irr::core::position2di),
                                   asOBJ_VALUE | asOBJ_POD | asGetTypeTraits<irr::core::position2di>());
        engine->RegisterObjectProperty("pos2di", "int x", 0);
        engine->RegisterObjectProperty("pos2di", "int y", sizeof(int));
        registerUtilityScript(engine, ScriptSide::client); // after the shell's entries: scripts bind the flags
        ASSERT_TRUE(messages.empty()) << messageText();
    }
    void TearDown() override
    {
        // The service and the flags are process-wide; left changed, they would reach tests that
        // run later.
        shellScripts.install(previousService);
        appState.shiftDown = appState.controlDown = appState.altDown = false;
    }

    // Goes through the event handler rather than writing a position directly, so the test covers
    // the same path as a real mouse event.
    static void moveMouse(int x, int y)
    {
        irr::SEvent event{};
        event.EventType = irr::EET_MOUSE_INPUT_EVENT;
        event.MouseInput.Event = irr::EMIE_MOUSE_MOVED;
        event.MouseInput.X = x;
        event.MouseInput.Y = y;
        appState.eventHandler.OnEvent(event);
    }

    // Initialised while the fixture is constructed, before SetUp registers the scripts, so it
    // holds the service from before the swap.
    IShellScripts* previousService = shellScripts.get();
};

TEST_F(ShellScriptsTest, ScriptsSeeTheShellsSettingsKeysAndMouse)
{
    EXPECT_NE(shellScripts.get(), previousService) << "the script test runs through this library";
    setGameSetting(L"SHELL_TEST_SETTING", 42);
    // The leading "427" is two results: the stored 42 wins over the default 1, then the unset name
    // yields its default 7.
    const std::string body = R"(pos2di p = getMousePosition();
        return "" + getGameSetting("SHELL_TEST_SETTING", 1) + getGameSetting("NO_SUCH_SETTING", 7) + "|"
            + (shiftKey ? "S" : "s") + (ctrlKey ? "C" : "c") + (altKey ? "A" : "a") + "|" + p.x + "," + p.y;)";
    moveMouse(640, 480);
    EXPECT_EQ(evalText(body), "427|sca|640,480");

    appState.shiftDown = true;
    appState.altDown = true;
    // 70000 does not fit in 16 bits, so this also shows that the coordinates reach the script at
    // full width.
    moveMouse(3, 70000);
    EXPECT_EQ(evalText(body), "427|ScA|3,70000") << "the flags are the input handling's own, read live";
}

}
