// The process-wide settings that start-up fills and the rest of the program reads, for the whole run.
#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <string>

namespace irr {
class IrrlichtDevice;
namespace gui {
class IGUIFont;
class IGUIStaticText;
}
}
class profiler;

// The build this program reports in its log and hands to the updater.
inline constexpr const char* buildText = "1.2.1.2";
inline constexpr int buildNumber = 1212;

// What start-up decides for the whole run from the command line, the program's path, the date and config.cfg.
// The members' initial values are the process's defaults, so an empty command line changes nothing.
struct ProcessOptions {
    std::string mapName = "spiral.as"; // map script of the next new game
    bool mapGiven = false; // +map was given
    std::string lastModName = "/"; // the mod that was active when the last session ended
    std::string saveToLoad; // save of the next session; empty means a new game
    std::wstring quickStartName = L"default"; // quick-start profile id
    std::string currentLocale = "english"; // locale file name without ".txt"
    bool storeFrontBuild = false; // the program's own path contains "steamapps"
    bool shigatsu = false; // the first of April, or -shigatsu
    bool writeLogFile = true;
    bool verboseLogging = false;
    bool warningsOff = false;
    bool resetConfig = false;
    bool developerMode = false;
    bool videoMode = false;
    bool dumpApi = false;
    bool threadedLoad = true;
    bool writeMinidumps = true;
    int logLevel = 2; // 0 verbose, 1 normal, 2 errors only
};

// Main thread: assigned whole by start-up; the menus, the console and the screen loop change single members
// between sessions. Other threads only read it while a session runs. (debugInfo is in app/app_state.h,
// singleThreaded and the active mod in foundation/foundation_state.h.)
extern ProcessOptions processOptions;

// True unless the current locale is exactly "english": a session then loads the chosen locale again on top.
bool localeIsNotEnglish();
