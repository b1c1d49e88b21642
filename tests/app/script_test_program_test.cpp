// End to end: the real program's script test ("-test_scripts") and interface documentation ("-dump_api"),
// headless, with an empty home folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "tests/support/file_bytes.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"

namespace fs = std::filesystem;

namespace {

// "<count> errors" of the summary, the summary being the only line of standard output.
const std::regex summaryLine(R"(Script test: (\d+) script files built, (\d+) errors, \d+ warnings\n)");

class ScriptTestProgram : public testing::Test {
protected:
    // A headless run in the test's home, expected to exit with `exitCode`.
    qvtest::ProgramRun run(const std::vector<std::string>& arguments, int exitCode = 0,
        const std::string& program = qvtest::programPath()) const
    {
        return qvtest::runToExit(arguments, qvtest::homeEnvironment(home.path()), {exitCode, program});
    }

    // The summary's file and error counts; fails the test when standard output holds anything else.
    std::pair<int, int> summary(const qvtest::ProgramRun& result) const
    {
        std::smatch match;
        if (!std::regex_match(result.out, match, summaryLine)) {
            ADD_FAILURE() << "standard output is not just the summary:\n" << result.out;
            return {-1, -1};
        }
        return {std::stoi(match[1]), std::stoi(match[2])};
    }

    fs::path perUserRoot() const { return home.path() / "Documents/My Games/Quorvane"; }

    // A mod in the per-user Mods folder, with its files (relative path and text).
    void writeMod(const std::string& name, const std::map<std::string, std::string>& files) const
    {
        const fs::path folder = perUserRoot() / "Mods" / name;
        qvtest::writeFileBytes(folder / "modinfo.txt", "Name: " + name + "\n");
        for (const auto& [path, text] : files)
            qvtest::writeFileBytes(folder / path, text);
    }

    // A private install: the program (hard-linked, else copied) beside links to the build's content folders, so
    // that what the program writes into its own folder stays in the test's folder. Returns the program's path.
    std::string privateInstall() const
    {
        const fs::path program = qvtest::programPath();
        const fs::path folder = home.path() / "install";
        fs::create_directories(folder);
        std::error_code ec;
        fs::create_hard_link(program, folder / "quorvane", ec);
        if (ec)
            fs::copy_file(program, folder / "quorvane");
        for (const char* content : {"Game Data", "Locales", "Maps"})
            if (fs::exists(program.parent_path() / content))
                fs::create_directory_symlink(fs::canonical(program.parent_path() / content), folder / content);
        return (folder / "quorvane").string();
    }

