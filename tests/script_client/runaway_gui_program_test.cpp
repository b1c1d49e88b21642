// End to end: a mod's interface modules that loop or allocate without end in their tick are stopped by the client
// run limits, each with one script exception at its line, while the window keeps drawing frames and the program ends
// as usual.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/mod_game_program.h"
#include "tests/support/program_runner.h"
#include "tests/support/x_server.h"

using namespace std::chrono_literals;

namespace {

// Line 3 is the runaway statement of each.
const char* const loopModule = "void tick(float t) {\n"
                               "  int i = 0;\n"
                               "  while (true) { i++; }\n"
                               "}\n";
const char* const memoryModule = "void tick(float t) {\n"
                                 "  string s = \"ab\";\n"
                                 "  while (true) { s += s; }\n"
                                 "}\n";
// Counts the interface's frames: every frame ticks each module once.
const char* const witnessModule = "int frames = 0;\n"
                                  "void tick(float t) {\n"
                                  "  frames++;\n"
                                  "  if (frames % 50 == 0) print(\"Runaway test: frame \" + frames);\n"
                                  "}\n";

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(RunawayGuiProgram, TheWindowGoesOnDrawingWithoutTheRunawayModules)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    qvtest::ModGameProgram game(x.display(), qvtest::programPath(), "runawaytest",
                                {{"Game Data/gui/runaway_loop.as", loopModule},
                                 {"Game Data/gui/runaway_memory.as", memoryModule},
                                 {"Game Data/gui/runaway_witness.as", witnessModule}},
                                {{"QUORVANE_TEST_GAME_SECONDS", "60"}});
    ASSERT_TRUE(game.program().started()) << game.program().problem();
    const std::string& log = game.log();
    // Frames counted after both runaways had their first tick: the loop's stop alone holds one frame for seconds.
    ASSERT_TRUE(game.logged("Runaway test: frame 150", 240s)) << log << game.program().output();
    const std::string loopStop = "Script Exception: Script stopped: it ran for more than 5 seconds\n"
                                 " runaway_loop::void tick(float)\n";
    const std::string memoryStop = "Script Exception: Out of memory\n runaway_memory::void tick(float)\n";
    const size_t loopAt = log.find(loopStop), memoryAt = log.find(memoryStop);
    ASSERT_NE(loopAt, std::string::npos) << log;
    ASSERT_NE(memoryAt, std::string::npos) << log;
    EXPECT_NE(log.find("runaway_loop.as(3:", loopAt), std::string::npos) << log;
    EXPECT_NE(log.find("runaway_memory.as(3:", memoryAt), std::string::npos) << log;
    EXPECT_LT(std::max(loopAt, memoryAt), log.find("Runaway test: frame 150")) << "frames went on after the stops";

    const qvtest::ProgramEnd end = game.program().wait(240s);
    EXPECT_TRUE(end.ended && end.exitCode == 0) << game.program().output();
    const std::string last = game.readLog();
    EXPECT_EQ(occurrences(last, "Script Exception:"), 2u) << "each runaway is stopped once\n" << last;
    EXPECT_EQ(occurrences(last, "was stopped in 'void tick(float)' and is switched off"), 2u) << last;
}

} // namespace
