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
// between sessions. Other threads only read it while a session runs. (debugInfo is in app/session_state.h,
// singleThreaded in foundation/system_lock.h and the active mod in foundation/mods.h, where their readers are.)
extern ProcessOptions processOptions;

// The screen the screen loop runs; the console and the network code set 1 or 2 to start another session.
extern std::atomic<int> currentScreen;
// The running flag of the frame loop that runs now (menu, session, editor); clearing it ends that loop.
extern std::atomic<bool> sessionActive;

// The engine device the program draws with; null before start-up creates it and after shutdown.
extern irr::IrrlichtDevice* engineDevice;

// Fonts of "fonts/fonts.xml" by id; each holds one reference that shutdown drops.
extern std::map<std::wstring, irr::gui::IGUIFont*> fontsById;
// The frames-per-second text at the bottom left, hidden until the console shows it; owned by the GUI.
extern irr::gui::IGUIStaticText* fpsText;
// The main loop's section profiler, made at the end of start-up.
extern std::unique_ptr<profiler> mainProfiler;

// True unless the current locale is exactly "english": a session then loads the chosen locale again on top.
bool localeIsNotEnglish();
