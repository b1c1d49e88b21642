// The process-wide settings with their values at program start.
#include "app/process_state.h"
#include "app/clip_planes.h"

#include "foundation/profiler.h"

ProcessOptions processOptions;

std::atomic<int> currentScreen{0};
float clipPlaneRatio = 120000.f;
std::atomic<bool> sessionActive{false};

irr::IrrlichtDevice* engineDevice = nullptr;
std::map<std::wstring, irr::gui::IGUIFont*> fontsById;
irr::gui::IGUIStaticText* fpsText = nullptr;
std::unique_ptr<profiler> mainProfiler;

bool localeIsNotEnglish()
{
    return processOptions.currentLocale != "english";
}
