// End to end: the compiler of generated code on the game's own scripts. What it leaves to the interpreter when it
// builds every script of the game, the figures a session logs at its end, and one game played compiled and
// interpreted to the same end.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"
#include "tests/support/x_server.h"

namespace {

std::string readLog(const qvtest::TempHome& home)
{
    return qvtest::readFileBytes(home.path() / "Documents/My Games/Quorvane/log.txt");
}

struct OpcodeCounts {
    unsigned long long native = 0, interpreted = 0;
};

// The compiler's per-opcode lines (the QV_TEST_JIT_OPCODES hook), by opcode name.
std::map<std::string, OpcodeCounts> readOpcodeTable(const std::string& log)
{
    static const std::regex line(R"(JIT opcode (\w+): (\d+) native, (\d+) interpreted\n)");
    std::map<std::string, OpcodeCounts> table;
    for (auto at = std::sregex_iterator(log.begin(), log.end(), line); at != std::sregex_iterator(); ++at) {
        OpcodeCounts& counts = table[(*at)[1]];
        counts.native += std::stoull((*at)[2]);
        counts.interpreted += std::stoull((*at)[3]);
    }
    return table;
}

// What may stay with the interpreter in the game's scripts, and why.
//  - Calls and returns of script functions: only the context may push or pop a frame, and it has no public way to.
//  - CALLSYS of a native not marked direct (Thiscall1 is a CALLSYS of a method with one argument): it may raise,
//    suspend or run a script, which only a call made by the context itself may do.
//  - ALLOC of a script object: its constructor is a script call.
//  - The object rows of value copies, casts, initialisation lists and powers are not among the families checked.
const std::set<std::string> leftToTheInterpreter = {
    "CALL", "CALLINTF", "CALLBND", "CallPtr", "RET", "CALLSYS", "Thiscall1", "ALLOC",
    "COPY", "Cast", "AllocMem", "SetListSize", "PshListElmnt", "SetListType",
    "POWi", "POWu", "POWf", "POWd", "POWdi", "POWi64", "POWu64",
};

TEST(JitGame, EveryScriptOfTheGameRunsNativelyButForCalls)
{
    qvtest::TempHome home;
    auto environment = qvtest::homeEnvironment(home.path());
    environment["QUORVANE_TEST_SCRIPT_JIT"] = "1";
    environment["QV_TEST_JIT_OPCODES"] = "1";
    qvtest::runToExit({"-test_scripts", "-verbose"}, environment);
    const std::string log = readLog(home);
    const std::map<std::string, OpcodeCounts> table = readOpcodeTable(log);
    ASSERT_GT(table.size(), 30u) << log.substr(0, 4000);
    for (const auto& [name, counts] : table) {
        if (leftToTheInterpreter.count(name))
            continue;
        EXPECT_EQ(counts.interpreted, 0u) << name << " is left to the interpreter " << counts.interpreted
                                          << " times (" << counts.native << " native)";
    }
    // The rows above that are native once their natives are marked direct: the game's maths calls stay native.
    ASSERT_TRUE(table.count("CALLSYS"));
    EXPECT_GT(table.at("CALLSYS").native, 0u);
}

// The compiler's one line at a session's end, as numbers.
struct JitFigures {
    unsigned compiled = 0, declined = 0;
    unsigned long long native = 0, instructions = 0, codeKb = 0, pageKb = 0;
};

bool readFigures(const std::string& log, JitFigures& figures)
{
    static const std::regex line(R"(JIT: (\d+) functions compiled, (\d+) declined; (\d+) of (\d+) instructions )"
                                 R"(native; (\d+) KB code in (\d+) KB of pages\n)");
    std::smatch m;
    if (!std::regex_search(log, m, line))
        return false;
    figures = {unsigned(std::stoul(m[1])), unsigned(std::stoul(m[2])), std::stoull(m[3]), std::stoull(m[4]),
               std::stoull(m[5]), std::stoull(m[6])};
    return true;
}

// The environment of a game of four computer empires from one seed, held at speed 10 until `seconds` of game time.
std::map<std::string, std::string> gameEnvironment(const qvtest::TempHome& home, const qvtest::XServer& x,
                                                   const char* seconds)
{
    auto environment = qvtest::homeEnvironment(home.path(), x.display());
    environment["QUORVANE_TEST_AI_PLAYER"] = "1";
    environment["QUORVANE_TEST_GAME_SPEED"] = "10";
    environment["QUORVANE_TEST_GAME_SECONDS"] = seconds;
    environment["QUORVANE_TEST_SEED"] = "15719481";
    return environment;
}

TEST(JitGame, ASessionLogsWhatItsCompilerMadeAtItsEnd)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    qvtest::TempHome home;
    qvtest::RunOptions options;
    options.limit = std::chrono::seconds(240);
    qvtest::runToExit({"-quickstart", "-verbose"}, gameEnvironment(home, x, "10"), options);
    const std::string log = readLog(home);
    ASSERT_NE(log.find("Game summary: "), std::string::npos) << log.substr(0, 4000);
    JitFigures figures;
    ASSERT_TRUE(readFigures(log, figures)) << log.substr(log.find("Game summary: "));
    EXPECT_GT(figures.compiled, 100u);
    EXPECT_EQ(figures.declined, 0u);
    EXPECT_GT(figures.native, figures.instructions / 2);
    EXPECT_LE(figures.native, figures.instructions);
    EXPECT_GT(figures.codeKb, 0u);
    EXPECT_LE(figures.codeKb, figures.pageKb);
    // Every function has a page of its own: the pages hold at least one 4 KB page per function.
    EXPECT_GE(figures.pageKb, 4ull * figures.compiled);

