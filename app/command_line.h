// The program's command line: options, their values, the summary printed to log.txt, bad arguments.
#pragma once
#include <string>
#include <vector>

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

// What the arguments asked for. The defaults are the process's defaults, so an empty command line changes
// nothing when applied.
struct CommandLineOptions {
    int argumentCount = 0; // arguments after the program path
    bool writeLogFile = true;
    std::string mapName = "spiral.as";
    bool mapGiven = false;
    std::string activeModName = "/";
    bool modGiven = false;
    bool verboseGiven = false; // -verbose itself; -debuginfo also makes verboseLogging true
    bool verboseLogging = false;
    bool debugInfo = false;
    bool warningsOff = false;
    bool resetConfig = false;
    bool threadedLoad = true;
    bool singleThreaded = false;
    bool profile = false;
    bool writeMinidumps = true;
    bool shigatsu = false;
    bool developerMode = false;
    bool curLocaleGiven = false;
    std::string currentLocale = "english";
    int initialScreen = screenMainMenu;
    std::wstring quickStartName = L"default";
    std::string saveToLoad;
    bool dumpApi = false;
    bool videoMode = false;
    std::vector<std::string> badArguments; // unchanged text, or an option followed by what it lacks
};

// Reads argv[1..argc-1]. Options match in any letter case; the value after an option is taken as it is.
// A later argument overrides an earlier one.
CommandLineOptions parseCommandLine(int argc, const char* const* argv);

// A map name of two characters or more gets ".as" unless it already ends so (any case).
std::string withMapSuffix(const std::string& name);

// The lines that start-up prints after "Command line options:\n", each with its line end.
std::vector<std::string> commandLineSummary(const CommandLineOptions& options);

// Copies the options into the process-wide settings (the map name after withMapSuffix).
void applyCommandLine(const CommandLineOptions& options);

// True when both hold exactly the same characters.
bool argEquals(const char* a, const std::string& b);
