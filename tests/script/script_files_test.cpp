// Script files into modules: include resolution, the data-folder boundary, the mod chain, imports and discard.
#include <angelscript.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <utility>

#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "script/script_engines.h"
#include "script/script_files.h"
#include "script/script_limits.h"
#include "script/internal/script_source.h"
#include "script/script_state.h"
#include "tests/script/script_host_fixture.h"

using namespace AngelScript;

namespace qvtest {
namespace {

class ScriptFiles : public ScriptHostFixture {
protected:
    // Builds Game Data/scripts/server/a.as with the given text into a new module; the value of "int f()" or -999.
    // (A module whose functions a thread's contexts still hold cannot be rebuilt, hence one module per build.)
    int buildAndCallF(const std::string& text)
    {
        write("Game Data/scripts/server/a.as", text);
        const std::string module = "a" + std::to_string(++builds);
        loadScriptFile(scriptState.serverEngine, "Game Data/scripts/server/a.as", module);
        return callInt(function(module, "int f()"));
    }

    int builds = 0;
};

struct IncludeCase {
    const char* directive;
    const char* file; // where the included file lies below the working folder
};

TEST_F(ScriptFiles, IncludePathsResolveByTheirForm)
{
    const IncludeCase cases[] = {
        {"/lib/x.as", "Game Data/scripts/server/lib/x.as"},        // below the including file's folder
        {"/../shared/y.as", "Game Data/scripts/shared/y.as"},      // up from it
        {"~/Game Data/scripts/shared/z.as", "Game Data/scripts/shared/z.as"}, // the working folder
        {"w.as", "w.as"},                                          // no folder: the working folder
        {"Game Data/v.as", "Game Data/v.as"},                      // a folder without '/': the working folder
    };
    int value = 1;
    for (const IncludeCase& c : cases) {
        SCOPED_TRACE(c.directive);
        clearScriptSourceCache();
        write(c.file, "int g() { return " + std::to_string(value) + "; }\n");
        EXPECT_EQ(buildAndCallF(std::string("#include \"") + c.directive + "\"\nint f() { return g(); }\n"), value);
        std::filesystem::remove(folder / c.file);
        ++value;
    }
}

TEST_F(ScriptFiles, DirectivesAreBlankedKeepingLinesAndTrailingComments)
{
    write("Game Data/scripts/server/lib.as", "int g() { return 7; }\n");
    // The comment after the directive stays; the missing semicolon on line 4 is reported with its own line.
    write("Game Data/scripts/server/a.as", "\n#include \"/lib.as\" // the helpers\n\nint f() { return g() }\n");
    loadScriptFile(scriptState.serverEngine, "Game Data/scripts/server/a.as");
    const std::string section = std::filesystem::absolute(folder / "Game Data/scripts/server/a.as").string();
    EXPECT_NE(log().find("AS Server Error in " + section), std::string::npos) << log();
    EXPECT_NE(log().find(" line: 4,"), std::string::npos) << log();
    EXPECT_EQ(function("a", "int f()"), nullptr);
}

TEST_F(ScriptFiles, MalformedDirectivesStayForTheCompiler)
{
    write("Game Data/scripts/server/lib.as", "int g() { return 7; }\n");
    for (const char* directive : {"# include \"/lib.as\"", "#Include \"/lib.as\"", "#include \"/lib.as",
                                  "#include \"\""}) {
        SCOPED_TRACE(directive);
        clearLog();
        EXPECT_EQ(buildAndCallF(std::string(directive) + "\nint f() { return 1; }\n"), -999);
        EXPECT_NE(log().find("AS Server Error"), std::string::npos);
    }
}

TEST_F(ScriptFiles, IncludeCyclesAddEachFileOnce)
{
    write("Game Data/scripts/server/b.as", "#include \"/c.as\"\nint g() { return 2; }\n");
    write("Game Data/scripts/server/c.as", "#include \"/b.as\"\n#include \"/c.as\"\nint h() { return 3; }\n");
    // Each file added twice would define g and h twice and fail the build.
    EXPECT_EQ(buildAndCallF("#include \"/b.as\"\n#include \"/a.as\"\nint f() { return g() * h(); }\n"), 6);
}

TEST_F(ScriptFiles, MissingIncludeNamesItsLineAndTheRestBuilds)
{
    EXPECT_EQ(buildAndCallF("int f() { return 5; }\n\n/* a\n#include \"/gone.as\"\n*/\n"), 5);
    EXPECT_NE(log().find("#include \"Game Data/scripts/server/gone.as\"\n File Does Not Exist\n Line: 4\n"),
              std::string::npos)
        << log();
}

TEST_F(ScriptFiles, IncludesThatLeaveTheDataFoldersAreRefused)
{
    write("../outside.as", "int g() { return 1; }\n"); // beside the working folder
    for (const char* directive : {"../outside.as", "/../../../../outside.as", "~/../outside.as"}) {
        SCOPED_TRACE(directive);
        clearLog();
        clearScriptSourceCache();
        EXPECT_EQ(buildAndCallF(std::string("#include \"") + directive + "\"\nint f() { return 1; }\n"), 1);
        EXPECT_NE(log().find("Path leaves the data folders"), std::string::npos) << log();
    }
    std::filesystem::remove(folder.parent_path() / "outside.as");
}

TEST_F(ScriptFiles, IncludesResolveThroughTheActiveModsChain)
{
    write("Game Data/scripts/server/lib/x.as", "int g() { return 1; }\n");
    write("Mods/better/modinfo.txt", "Name: Better\n");
    write("Mods/better/Game Data/scripts/server/lib/x.as", "int g() { return 2; }\n");
    rescanMods();
    foundationState.activeModName = "better";
    // A base-game file and a mod file both get the mod's copy of the include.
    EXPECT_EQ(buildAndCallF("#include \"/lib/x.as\"\nint f() { return g(); }\n"), 2);
    write("Mods/better/Game Data/scripts/server/m.as", "#include \"/lib/x.as\"\nint f() { return g() * 10; }\n");
    loadScriptFile(scriptState.serverEngine, "Mods/better/Game Data/scripts/server/m.as");
    EXPECT_EQ(callInt(function("m", "int f()")), 20);
}

TEST_F(ScriptFiles, AFileIncludedByTwoModulesIsReadOncePerStage)
{
    write("Game Data/scripts/shared/s.as", "int g() { return 4; }\n");
    write("Game Data/scripts/server/a.as", "#include \"/../shared/s.as\"\nint f() { return g(); }\n");
    write("Game Data/scripts/server/b.as", "#include \"/../shared/s.as\"\nint f() { return g() + 1; }\n");
    loadScriptFile(scriptState.serverEngine, "Game Data/scripts/server/a.as");
    // Changed on disk after the first read: the stage still builds the text it read.
    write("Game Data/scripts/shared/s.as", "int g() { return 40; }\n");
    loadScriptFile(scriptState.serverEngine, "Game Data/scripts/server/b.as");
    EXPECT_EQ(callInt(function("a", "int f()")), 4);
    EXPECT_EQ(callInt(function("b", "int f()")), 5);
    clearScriptSourceCache();
    loadScriptFile(scriptState.serverEngine, "Game Data/scripts/server/b.as", "b2");
    EXPECT_EQ(callInt(function("b2", "int f()")), 41);
}

// Each failure says what went wrong with the file: missing, empty (it used to be called missing too), or something
// that is no file at all (a named pipe would block the loader for ever).
TEST_F(ScriptFiles, FilesThatGiveNoScriptAreLoggedWithTheReasonAndNothingIsBuilt)
{
    write("Game Data/scripts/server/empty.as", "");
    ASSERT_EQ(mkfifo((folder / "Game Data/scripts/server/pipe.as").c_str(), 0600), 0);
    const std::pair<const char*, const char*> cases[] = {
        {"Game Data/scripts/server/none.as", "File does not exist or can't be accessed"},
        {"Game Data/scripts/server/empty.as", "The file is empty"},
        {"Game Data/scripts/server/pipe.as", "The file is not a regular file"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        clearLog();
        loadScriptFile(scriptState.serverEngine, path);
        EXPECT_NE(log().find(std::string("Failed to load script file \"") + path + "\"\n " + reason + "\n"),
                  std::string::npos)
            << log();
        EXPECT_EQ(scriptState.serverEngine->GetModule(scriptModuleName(path).c_str()), nullptr);
    }
    clearLog();
    EXPECT_EQ(buildAndCallF("#include \"/empty.as\"\n#include \"/pipe.as\"\nint f() { return 3; }\n"), 3);
    EXPECT_NE(log().find("#include \"Game Data/scripts/server/empty.as\"\n The file is empty\n Line: 1\n"),
              std::string::npos)
        << log();
    EXPECT_NE(log().find("#include \"Game Data/scripts/server/pipe.as\"\n The file is not a regular file\n Line: 2\n"),
              std::string::npos)
        << log();
}

// A file that includes itself builds once, and the log says that the include was a cycle, not that a file is missing.
TEST_F(ScriptFiles, AnIncludeCycleIsNamedAsSuch)
{
    EXPECT_EQ(buildAndCallF("#include \"/a.as\"\nint f() { return 4; }\n"), 4);
    EXPECT_NE(log().find("#include \"Game Data/scripts/server/a.as\"\n Include cycle: the file is being included "
                         "already\n Line: 1\n"),
              std::string::npos)
        << log();
    EXPECT_EQ(log().find("Does Not Exist"), std::string::npos) << log();
}

// A client module's global initialiser that allocates without end is stopped by the client run's byte budget at its
// line, before the machine's memory runs out; the module is not kept.
TEST_F(ScriptFiles, AClientGlobalInitialiserThatAllocatesWithoutEndIsStopped)
{
    write("Game Data/gui/g.as", "string grow() {\n  string s = \"ab\";\n  while (true) s += s;\n  return s;\n}\n"
                                "string big = grow();\n");
    loadScriptFile(scriptState.clientEngine, "Game Data/gui/g.as", "g1");
    const std::string section = std::filesystem::absolute(folder / "Game Data/gui/g.as").string();
    EXPECT_NE(log().find("Script Exception: Out of memory\n g1::string grow()\n  " + section + "(3:"),
              std::string::npos)
        << log();
    EXPECT_NE(log().find("Failed to initialize the global variables of module \"g1\": it took more than 64 MiB for "
                         "strings and arrays\n"),
              std::string::npos)
        << log();
    EXPECT_EQ(scriptState.clientEngine->GetModule("g1"), nullptr);
}

// A global initialiser that never returns must not hang the build: it is stopped, and the module is not kept.
TEST_F(ScriptFiles, AGlobalInitialiserThatNeverEndsIsStopped)
{
    capScriptTimeLimits(std::chrono::milliseconds(200));
    EXPECT_EQ(buildAndCallF("int forever() { while (true) {} return 0; }\nint x = forever();\nint f() { return x; }\n"),
              -999);
    capScriptTimeLimits(std::chrono::milliseconds(0));
    EXPECT_NE(log().find("Failed to initialize the global variables of module \"a1\": it ran for more than 0.2 "
                         "seconds\n"),
              std::string::npos)
        << log();
    EXPECT_EQ(scriptState.serverEngine->GetModule("a1"), nullptr);
    clearScriptSourceCache();
    EXPECT_EQ(buildAndCallF("int y = 6;\nint f() { return y; }\n"), 6) << "initialisers that end still run";
}

TEST_F(ScriptFiles, ImportsBindAcrossModulesAndFailuresAreLogged)
{
    write("Game Data/scripts/server/lib.as", "int twice(int v) { return v * 2; }\n");
    write("Game Data/scripts/server/user.as", "import int twice(int) from \"lib\";\nint f() { return twice(21); }\n");
    write("Game Data/scripts/server/lost.as", "import int gone() from \"lib\";\nint f() { return gone(); }\n");
    for (const char* name : {"lib", "user", "lost"})
        loadScriptFile(scriptState.serverEngine, std::string("Game Data/scripts/server/") + name + ".as");
    bindAllImports();
    EXPECT_EQ(callInt(function("user", "int f()")), 42);
    EXPECT_NE(log().find("Unable to bind all functions for module \"lost\""), std::string::npos);
    // An unbound import fails the call, which yields the caller's default.
    EXPECT_EQ(callInt(function("lost", "int f()"), -1), -1);
}

TEST_F(ScriptFiles, DiscardRemovesEveryBuiltModule)
{
    write("Game Data/scripts/server/a.as", "int f() { return 1; }\n");
    write("Game Data/scripts/client/a.as", "int f() { return 1; }\n");
    loadScriptFile(scriptState.serverEngine, "Game Data/scripts/server/a.as");
    loadScriptFile(scriptState.clientEngine, "Game Data/scripts/client/a.as", "named");
    ASSERT_NE(function("named", "int f()", false), nullptr);
    discardScriptModules();
    EXPECT_EQ(scriptState.serverEngine->GetModule("a"), nullptr);
    EXPECT_EQ(scriptState.clientEngine->GetModule("named"), nullptr);
}

TEST(ScriptLines, NextLineSkipsBlockCommentsOnlyWhereTheyEndALine)
{
    struct Case {
        const char* text;
        size_t from;
        size_t expected;
        int lines;
    } cases[] = {
        {"a\nb", 0, 2, 1},
        {"a\r\nb", 0, 3, 1},
        {"a /* x\n y */ b\nc", 0, 7, 1}, // inside a block comment, a line still begins after its line feed
        {"a /* x\n*/#b", 0, 9, 1},        // a comment that closes first thing on a line: the line begins after it
        {"a\n/* x */b", 0, 4, 1},
        {"abc", 0, std::string::npos, 0},
        {"a\n\n", 0, std::string::npos, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int line = 0;
        EXPECT_EQ(nextScriptLine(c.text, c.from, line), c.expected);
        EXPECT_EQ(line, c.lines);
    }
}

}
}