    // Without -verbose the session ends without the line.
    qvtest::TempHome quietHome;
    qvtest::runToExit({"-quickstart"}, gameEnvironment(quietHome, x, "5"), options);
    const std::string quietLog = readLog(quietHome);
    ASSERT_NE(quietLog.find("Game summary: "), std::string::npos) << quietLog.substr(0, 4000);
    EXPECT_FALSE(readFigures(quietLog, figures)) << quietLog.substr(quietLog.find("Game summary: "));
}

// Every "Game summary: " line of a log, in order, without the count of frames drawn: frames drawn before the game
// starts (the loading screen) follow real time.
std::string summaryLines(const std::string& log)
{
    std::istringstream in(log);
    std::string line, kept;
    while (std::getline(in, line)) {
        if (line.rfind("Game summary: ", 0) != 0)
            continue;
        if (const size_t frames = line.find(" frames drawn"); frames != std::string::npos)
            line.erase(line.rfind(',', frames));
        kept += line + "\n";
    }
    return kept;
}

// One seed, one thread for the galaxy and one fixed game step per drawn frame: the game goes the same way in every
// run (the steps run inline draw from generators of their own, apart from the drawing's), so the compiled scripts
// must take it to the very end the interpreted ones reach. Both games play at once.
TEST(JitGame, FiveMinutesOfFourComputerEmpiresEndAlikeCompiledAndInterpreted)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    qvtest::TempHome compiledHome, interpretedHome;
    auto compiledEnvironment = gameEnvironment(compiledHome, x, "300");
    auto interpretedEnvironment = gameEnvironment(interpretedHome, x, "300");
    for (auto* environment : {&compiledEnvironment, &interpretedEnvironment})
        (*environment)["QUORVANE_TEST_FIXED_FRAMES"] = "1";
    interpretedEnvironment["QUORVANE_TEST_NO_JIT"] = "1";
    const std::vector<std::string> arguments = {"-quickstart", "-verbose", "-singlethreaded"};
    qvtest::RunningProgram compiled(arguments, compiledEnvironment);
    qvtest::RunningProgram interpreted(arguments, interpretedEnvironment);
    // Each game takes about two minutes on an idle machine; the limit leaves room for a loaded one.
    const qvtest::ProgramEnd compiledEnd = compiled.wait(std::chrono::seconds(500));
    const qvtest::ProgramEnd interpretedEnd = interpreted.wait(std::chrono::seconds(60));
    ASSERT_TRUE(compiledEnd.ended && compiledEnd.exitCode == 0) << compiled.output();
    ASSERT_TRUE(interpretedEnd.ended && interpretedEnd.exitCode == 0) << interpreted.output();

    const std::string compiledLog = readLog(compiledHome), interpretedLog = readLog(interpretedHome);
    JitFigures figures;
    EXPECT_TRUE(readFigures(compiledLog, figures));
    EXPECT_FALSE(readFigures(interpretedLog, figures)) << "the interpreted game had a compiler";
    const std::string summary = summaryLines(interpretedLog);
    ASSERT_NE(summary.find("Game summary: 300 game seconds"), std::string::npos) << interpretedLog.substr(0, 4000);
    EXPECT_EQ(summaryLines(compiledLog), summary);
}

} // namespace
