// The console's command runner and log sink, and the first controls.cfg.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/config_settings.h"
#include "controls/console.h"
#include "controls/key_bindings.h"
#include "foundation/user_folders.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

namespace {

std::vector<std::string> received;
void recordArguments(const std::vector<std::string>& arguments)
{
    received = arguments;
}

std::wstring lastLine()
{
    const std::vector<std::wstring> lines = consoleLines(1);
    return lines.empty() ? L"" : lines.back();
}

TEST(Console, CommandsRunByNameInAnyCaseWithTheirArguments)
{
    initConsole();
    addConsoleCommand("say", recordArguments);
    runConsoleCommand("  SAY hello   there ");
    EXPECT_EQ(received, (std::vector<std::string>{"hello", "there"}));
    runConsoleCommand("sing");
    EXPECT_EQ(lastLine(), L"Unknown command: sing");
    runConsoleCommand("   ");
    EXPECT_EQ(lastLine(), L"Unknown command: sing") << "an empty line does nothing";
}

TEST(Console, AntiAliasIsShownAndSet)
{
    initConsole();
    registerConsoleCommands();
    configSettings.bAntiAlias = true;
    runConsoleCommand("cl_antialias false");
    EXPECT_FALSE(configSettings.bAntiAlias);
    EXPECT_EQ(lastLine(), L"cl_antialias false");
    runConsoleCommand("cl_antialias");
    EXPECT_FALSE(configSettings.bAntiAlias) << "without an argument it only shows";
    runConsoleCommand("cl_showfps"); // no FPS text before the window: nothing to show, nothing breaks
}

TEST(Console, LogLinesArriveOneConsoleLineEach)
{
    initConsole();
    consoleLogSink("Shutting down engine\nRunning time: 1.5 seconds\n");
    EXPECT_EQ(consoleLines(10), (std::vector<std::wstring>{L"Shutting down engine", L"Running time: 1.5 seconds"}));
    for (int i = 0; i < 600; ++i)
        consolePrint(L"line");
    EXPECT_EQ(consoleLines(10000).size(), 512u) << "the oldest lines go";
}

TEST(KeyBindings, TheFirstStartWritesTheDefaultBindingsAndLaterStartsKeepTheFile)
{
    qvtest::TempHome home;
    gamesFolder = (home.path() / "Documents/My Games").string();
    std::filesystem::create_directories(perUserRoot());
    initKeyActions();
    const std::string text = qvtest::readFileBytes(perUserRoot() + "controls.cfg");
    EXPECT_EQ(text, defaultKeyBindingsText());
    EXPECT_NE(text.find("screenshot: F11\n"), std::string::npos);
    EXPECT_NE(text.find("console: ~\n"), std::string::npos);

    std::ofstream(perUserRoot() + "controls.cfg") << "pause: P\n";
    initKeyActions();
    EXPECT_EQ(qvtest::readFileBytes(perUserRoot() + "controls.cfg"), "pause: P\n");
}

TEST(KeyBindings, UnboundKeysAndAnInactiveTableConsumeNothing)
{
    activeKeyBindings = nullptr;
    EXPECT_FALSE(runKeyBinding('A', 1));
    activateKeyBindings();
    EXPECT_FALSE(runKeyBinding('A', 1));
    EXPECT_FALSE(runKeyBinding(300, 1));
    static NativeKeyAction pause{L"pause", [](unsigned flags) { return (flags & 1) != 0; }};
    keyBindingTable['P'].action = &pause;
    EXPECT_TRUE(runKeyBinding('P', 1));
    EXPECT_FALSE(runKeyBinding('P', 0));
    keyBindingTable['P'].action = nullptr;
}

}
