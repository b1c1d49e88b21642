// autoexec.ini: created with its header on the first start, its lines run through the console afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/internal/autoexec.h"
#include "tests/app/shell_fakes.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

namespace fs = std::filesystem;

namespace {

// Two starts on one path: the first creates the file, the second reads it back.
TEST(Autoexec, TheFirstStartWritesTheHeaderAndRunsNothing)
{
    qvtest::TempHome home;
    qvtest::FakeControls console;
    const fs::path path = home.path() / "autoexec.ini";
    runAutoexec(path.string());
    EXPECT_EQ(fs::file_size(path), 83u);
    EXPECT_EQ(qvtest::readFileBytes(path),
        "//autoexec.ini\r\n//Add console commands to always be executed here, one per line\r\n\r\n");
    EXPECT_TRUE(console.commands.empty());

    runAutoexec(path.string());
    EXPECT_EQ(qvtest::readFileBytes(path).size(), 83u) << "the next start leaves it as it is";
    EXPECT_TRUE(console.commands.empty()) << "comments and blank lines are no commands";
    // One message after two starts shows that the start which creates the file announces nothing.
    EXPECT_EQ(console.printed, (std::vector<std::wstring>{L"Auto-executing autoexec.ini"}));
}

TEST(Autoexec, EveryLineReachesTheConsoleInOrder)
{
    qvtest::TempHome home;
    qvtest::FakeControls console;
    const fs::path path = home.path() / "autoexec.ini";
    // Covers leading spaces, a trailing comment, a blank line and a last line without a line end.
    // Binary mode keeps each \r\n as written, and the temporary stream closes the file before it
    // is read.
    std::ofstream(path, std::ios::binary) << autoexecTemplate << "cl_showfps\r\n  bind F5 quicksave // fast\r\n\r\n"
                                          << "cl_antialias false";
    runAutoexec(path.string());
    EXPECT_EQ(console.commands, (std::vector<std::string>{"cl_showfps", "bind F5 quicksave", "cl_antialias false"}));
}

}
