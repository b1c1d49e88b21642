// The game's console commands: the table and the general commands' edge cases.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_state.h"
#include "app/session_state.h"
#include "audio/IMusicBox.h"
#include "controls/console.h"
#include "controls/console_commands.h"
#include "controls/controls_state.h"
#include "controls/key_actions.h"
#include "controls/key_bindings.h"
#include "controls/internal/move_to_point.h"
#include "foundation/foundation_state.h"
#include "foundation/user_folders.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"

namespace {

// A music box with two tracks that records what it was asked.
class TwoTracks : public audio::IMusicBox {
public:
    void setShuffle(bool) override { }
    void setEnabled(bool) override { }
    void setVolume(float v) override { volume = v; }
    void next() override { }
    // Both ways of playing write the same field, an index as its digits, so a test compares one
    // string whichever was called.
    void playTrack(const std::wstring& name) override { played = name; }
    void playTrackIndex(int index) override { played = std::to_wstring(index); }
    void addTrack(const std::wstring&, const wchar_t*) override { }
    void playFile(const std::wstring&, const wchar_t*) override { }
    void stopPlaying() override { }
    bool getShuffle() const override { return false; }
    bool isEnabled() const override { return true; }
    float getVolume() const override { return volume; }
    int getTrackCount() const override { return tracks; }
    // An exact comparison with one name, so a different case such as "nebula" counts as unknown.
    bool hasTrack(const std::wstring& name) const override { return name == L"Nebula"; }
    std::wstring getCurrentTrackName() const override { return L"Idle"; }
    int getCurrentTrackIndex() const override { return -1; }
    int getCurrentTrackTimeLeft() const override { return 0; }

    // Public so that a test can set it to 0 and get a box without tracks.
    int tracks = 2;
    // The commands under test are expected to hand over volumes from 0 to 4, so -1 still standing
    // means that none was set.
    float volume = -1;
    std::wstring played;
};

class ConsoleCommands : public testing::Test {
protected:
    void SetUp() override
    {
        // Set before perUserRoot() is first asked for a path, so that the folder created next and
        // the dumps written by the tests lie in the temporary home.
        foundationState.gamesFolder = (home.path() / "Documents/My Games").string();
        std::filesystem::create_directories(perUserRoot());
        initConsole();
        registerConsoleCommands();
        initKeyActions();
        // Every test starts from an empty binding table, so a binding it finds is one it made.
        unbindAllKeys();
        setConsoleMusicBox(&music);
        clearConsoleLines();
    }
    void TearDown() override
    {
        // The box is a member of the fixture and dies with it, so the console must let go of the
        // pointer first.
        setConsoleMusicBox(nullptr);
        unbindAllKeys();
        // The speed is global and the clamping test leaves it at 3.
        setGameSpeed(1);
    }

    static std::wstring lastLine()
    {
        const std::vector<std::wstring> lines = consoleLines();
        // back() on an empty vector is undefined, so a silent command yields an empty string.
        return lines.empty() ? L"" : lines.back();
    }
    // Gives the last line alone. Tests that need everything a command printed read consoleLines()
    // afterwards, which still holds the whole output.
    static std::wstring run(const std::wstring& line)
    {
        clearConsoleLines();
        runConsoleCommand(line, false);
        return lastLine();
    }

