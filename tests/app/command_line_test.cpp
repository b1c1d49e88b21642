// The command line: options in any case, values kept as given, bad arguments and the summary lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

// Builds an argv with a program name in front, as a real start has. The pointers lead into the
// strings of the parameter, which live until the parser returns.
CommandLineOptions parse(std::vector<std::string> arguments)
{
    std::vector<const char*> argv{"quorvane"};
    for (const std::string& a : arguments)
        argv.push_back(a.c_str());
    return parseCommandLine(int(argv.size()), argv.data());
}

std::vector<std::string> summary(std::vector<std::string> arguments)
{
    return commandLineSummary(parse(std::move(arguments)));
}

// Mixes the case of options and values: the option matches either way, while a value such as
// Big.AS keeps its capitals. Only the locale loses its .txt ending, here written as .TXT.
TEST(CommandLine, OptionsMatchInAnyCaseAndKeepTheirValues)
{
    const CommandLineOptions o = parse({"-NOLOG", "+Map", "Big.AS", "+mod", "MyMod", "+CurLocale", "deutsch.TXT",
        "-SingleThreaded", "-nomdumps", "+developer", "-videomode", "-shigatsu"});
    EXPECT_FALSE(o.writeLogFile);
    EXPECT_EQ(o.mapName, "Big.AS");
    EXPECT_TRUE(o.mapGiven);
    EXPECT_EQ(o.activeModName, "MyMod");
    EXPECT_EQ(o.currentLocale, "deutsch");
    EXPECT_TRUE(o.curLocaleGiven);
    EXPECT_TRUE(o.singleThreaded);
    EXPECT_FALSE(o.writeMinidumps);
    EXPECT_TRUE(o.developerMode);
    EXPECT_TRUE(o.videoMode);
    EXPECT_TRUE(o.shigatsu);
    // Also shows that the program name in front is not taken for an argument.
    EXPECT_TRUE(o.badArguments.empty());
}

// Each screen option overrides the screen chosen before it, but not the other values: +load_game
// followed by -test_scripts opens the script test and still keeps the save name. A save name gets
// .qvs unless it already ends so in any case.
TEST(CommandLine, FirstScreenFollowsTheLastScreenOption)
{
    struct Case {
        std::vector<std::string> arguments;
        int screen;
        std::string save;
        std::wstring profile;
        bool dumpApi;
    };
    const Case cases[] = {
        {{}, screenMainMenu, "", L"default", false},
        {{"-quickstart"}, screenQuickStart, "", L"default", false},
        {{"+quickstart", "rush"}, screenQuickStart, "", L"rush", false},
        {{"+load_game", "Autosave 1"}, screenLoadGame, "Autosave 1.qvs", L"default", false},
        {{"+load_game", "a.QVS", "-test_scripts"}, screenScriptTest, "a.QVS", L"default", false},
        {{"-dump_api"}, screenScriptTest, "", L"default", true},
        {{"-test_scripts", "-quickstart"}, screenQuickStart, "", L"default", false},
    };
    for (const Case& c : cases) {
        // The later expectations print no arguments of their own, so the trace names the failing
        // case.
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const CommandLineOptions o = parse(c.arguments);
        EXPECT_EQ(o.initialScreen, c.screen) << testing::PrintToString(c.arguments);
        EXPECT_EQ(o.saveToLoad, c.save);
        EXPECT_EQ(o.quickStartName, c.profile);
        EXPECT_EQ(o.dumpApi, c.dumpApi);
    }
}

// The suffix is recognised in any case and then left alone. A single character stays as it is,
// while two characters already get the suffix.
TEST(CommandLine, MapNamesGetTheScriptSuffix)
{
    EXPECT_EQ(withMapSuffix("spiral2"), "spiral2.as");
    EXPECT_EQ(withMapSuffix("big.AS"), "big.AS");
    EXPECT_EQ(withMapSuffix("x"), "x");
    EXPECT_EQ(withMapSuffix("ab"), "ab.as");
    EXPECT_EQ(withMapSuffix("a.as"), "a.as");
}

// An option at the end of the line has no value to take, and the message repeats it as typed, so
// +MOD stays in capitals. The last case shows that parsing goes on after a bad argument: -nolog is
// accepted between two refused ones, and a word without its dash is refused.
TEST(CommandLine, MissingValuesAndUnknownArgumentsAreBad)
{
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> bad;
    } cases[] = {
        {{"+map"}, {"+map requires a map name"}},
        {{"+MOD"}, {"+MOD requires a mod name"}},
        {{"+curlocale"}, {"+curlocale requires a locale name"}},
        {{"+quickstart"}, {"+quickstart requires a quickstart index"}},
        {{"+load_game"}, {"+load_game requires a save name"}},
        {{"--help", "-nolog", "Verbose"}, {"--help", "Verbose"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.arguments).badArguments, c.bad) << testing::PrintToString(c.arguments);
}

