// The key-binding table: key names both ways, the controls file, the replace rule and the three kinds of binding.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <filesystem>
#include <fstream>

#include "controls/console.h"
#include "controls/controls_state.h"
#include "controls/internal/controls_script_services.h"
#include "controls/key_actions.h"
#include "controls/key_bindings.h"
#include "foundation/foundation_state.h"
#include "foundation/thread_data.h"
#include "foundation/user_folders.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"

using namespace AngelScript;

namespace {

// Every key empty and the actions registered; the per-user root in a temporary home.
class KeyBindings : public testing::Test {
protected:
    // The per-user root is created first because the tests open files directly in it, and an
    // ofstream does not create folders.
    void SetUp() override
    {
        foundationState.gamesFolder = (home.path() / "Documents/My Games").string();
        std::filesystem::create_directories(perUserRoot());
        initKeyActions(); // registers the actions; binds the defaults of a first start
        unbindAllKeys();
        activateKeyBindings();
        initConsole();
    }
    // The binding table is global, so bindings left behind would reach the next test.
    void TearDown() override { unbindAllKeys(); }

    static const NativeKeyAction* action(const wchar_t* name) { return findKeyAction(name); }
    static const NativeKeyAction* boundAction(uint8_t key)
    {
        // The kind is checked before the target is read as an action. A key bound to a command or
        // a script function therefore gives nullptr, just like an empty key; tests that must tell
        // them apart look at the kind.
        const KeyBinding& b = controlsState.keyBindingTable[key];
        return b.kind == KB_NativeAction ? b.target.action : nullptr;
    }

    qvtest::TempHome home;
};

TEST(KeyNames, EveryCodeReadsBackFromItsName)
{
    // Code 0 is left out because the reader returns 0 for a name it refuses. The counter is an int
    // because a uint8_t would wrap at 255 and never end the loop.
    for (int key = 1; key <= 255; ++key)
        EXPECT_EQ(readKeyName(getKeyName(uint8_t(key))), key) << "code " << key;
    // A code without a name is written as # and its decimal value. The function keys run on
    // without a gap: 0x70 is F1, and 0x70 + 23 = 0x87 is F24.
    EXPECT_EQ(getKeyName(0x0D), L"#13");
    EXPECT_EQ(getKeyName(0x70), L"F1");
    EXPECT_EQ(getKeyName(0x87), L"F24");
    EXPECT_EQ(getKeyName(0x08), L"Backspace");
    EXPECT_EQ(getKeyName(0xC0), L"~");
}

TEST(KeyNames, TheReaderAcceptsAndRefuses)
{
    // The number after # is read leniently: signs, commas and points are skipped, so #-65 is 65
    // and #1,9.2 is 192, while a letter ends it, so #12x5 is 12. The value is then cut to a byte:
    // #300 gives 300 - 256 = 44, and #256 gives 0, which counts as refused. KP_x falls back to
    // keypad 0, code 0x60.
    const struct {
        const wchar_t* name;
        int code; // 0: refused
    } cases[] = {
        {L"#192", 0xC0}, {L"~", 0xC0}, {L"0XC0", 0xC0}, {L"0xc0", 0xC0}, {L"0x1b", 27}, {L"#0", 0},
        {L"#256", 0}, {L"#300", 44}, {L"#-65", 65}, {L"#1,9.2", 192}, {L"#12x5", 12}, {L"F0", 0}, {L"F25", 0},
        {L"E5", 0}, {L"f11", 0x7A}, {L"F24", 0x87}, {L"a", 0x41}, {L"A", 0x41}, {L"5", 0x35}, {L"", 0},
        {L"pause", 0x13}, {L"Page Down", 0x22}, {L"pgup", 0x21}, {L"KP_7", 0x67}, {L"KP_x", 0x60},
        {L"kp_enter", 0x0D}, {L"backspace", 0x08}, {L"PLAY", 0xFA}, {L"tabs", 0}, {L"\u0100", 0},
    };
    // The name is narrowed character by character for the failure message, which is good enough
    // for a label.
    for (const auto& c : cases)
        EXPECT_EQ(readKeyName(c.name), c.code) << std::string(c.name, c.name + wcslen(c.name));
}

TEST_F(KeyBindings, FileLinesNameTheActionFirstAndTheKeySecond)
{
    const std::string path = perUserRoot() + "lines.cfg";
    // One of these eight lines binds a key. The others have the sides swapped, lack a colon, a key
    // or an action name, are commented out, name an unknown action, or give a console command,
    // which leaves F5 empty.
    std::ofstream(path) << "f11: screenshot\n"
                           "screenshot: f11\n"
                           "console:echo hi: F5\n"
                           "pause\n"
                           "// zoom_in: z\n"
                           "no_such_action: Q\n"
                           ": #27\n"
                           "zoom_in:\n";
    loadKeyBindings(path);
    EXPECT_EQ(boundAction(0x7A), action(L"screenshot")) << "the key name is the right side, upper-cased";
    // The whole table is checked, so a refused line that lands on some other key is noticed too.
    for (int key = 0; key < 256; ++key) {
        const int expected = key == 0x7A ? KB_NativeAction : KB_None;
        EXPECT_EQ(controlsState.keyBindingTable[key].kind, expected) << "key " << key;
    }
}

TEST_F(KeyBindings, TheFirstStartWritesSeventeenDefaultsThatReadBackTheSame)
{
    const std::string path = perUserRoot() + "controls.cfg";
    // The fixture's setup may already have written this file; without it the next call counts as a
    // first start.
    std::filesystem::remove(path);
    loadStartupKeyBindings();
    const std::string text = qvtest::readFileBytes(path);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 17);
    EXPECT_NE(text.find("screenshot: F11\n"), std::string::npos);
    EXPECT_NE(text.find("console: ~\n"), std::string::npos);
    EXPECT_NE(text.find("pause: Pause\n"), std::string::npos);
    EXPECT_EQ(boundAction(0xC0), action(L"console"));
    EXPECT_EQ(boundAction('X'), action(L"unit_explore"));