    qvtest::TempHome home;
    TwoTracks music;
};

TEST_F(ConsoleCommands, AllAreRegisteredWithTheirHelp)
{
    const std::vector<std::wstring>& order = consoleCommandOrder();
    ASSERT_EQ(order.size(), consoleCommandCount);
    EXPECT_EQ(order.front(), L"formula_dump");
    // A position in the middle is pinned as well, so a command inserted or moved between the two
    // ends shows up.
    EXPECT_EQ(order[30], L"bind");
    EXPECT_EQ(order.back(), L"ai");
    for (const std::wstring& name : order) {
        clearConsoleLines();
        printConsoleHelp(name);
        // rfind with position 0 can match only at the start, which makes it a "begins with" test.
        // Two helps open with a word other than their command: "disconnet" for disconnect and
        // "net_filter" for net_sim.
        EXPECT_EQ(consoleLines().front().rfind(name == L"disconnect" ? L"disconnet" : name == L"net_sim" ? L"net_filter"
                                                                                                       : name,
                                               0),
                  0u)
            << "the help begins with the name";
    }
    EXPECT_EQ(run(L"save_game"), L"save_game SaveName - Saves the game using the specified name")
        << "a command still to come prints its help";
}

TEST_F(ConsoleCommands, EchoLogsEachArgumentAsALine)
{
    qvtest::LogCapture log;
    runConsoleCommand(L"echo a b", true);
    // The arguments arrive in the log, each closed by its own newline, not as one joined line.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"a\n", "b\n"}));
    EXPECT_EQ(run(L"echo"), L"echo ... - Prints out each argument on a separate line");
}

TEST_F(ConsoleCommands, DumpsStayInTheUserFolderUnderAPlainName)
{
    qvtest::LogCapture log;
    // A name without an extension gets ".txt" added: rules becomes rules.txt.
    run(L"formula_dump rules");
    EXPECT_TRUE(std::filesystem::is_regular_file(perUserRoot() + "rules.txt"));
    EXPECT_NE(log.text().find("Printed formula dump to \"rules.txt\""), std::string::npos) << log.text();
    run(L"formula_dump again.txt");
    EXPECT_TRUE(std::filesystem::is_regular_file(perUserRoot() + "again.txt")) << "no second extension";
    // Either slash anywhere in the name is refused, which covers relative and absolute paths. A
    // name that starts with its dot, such as ".txt" or ".hidden", has nothing before the extension
    // and counts as empty, as does a quoted empty argument.
    const struct {
        const wchar_t* line;
        const wchar_t* answer;
    } refusals[] = {
        {L"formula_dump ../escape", L"May not specify a directory with dumps"},
        {L"formula_dump /tmp/x", L"May not specify a directory with dumps"},
        {L"formula_dump a\\b", L"May not specify a directory with dumps"},
        {L"formula_dump .txt", L"File name must at least 1 character"},
        {L"formula_dump \"\"", L"File name must at least 1 character"},
        {L"callback_dump ../escape", L"May not specify a directory with dumps"},
        {L"callback_dump .hidden", L"File name must at least 1 character"},
    };
    for (const auto& r : refusals) {
        clearConsoleLines();
        runConsoleCommand(r.line, false);
        EXPECT_EQ(consoleLines().front(), r.answer) << std::string(r.line, r.line + wcslen(r.line));
    }
    // Checks the disk as well as the message: a refused dump must leave no file above the user
    // folder.
    EXPECT_FALSE(std::filesystem::exists(perUserRoot() + "../escape.txt"));
    run(L"callback_dump calls");
    const std::string calls = qvtest::readFileBytes(perUserRoot() + "calls.txt");
    EXPECT_EQ(calls.rfind("Effect event calls, Non templated:\n", 0), 0u);
    EXPECT_NE(calls.find("Effector Tick calls, Templated:\n"), std::string::npos);
}

TEST_F(ConsoleCommands, SpeedFactorIsClamped)
{
    // The speed is held between 0 and 10, so 25 becomes 10 and -1 becomes 0. Reading stops at the
    // first character that is not part of the number, so "3x" counts as 3.
    const struct {
        const wchar_t* line;
        double speed;
    } cases[] = {{L"set_speed_factor 25", 10}, {L"set_speed_factor -1", 0}, {L"set_speed_factor 2.5", 2.5},
                 {L"set_speed_factor 3x", 3}};
    for (const auto& c : cases) {
        run(c.line);
        EXPECT_DOUBLE_EQ(appState.gameSpeedFactor.load(), c.speed);
    }
    EXPECT_EQ(run(L"set_speed_factor"), L"set_speed_factor # - Sets the game's speed");
}

TEST_F(ConsoleCommands, MusicVolumeAndTracks)
{
    // A percent is divided by 100, so 50% reaches the box as 0.5. Of the plain numbers, 10 arrives
    // as 4 and -3 as 0.
    run(L"music_volume 50%");
    EXPECT_FLOAT_EQ(music.volume, 0.5f);
    run(L"music_volume 10");
    EXPECT_FLOAT_EQ(music.volume, 4.f);
    run(L"music_volume -3");
    EXPECT_FLOAT_EQ(music.volume, 0.f);
    // A known value is put in first so that the refused text can be seen to leave the volume
    // alone.
    music.volume = 1;
    EXPECT_EQ(run(L"music_volume abc"), L"Volumes must be numbers or percents");
    EXPECT_FLOAT_EQ(music.volume, 1.f);

    // Indices start at 0, so with two tracks the highest is 2 - 1 = 1 and both 3 and -1 fall
    // outside.
    EXPECT_EQ(run(L"music_play_track 3"), L"Valid track numbers: 0 - 1");
    EXPECT_EQ(run(L"music_play_track -1"), L"Valid track numbers: 0 - 1");
    run(L"music_play_track 1");
    EXPECT_EQ(music.played, L"1");
    run(L"music_play_track Nebula");
    EXPECT_EQ(music.played, L"Nebula");
    EXPECT_EQ(run(L"music_play_track nebula"),
              L"No track found with that name. Note: Tracks are case sensitive, with no partial matching.");
    // With no tracks there is no valid range to print, so the answer changes, both for a track
    // number and for the bare command.
    music.tracks = 0;
    EXPECT_EQ(run(L"music_play_track 0"), L"No tracks loaded");
    EXPECT_EQ(run(L"music_play_track"), L" No tracks loaded");
}

TEST_F(ConsoleCommands, BindTakesAnActionOrACommandLine)
{
    run(L"bind F5 say hello");
    // The table is indexed by key code, where F5 is 0x74, F6 0x75 and F7 0x76. The kind says which
    // member of target is in use, so it is asserted before the command pointer is followed.
    ASSERT_EQ(controlsState.keyBindingTable[0x74].kind, KB_ConsoleCommand);
    EXPECT_EQ(*controlsState.keyBindingTable[0x74].target.command, L"say hello");
    run(L"bind F5 echo \"a b\" c");
    // The quotes stay in the stored text; without them "a b" would turn into two arguments when
    // the key runs the command.
    EXPECT_EQ(*controlsState.keyBindingTable[0x74].target.command, L"echo \"a b\" c");
    run(L"bind f6 screenshot");
    ASSERT_EQ(controlsState.keyBindingTable[0x75].kind, KB_NativeAction);
    // A word that names a key action binds the action itself instead of a command line, and the
    // key name is taken in lower case too.
    EXPECT_EQ(controlsState.keyBindingTable[0x75].target.action, findKeyAction(L"screenshot"));
    run(L"bind F7");
    ASSERT_EQ(controlsState.keyBindingTable[0x76].kind, KB_ConsoleCommand) << "the key alone binds an empty command";
    EXPECT_TRUE(controlsState.keyBindingTable[0x76].target.command->empty());
    // A key name that does not exist has to be survived; the bind after it must still work.
    run(L"bind nokey echo");
    run(L"bind F5 pause");
    EXPECT_EQ(controlsState.keyBindingTable[0x74].target.action, findKeyAction(L"pause")) << "bind replaces";

    clearConsoleLines();
    run(L"dump_actions");
    // The whole list is needed here, and run() hands back only its last line.
    const std::vector<std::wstring> names = consoleLines();
    ASSERT_EQ(names.size(), keyActionCount);
    EXPECT_EQ(names.front(), L"screenshot");
    EXPECT_EQ(names.back(), L"system_plane");
}

TEST_F(ConsoleCommands, SwitchesAndCurrentValues)
{
    // One argument too many sets nothing: the reported value is still 0.00.
    EXPECT_EQ(run(L"set_y_offset 2.5 extra"), L" Current Value: 0.00");
    run(L"set_y_offset 2.5");
    EXPECT_FLOAT_EQ(moveYOffset(), 2.5f);
    // The offset is global and TearDown leaves it alone, so it goes back to 0 here.
    setMoveYOffset(0);
    EXPECT_EQ(run(L"cl_antialias 2"), L"cl_antialias only takes the values 0 and 1");
    EXPECT_EQ(run(L"video_mode"), L" Current Value: 0");
    EXPECT_EQ(run(L"profile_server"),
              L"profile_server ThreadID - Shows the profiling readout for a specific server processing thread");
    run(L"profile_server 2"); // no window in this test: nothing to show, nothing breaks
}

}