// The lines come in a fixed order of their own, not in that of the arguments: the last long case
// gives +map first, yet its line comes seventh.
TEST(CommandLine, SummaryLinesInTheirOrder)
{
    using Lines = std::vector<std::string>;
    // Debug information brings verbose mode with it, though -verbose was not given.
    EXPECT_EQ(summary({"-debuginfo"}),
        (Lines{"\tPrinting debug information\n", "\tForcing verbose mode due to debug print settings\n"}));
    // Verbose wins over -nowarnings, and the summary says so instead of claiming that only errors
    // are logged.
    EXPECT_EQ(summary({"-nowarnings", "-verbose"}),
        (Lines{"\tVerbose Logging\n", "\t-warnings ignored due to verbose mode\n"}));
    EXPECT_EQ(summary({"-nowarnings"}), (Lines{"\tOnly logging errors\n"}));
    // Bad arguments keep the order in which they were given.
    EXPECT_EQ(summary({"oops", "+map"}),
        (Lines{"\tBad command line argument: 'oops'\n", "\tBad command line argument: '+map requires a map name'\n"}));
    // The locale line shows the name with its ending, although the parsed option holds it without.
    EXPECT_EQ(summary({"+map", "spiral2", "+curlocale", "deutsch.txt", "-defaults", "-profile", "-nothreadedload",
                  "-nolog", "-nomdumps", "+developer", "-videomode"}),
        (Lines{"\tDeveloper Mode\n", "\tNot generating minidumps\n", "\tNot outputting to log.txt\n",
            "\tWill reset config.cfg\n", "\tProfiling aspects of the engine\n",
            "\tUsing a single thread to load resources\n", "\tLaunching with map \"spiral2.as\"\n",
            "\tUsing deutsch.txt curLocale\n", "\tVideo Output Mode\n"}));
    // These options are valid but have no summary line, so the result is empty.
    EXPECT_TRUE(summary({"-quickstart", "-singlethreaded", "+mod", "m", "-shigatsu"}).empty());
}

// Either text being a mere beginning of the other is no match. The comparison minds case, so a
// caller that accepts any case has to fold the text beforehand.
TEST(CommandLine, ArgEqualsComparesWholeTexts)
{
    EXPECT_TRUE(argEquals("-nolog", "-nolog"));
    EXPECT_FALSE(argEquals("-nolog", "-nolo"));
    EXPECT_FALSE(argEquals("-nolog", "-nologx"));
    EXPECT_FALSE(argEquals("-nolog", "-NOLOG"));
}

}

namespace {

// The process options of a run: the command line's, with what start-up found before it kept.
TEST(CommandLine, ProcessOptionsKeepWhatStartUpFound)
{
    // Every value here differs from what the command line below sets, so a lost one would show.
    ProcessOptions found;
    found.storeFrontBuild = true;
    found.shigatsu = true;
    found.currentLocale = "francais";
    found.lastModName = "Earlier";
    const ProcessOptions plain = processOptionsFor(parse({"+map", "big", "-nolog"}), found);
    EXPECT_EQ(plain.mapName, "big.as");
    EXPECT_FALSE(plain.writeLogFile);
    EXPECT_TRUE(plain.storeFrontBuild);
    EXPECT_TRUE(plain.shigatsu) << "the date's first of April stays without -shigatsu";
    EXPECT_EQ(plain.currentLocale, "francais") << "no +curlocale: the locale found stays";
    EXPECT_EQ(plain.lastModName, "Earlier");
    // The same start-up values serve again; this time the given locale replaces francais, without
    // its ending.
    EXPECT_EQ(processOptionsFor(parse({"+curlocale", "deutsch.txt"}), found).currentLocale, "deutsch");

    // A lower level logs more: 1 is the default, -verbose gives 0 and -nowarnings 2. Debug
    // information forces 0 even beside -nowarnings.
    const struct {
        std::vector<std::string> arguments;
        int logLevel;
    } levels[] = {{{}, 1}, {{"-verbose"}, 0}, {{"-nowarnings"}, 2}, {{"-nowarnings", "-debuginfo"}, 0}};
    for (const auto& c : levels)
        EXPECT_EQ(processOptionsFor(parse(c.arguments), ProcessOptions{}).logLevel, c.logLevel)
            << testing::PrintToString(c.arguments);
}

}