    qvtest::TempHome home;
};

// Every default script (the server scripts and the maps the build places beside the program) builds without a
// warning either: a warning in shipped content is a fault a modder would copy.
TEST_F(ScriptTestProgram, EveryDefaultScriptBuildsWithoutAWarning)
{
    const qvtest::ProgramRun result = run({"-test_scripts"});
    std::smatch match;
    const std::regex counts(R"(Script test: (\d+) script files built, (\d+) errors, (\d+) warnings\n)");
    ASSERT_TRUE(std::regex_match(result.out, match, counts)) << result.out;
    int scripts = 0;
    const fs::path installed = fs::path(qvtest::programPath()).parent_path();
    for (const char* folder : {"Game Data", "Maps"})
        for (const auto& entry : fs::recursive_directory_iterator(installed / folder))
            scripts += entry.path().extension() == ".as" ? 1 : 0;
    EXPECT_EQ(std::stoi(match[1]), scripts);
    EXPECT_EQ(std::stoi(match[2]), 0);
    EXPECT_EQ(std::stoi(match[3]), 0) << qvtest::readFileBytes(perUserRoot() / "log.txt");
}

TEST_F(ScriptTestProgram, TheGamesOwnScriptsBuildAndStandardOutputHoldsOnlyTheSummary)
{
    const qvtest::ProgramRun result = run({"-test_scripts"});
    EXPECT_EQ(summary(result).second, 0);
    EXPECT_EQ(result.err, "");
    const std::string log = qvtest::readFileBytes(perUserRoot() / "log.txt");
    for (const char* line : {"Registering script hooks...\n", "Building script files...\n", "Finished\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << " missing from\n" << log;
}

// Each case is a mod whose one faulty script the test must name; the mod's folders are where modders put their
// server, client, GUI, shared and map scripts.
TEST_F(ScriptTestProgram, AFaultyScriptInAModIsNamedAndFailsTheRun)
{
    struct Case {
        const char* file;
        const char* text;
        const char* problem; // what standard error must hold; "{path}" stands for the file's full path
    };
    const Case cases[] = {
        {"Game Data/scripts/server/broken.as", "void f()\n{\n    int x = ;\n}\n", "{path}:3:13: error: "},
        {"Game Data/scripts/shared/common.as", "int common() { return nothing; }\n", "{path}:1:23: error: "},
        {"Game Data/gui/panel.as", "void tick(float) { missing(); }\n", "{path}:1:20: error: "},
        {"Maps/bad.as", "void makeMap() { undefinedCall(); }\n", "{path}:1:18: error: "},
        {"Game Data/scripts/client/inc.as", "#include \"nowhere.as\"\nvoid g() {}\n", "AS Error: #include \"nowhere.as\""},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string mod = "faulty" + std::to_string(index++);
        writeMod(mod, {{c.file, c.text}, {"Game Data/scripts/server/fine.as", "int fine() { return 1; }\n"}});
        std::string problem = c.problem;
        if (const std::size_t at = problem.find("{path}"); at != std::string::npos)
            problem.replace(at, 6, (perUserRoot() / "Mods" / mod / c.file).string());
        const qvtest::ProgramRun result = run({"+mod", mod, "-test_scripts"}, 1);
        EXPECT_GT(summary(result).second, 0);
        EXPECT_NE(result.err.find(problem), std::string::npos) << problem << "\nnot in\n" << result.err;
    }
}

TEST_F(ScriptTestProgram, DumpApiWritesLinkedPagesOfBothEnginesBesideTheProgram)
{
    const std::string program = privateInstall();
    const fs::path api = fs::path(program).parent_path() / "api";
    run({"-test_scripts"}, 0, program);
    EXPECT_FALSE(fs::exists(api)) << "only -dump_api writes the pages";

    const qvtest::ProgramRun result = run({"-dump_api"}, 0, program);
    EXPECT_EQ(summary(result).second, 0);
    for (const char* engine : {"server", "client"}) {
        SCOPED_TRACE(engine);
        const fs::path folder = api / engine;
        const std::string index = qvtest::readFileBytes(folder / "index.html");
        const std::string global = qvtest::readFileBytes(folder / "global.html");
        EXPECT_NE(index.find("<a href='class.string.html'>string</a>"), std::string::npos) << index;
        EXPECT_NE(index.find("<a href='class.XMLReader.html'>XMLReader</a>"), std::string::npos) << index;
        EXPECT_NE(global.find("<li class='method'>double getGameTime()</li>"), std::string::npos) << global;
        EXPECT_NE(global.find("f_to_s(float)</li>"), std::string::npos) << global;
        EXPECT_EQ(global.find("fitStrToPixels") != std::string::npos, std::string(engine) == "client")
            << "the client engine alone fits texts to pixels";
        EXPECT_NE(qvtest::readFileBytes(folder / "class.string.html").find(" length() const</li>"), std::string::npos);
        // The universe interface as the program registers it (its whole table is checked in its own tests).
        const std::string object = qvtest::readFileBytes(folder / "class.Object.html");
        EXPECT_NE(object.find(" getStateVals("), std::string::npos);
        EXPECT_EQ(object.find(" destroy(") != std::string::npos, std::string(engine) == "server")
            << "only server scripts destroy objects";
        EXPECT_NE(qvtest::readFileBytes(folder / "enum.ObjectFlag.html").find("<li>objSetting07</li>"), std::string::npos);
        EXPECT_NE(global.find(" getObjectByID("), std::string::npos);
        // The math value types on both engines, the GUI interface on the client engine alone.
        EXPECT_NE(index.find("<a href='class.quaternion.html'>quaternion</a>"), std::string::npos);
        EXPECT_NE(qvtest::readFileBytes(folder / "class.recti.html").find(" constrainTo("), std::string::npos);
        EXPECT_NE(global.find("int getScreenWidth()"), std::string::npos);
        const bool client = std::string(engine) == "client";
        for (const char* type :
             {"GuiElement", "GuiPanel", "GuiBar", "GuiZoomRegion", "GuiWindow", "GUIEvent", "Texture"})
            EXPECT_EQ(index.find(std::string(">") + type + "</a>") != std::string::npos, client) << type;
        EXPECT_EQ(qvtest::readFileBytes(folder / "class.GuiPanel.html").find(" getScrollBounds() const</li>") !=
                      std::string::npos,
                  client);
        EXPECT_EQ(qvtest::readFileBytes(folder / "enum.ScrollBarMode.html").find("<li>SBM_Visible</li>") !=
                      std::string::npos,
                  client);
        EXPECT_EQ(global.find(" bindEscapeEvent(") != std::string::npos, client);
        // The empire image lists: counts and positions on both engines, their textures on the client alone.
        for (const char* lookup : {"uint getFlagCount()", " getFlagID(", "uint getPortraitCount()", " getPortraitID(",
                                   "uint getBackgroundCount()", " getBackgroundID("})
            EXPECT_NE(global.find(lookup), std::string::npos) << lookup;
        for (const char* lookup : {" getFlag(", " getPortrait(", " getBackground("})
            EXPECT_EQ(global.find(lookup) != std::string::npos, client) << lookup;

        // Every page that a page links to is there.
        std::set<std::string> targets;
        const std::regex link("href='([^']+)'");
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string page = qvtest::readFileBytes(entry.path());
            for (std::sregex_iterator it(page.begin(), page.end(), link), end; it != end; ++it)
                targets.insert((*it)[1]);
        }
        EXPECT_GT(targets.size(), 3u);
        for (const std::string& target : targets)
            EXPECT_TRUE(fs::exists(folder / target)) << target;
    }
}

}
