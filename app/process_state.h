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

// Main thread: written by start-up (command line, config.cfg) and by the menus and the console between
// sessions; other threads only read them while a session runs.
extern std::string mapName; // map script of the next new game, "spiral.as" by default
extern bool mapGiven; // +map was given
extern std::string lastModName; // the mod that was active when the last session ended
extern std::string saveToLoad; // save of the next session; empty means a new game
extern std::wstring quickStartName; // quick-start profile id, "default" by default
extern std::string currentLocale; // locale file name without ".txt"
extern bool storeFrontBuild; // the program's own path contains "steamapps"
extern bool shigatsu; // the first of April, or -shigatsu
extern bool writeLogFile;
// Command-line switches; debugInfo is in app/session_state.h and singleThreaded in foundation/system_lock.h.
extern bool verboseLogging, warningsOff, resetConfig, developerMode, videoMode, dumpApi;
extern bool threadedLoad;
extern bool writeMinidumps;
extern int logLevel; // 0 verbose, 1 normal, 2 errors only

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

// True unless currentLocale is exactly "english": a session then loads the chosen locale again on top.
bool localeIsNotEnglish();
