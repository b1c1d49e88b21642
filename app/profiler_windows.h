// The four hidden profiler windows of a game session and their once-a-second table refresh.
#pragma once
#include <functional>
#include <string>

#include "foundation/profiler.h"

struct GUIEvent;

namespace irr {
namespace gui {
class IGUIEnvironment;
class IGUITable;
class IGUIWindow;
}
}

// Element ids by which scripts and the console show the windows.
inline constexpr int profilingWindowId = -42500;
inline constexpr int scriptProfilingWindowId = -42501;
inline constexpr int serverProfilingWindowId = -42502;
inline constexpr int networkProfilingWindowId = -42503;

// Binds a callback to an element id in the GUI callback table (the GUI toolkit's), replacing what was bound.
using BindElementCallback = void (*)(int id, bool (*callback)(const GUIEvent& event));

// Adds a hidden window with the title and id at (100, 360)-(500, 610), holding a table of the columns
// "Category", "Avg(ms)", "Min(ms)" and "Max(ms)" that follows the window's size; stores the table in `table` and
// binds the close callback through `bind` (when given). The GUI owns both elements. Main thread.
irr::gui::IGUIWindow* createProfilerWindow(irr::gui::IGUIEnvironment* environment, irr::gui::IGUITable*& table,
                                           const wchar_t* title, int id, BindElementCallback bind);

// The close callback: hides the window whose close button was pressed and keeps it (with its rows) for the next
// time it is shown. True for an element-closed event, false for any other.
bool onProfilerWindowEvent(const GUIEvent& event);

// Fills one row of the table being refreshed: a row that is new gets the name in its first cell; the average,
// minimum and maximum (seconds) go to cells 1 to 3 in milliseconds with two decimals. Rows are never removed.
void fillProfilerRow(const std::string& name, int row, double average, double minimum, double maximum);

// What a refresh reads. Each may be missing (null or empty); its window is then left as it is.
struct ProfilerSources {
    profiler* mainLoop = nullptr;   // the main loop's sections
    profiler* guiScripts = nullptr; // one section per GUI script module
    // Runs the system-processing profiler's report with the row callback (or without, when given null) under
    // the processing lock; empty while that profiler does not exist.
    std::function<void(const ProfileRowCallback* row)> serverReport;
    // Fills the network statistics into the table (called only while its window is visible).
    std::function<void(irr::gui::IGUITable* table)> fillNetworkTable;
};

// The session's four windows, made after loading (all hidden) and forgotten when the session clears the GUI.
// Main thread.
void createProfilerWindows(irr::gui::IGUIEnvironment* environment, BindElementCallback bind);
void forgetProfilerWindows();

// One refresh: each profiler reports into its window's table when that window is visible, and reports without a
// callback otherwise, so that its statistics restart every second either way; the network table is filled only
// while shown. Main thread.
void refreshProfilerWindows(const ProfilerSources& sources);

// The frame loop's timing of the refresh: true when `now` (device real time in milliseconds) is past `next`,
// which then moves to now + 1000.
bool profilerRefreshDue(unsigned now, unsigned& next);
