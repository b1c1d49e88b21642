// The program's command line: options, their values, the summary printed to log.txt, bad arguments.
#pragma once
#include <string>
#include <vector>

#include "app/process_state.h"

// Screen numbers of the screen loop.
enum Screen : int {
    screenQuickStart = 0,
    screenNewGame = 1,
    screenLoadGame = 2,
    screenQuit = 3,
    screenParticleEditor = 4,
    screenModelEditor = 5,
    screenScriptTest = 6,
    screenMainMenu = 7,
    screenUpdater = 8,
};

// What the arguments asked for: the process options they set (over the process's defaults, so an empty command
// line changes nothing when applied), and the settings of other libraries and of start-up that they set.
struct CommandLineOptions : ProcessOptions {
    int argumentCount = 0; // arguments after the program path
    std::string activeModName = "/";
    bool modGiven = false;
    bool verboseGiven = false; // -verbose itself; -debuginfo also makes verboseLogging true
    bool debugInfo = false;
    bool singleThreaded = false;
    bool profile = false;
    bool curLocaleGiven = false;
    int initialScreen = screenMainMenu;
    std::vector<std::string> badArguments; // unchanged text, or an option followed by what it lacks
};

// Reads argv[1..argc-1]. Options match in any letter case; the value after an option is taken as it is.
// A later argument overrides an earlier one.
CommandLineOptions parseCommandLine(int argc, const char* const* argv);

// A map name of two characters or more gets ".as" unless it already ends so (any case).
std::string withMapSuffix(const std::string& name);

// The lines that start-up prints after "Command line options:\n", each with its line end.
std::vector<std::string> commandLineSummary(const CommandLineOptions& options);

// The process options for the run: those of the command line (the map name after withMapSuffix, the log level
// from the logging switches) with what start-up found before it (`found`: the program's path, the date).
ProcessOptions processOptionsFor(const CommandLineOptions& options, const ProcessOptions& found);
// Assigns processOptionsFor(options, found) whole, and the settings of other libraries that the command line
// sets (debug information, single-threaded mode, the active mod).
void applyCommandLine(const CommandLineOptions& options, const ProcessOptions& found);

// True when both hold exactly the same characters.
bool argEquals(const char* a, const std::string& b);