    // The table is emptied first, so matching text afterwards must have come from the file.
    unbindAllKeys();
    loadStartupKeyBindings(); // the file exists now: read, not rewritten with defaults
    EXPECT_EQ(keyBindingsText(), text);
    EXPECT_EQ(qvtest::readFileBytes(path), text);

    std::ofstream(path) << "pause: P\n";
    unbindAllKeys();
    loadStartupKeyBindings();
    EXPECT_EQ(boundAction('P'), action(L"pause"));
    // The file gives pause the key P, so its default key is not added as well. Defaults of actions
    // the file does not name are a separate matter, covered by the next test.
    EXPECT_EQ(controlsState.keyBindingTable[0x13].kind, KB_None) << "a file of its own keeps no default";
    EXPECT_EQ(qvtest::readFileBytes(path), "pause: P\n");
}

// A damaged controls.cfg must not leave the player without keys: each default its lines do not give stands, a key
// the file gives to another action keeps it, an action the file names without a key stays unbound, and one line
// says so. The file is not rewritten.
TEST_F(KeyBindings, AJunkFileKeepsTheDefaultsItCannotGive)
{
    const std::string path = perUserRoot() + "controls.cfg";
    std::string random(600, '\0');
    // A fixed seed gives the same 600 bytes on each run, so a failure can be repeated. The shift
    // takes bits 16 to 23, since the low bits of such a generator repeat after short periods.
    unsigned seed = 7;
    for (char& c : random)
        c = char((seed = seed * 1103515245u + 12345u) >> 16);
    // X is the default key of unit_explore. The two rows with the same text look at both ends of
    // the move: Q gains the action and X loses it.
    const struct Case {
        const char* name;
        std::string text;
        uint8_t key;
        const wchar_t* expected; // the action on `key` afterwards
    } cases[] = {
        {"random bytes", random, 'X', L"unit_explore"},
        {"binary garbage", std::string("\x7f" "ELF\x02\x01\x01\0\0\0:\xff\xfe\n\x01\x02", 18), 0xC0, L"console"},
        {"one line of its own", "unit_explore: Q\n", 'X', nullptr},
        {"one line of its own", "unit_explore: Q\n", 'Q', L"unit_explore"},
        {"a default key taken", "pause: X\n", 'X', L"pause"},
        {"unbound on purpose", "unit_explore:\n", 'X', nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::writeFileBytes(path, c.text);
        // Each case starts from an empty table, so what is bound afterwards comes from its own
        // file or the defaults and not from the case before.
        unbindAllKeys();
        // The capture starts right before the load, so the count of one covers this call's
        // messages.
        qvtest::LogCapture log;
        loadStartupKeyBindings();
        EXPECT_EQ(boundAction(c.key), c.expected ? action(c.expected) : nullptr);
        // None of the readable rows mentions F11, so its default has to survive in every case.
        EXPECT_EQ(boundAction(0x7A), action(L"screenshot"));
        ASSERT_EQ(log.lines().size(), 1u) << log.text();
        EXPECT_NE(log.text().find("controls.cfg"), std::string::npos) << log.text();
        EXPECT_EQ(qvtest::readFileBytes(path), c.text);
    }
}

TEST_F(KeyBindings, AnActionKeepsEveryKeyAndTheFileGetsALineForEach)
{
    bindNativeAction('A', action(L"pause"), true);
    bindNativeAction('B', action(L"pause"), true);
    // The text is grouped by action in the order of registration, and within an action by the
    // order of binding, not by key letter.
    EXPECT_EQ(keyBindingsText(), "pause: A\npause: B\n") << "one pair per key, in the order bound";
    bindNativeAction('A', action(L"pause"), true);
    EXPECT_EQ(keyBindingsText(), "pause: B\npause: A\n") << "a key bound again goes to the back";
    // A key holds one action, while an action can hold several keys: giving A to console takes it
    // away from pause, which keeps B.
    bindNativeAction('A', action(L"console"), true);
    EXPECT_EQ(keyBindingsText(), "console: A\npause: B\n") << "console is registered before pause";
    bindNativeAction('A', action(L"pause"), false);
    EXPECT_EQ(keyBindingsText(), "console: A\npause: B\n") << "without replace the key keeps its action";
    unbindKey('B');
    EXPECT_EQ(keyBindingsText(), "console: A\n");
}

TEST_F(KeyBindings, WithoutReplaceABoundKeyKeepsWhatItHolds)
{
    // The "console:" prefix turns the rest into a command, and blanks and tabs around it are
    // trimmed, leaving "echo hi".
    bindKeyFromConfigLine(L"F5", L"console:  echo hi \t", false);
    ASSERT_EQ(controlsState.keyBindingTable[0x74].kind, KB_ConsoleCommand);
    EXPECT_EQ(*controlsState.keyBindingTable[0x74].target.command, L"echo hi");
    bindKeyFromConfigLine(L"F5", L"pause", false);
    EXPECT_EQ(controlsState.keyBindingTable[0x74].kind, KB_ConsoleCommand) << "not replaced";
    // An unknown action leaves the old binding in place even with replace set. A failed script
    // lookup behaves differently: it empties the key, as the script test below shows.
    bindKeyFromConfigLine(L"F5", L"not an action", true);
    EXPECT_EQ(controlsState.keyBindingTable[0x74].kind, KB_ConsoleCommand) << "an unknown action binds nothing";
    bindKeyFromConfigLine(L"F5", L"pause", true);
    EXPECT_EQ(boundAction(0x74), action(L"pause"));
}

TEST_F(KeyBindings, TheSessionsEscapeIsNeverWritten)
{
    bindKeyFromConfigLine(L"#27", L"pause", true);
    bindEscapeKey(true);
    EXPECT_EQ(controlsState.keyBindingTable[27].kind, KB_NativeAction);
    EXPECT_NE(boundAction(27), action(L"pause")) << "the game's Escape replaces the file's binding";
    EXPECT_EQ(keyBindingsText(), "") << "a record without a name would write \": #27\"";
    // Turning the session's Escape off empties the key; the pause binding it replaced does not
    // come back.
    bindEscapeKey(false);
    EXPECT_EQ(controlsState.keyBindingTable[27].kind, KB_None);
}

TEST_F(KeyBindings, ACommandRunsOncePerPressAndTheBindCommandMakesOne)
{
    registerConsoleCommand(L"count_me", [](const std::vector<std::wstring>&) { consolePrint(L"counted"); }, L"");
    bindConsoleCommand('K', L"count_me", true);
    // Cleared after the setup, so the lines compared below are the echo of the command and its own
    // output.
    clearConsoleLines();
    EXPECT_TRUE(runKeyBinding('K', KF_Pressed | KF_Shift));
    EXPECT_FALSE(runKeyBinding('K', KF_Shift)) << "the release runs nothing";
    EXPECT_EQ(consoleLines(), (std::vector<std::wstring>{L"> count_me", L"counted"}));
    // 300 does not fit a byte-sized key code and is turned away, not wrapped round to 44.
    EXPECT_FALSE(runKeyBinding(300, KF_Pressed));
}

// In AngelScript & binds tighter than !=, unlike in C++, so onKey returns true when bit 0 is set.
// wrongShape lacks the flags parameter and the bool result, so it cannot be bound to a key.
const char* const keyScript = R"(
int calls = 0;
int lastFlags = -1;
bool onKey(uint8 flags) { calls++; lastFlags = flags; return flags & 1 != 0; }
void wrongShape() { }
)";

