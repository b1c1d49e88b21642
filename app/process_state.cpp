// The process-wide settings with their values at program start.
#include "app/process_state.h"

#include "foundation/profiler.h"

std::string mapName = "spiral.as";
bool mapGiven = false;
std::string lastModName = "/";
std::string saveToLoad;
std::wstring quickStartName = L"default";
std::string currentLocale = "english";
bool storeFrontBuild = false;
bool shigatsu = false;
bool writeLogFile = true;
bool verboseLogging = false, warningsOff = false, resetConfig = false, developerMode = false, videoMode = false,
     dumpApi = false;
bool threadedLoad = true;
bool writeMinidumps = true;
int logLevel = 2;

std::atomic<int> currentScreen{0};
std::atomic<bool> sessionActive{false};

irr::IrrlichtDevice* engineDevice = nullptr;
std::map<std::wstring, irr::gui::IGUIFont*> fontsById;
irr::gui::IGUIStaticText* fpsText = nullptr;
std::unique_ptr<profiler> mainProfiler;

bool localeIsNotEnglish()
{
    return currentLocale != "english";
}