TEST_F(KeyBindings, AScriptFunctionSeesPressAndReleaseAndGoesWithItsEngine)
{
    installControlsScriptServices();
    EXPECT_FALSE(bindScriptFunctionToKey('S', "gui::onKey", true)) << "no client engine";
    createScriptEngines(false);
    initThreadData();
    // The module name is the part before the colons in "gui::onKey".
    asIScriptModule* module = scriptState.clientEngine->GetModule("gui", asGM_ALWAYS_CREATE);
    module->AddScriptSection("gui", keyScript);
    qvtest::LogCapture messages;
    ASSERT_GE(module->Build(), 0) << messages.text();
    // This reference points into the module's own variable, so it must not be read once the
    // engines are released below.
    int& calls = *static_cast<int*>(module->GetAddressOfGlobalVar(module->GetGlobalVarIndexByName("calls")));

    // The key is bound beforehand to show that a failed script lookup removes the old binding as
    // well as making no new one.
    bindNativeAction('S', action(L"pause"), true);
    EXPECT_FALSE(bindScriptFunctionToKey('S', "gui::wrongShape", true));
    EXPECT_EQ(controlsState.keyBindingTable['S'].kind, KB_None) << "a failed lookup leaves the key unbound";
    bindKeyFromConfigLine(L"s", L"script: gui::onKey ", true);
    ASSERT_EQ(controlsState.keyBindingTable['S'].kind, KB_ScriptFunction);
    // Unlike a console command, a script function also runs on the release, and its result is
    // handed back: true for the press, false for flags of 0.
    EXPECT_TRUE(runKeyBinding('S', KF_Pressed));
    EXPECT_FALSE(runKeyBinding('S', 0));
    EXPECT_EQ(calls, 2) << "press and release";

    // Undoes the setup in reverse, thread data before engines, and then sets the thread data up
    // again without them.
    freeThreadData();
    releaseScriptEngines();
    initThreadData();
    EXPECT_EQ(controlsState.keyBindingTable['S'].kind, KB_None) << "the function went with its engine";
    EXPECT_FALSE(runKeyBinding('S', KF_Pressed));
}

}
