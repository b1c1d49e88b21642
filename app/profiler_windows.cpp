// The profiler windows: stock engine windows with one table each, refreshed from the profilers once a second.
#include "app/profiler_windows.h"

#include <irrlicht/irrlicht.h>

#include <cstdio>

#include "app/gui_event_type.h"
#include "foundation/text_convert.h"

using namespace irr;

namespace {

// Keeps four window and table pairs and feeds profiler reports into them. Creation fills the
// array; a refresh hands fillProfilerRow to each report as its row callback. That function gets no
// table argument and finds its target in currentTable, so the pointer is set just before a report
// and cleared right after it. The array doesn't own the elements, so it must be forgotten when the
// GUI is cleared; until it is filled again, the null pointers make a refresh deliver no rows.
struct ProfilerWindow {
    gui::IGUIWindow* window = nullptr;
    gui::IGUITable* table = nullptr;
};

// The session's windows, in refresh order: main loop, GUI scripts, server processing, network.
ProfilerWindow windows[4];

// The table that fillProfilerRow writes during a refresh; set just before each report.
gui::IGUITable* currentTable = nullptr;

// The null checks come first, so a pair that was never created, or was forgotten, counts as
// hidden.
bool visible(const ProfilerWindow& w) { return w.window && w.table && w.window->isVisible(); }

std::wstring milliseconds(double seconds)
{
    char text[64];
    // 0.0123 seconds becomes "12.30".
    std::snprintf(text, sizeof text, "%0.2f", seconds * 1000.0);
    return toWide(text);
}

void reportInto(const ProfilerWindow& w, profiler* source)
{
    if (!source)
        return;
    currentTable = w.table;
    source->report(visible(w) ? ProfileRowCallback(fillProfilerRow) : ProfileRowCallback());
    // Once cleared, a stray row call is dropped by the check in fillProfilerRow.
    currentTable = nullptr;
}

}

gui::IGUIWindow* createProfilerWindow(gui::IGUIEnvironment* environment, gui::IGUITable*& table,
                                      const wchar_t* title, int id, BindElementCallback bind)
{
    gui::IGUIWindow* window =
        environment->addWindow(core::recti(100, 360, 500, 610), false, title, nullptr, id);
    window->setVisible(false);
    if (bind)
        bind(id, onProfilerWindowEvent);
    // The table is the window's child, so its rectangle is relative to the 400 by 250 window: 4
    // pixels stay free at each side, 22 above for the title bar and 8 below.
    table = environment->addTable(core::recti(4, 22, 396, 242), window, -1, false);
    // Left and top edges follow the window's upper left corner, right and bottom edges its lower
    // right one: a window made 100 pixels wider widens the table by 100.
    table->setAlignment(gui::EGUIA_UPPERLEFT, gui::EGUIA_LOWERRIGHT, gui::EGUIA_UPPERLEFT, gui::EGUIA_LOWERRIGHT);
    const wchar_t* const columns[] = {L"Category", L"Avg(ms)", L"Min(ms)", L"Max(ms)"};
    for (u32 i = 0; i < 4; ++i)
        table->addColumn(columns[i]);
    table->setColumnWidth(0, 150);
    return window;
}

bool onProfilerWindowEvent(const GUIEvent& event)
{
    if (event.EventType != GEVT_Closed || !event.Caller)
        return false;
    // Hiding the window instead of removing it keeps the pointers in the array valid for the next
    // refresh.
    event.Caller->setVisible(false);
    return true;
}

void fillProfilerRow(const std::string& name, int row, double average, double minimum, double maximum)
{
    if (!currentTable || row < 0)
        return;
    // A row past the end is appended, and addRow returns the index it really got: row 7 in a table
    // of 3 rows becomes row 3. The name is written only here, so a report must keep each section
    // at the same row number, or values would stand beside another section's name.
    if (row >= currentTable->getRowCount()) {
        row = int(currentTable->addRow(u32(row)));
        currentTable->setCellText(u32(row), 0, toWide(name).c_str());
    }
    currentTable->setCellText(u32(row), 1, milliseconds(average).c_str());
    currentTable->setCellText(u32(row), 2, milliseconds(minimum).c_str());
    currentTable->setCellText(u32(row), 3, milliseconds(maximum).c_str());
}

void createProfilerWindows(gui::IGUIEnvironment* environment, BindElementCallback bind)
{
    // The order must match the fixed indexes used in refreshProfilerWindows, where 0 is the main
    // loop and 3 the network.
    const struct {
        const wchar_t* title;
        int id;
    } kinds[4] = {{L"Profiling", profilingWindowId},
                  {L"Script Profiling", scriptProfilingWindowId},
                  {L"Server Profiling", serverProfilingWindowId},
                  {L"Network Profiling", networkProfilingWindowId}};
    for (int i = 0; i < 4; ++i)
        windows[i].window = createProfilerWindow(environment, windows[i].table, kinds[i].title, kinds[i].id, bind);
}

void forgetProfilerWindows()
{
    for (ProfilerWindow& w : windows)
        w = ProfilerWindow();
}

void refreshProfilerWindows(const ProfilerSources& sources)
{
    reportInto(windows[0], sources.mainLoop);
    reportInto(windows[1], sources.guiScripts);
    if (sources.serverReport) {
        currentTable = windows[2].table;
        const ProfileRowCallback row(fillProfilerRow);
        // The callback is a local passed by address, so the report may use it only during this
        // call.
        sources.serverReport(visible(windows[2]) ? &row : nullptr);
        currentTable = nullptr;
    }
    if (sources.fillNetworkTable && visible(windows[3]))
        sources.fillNetworkTable(windows[3].table);
}

bool profilerRefreshDue(unsigned now, unsigned& next)
{
    // With next at 5000, a call at 5000 is still too early; one at 5001 refreshes and moves next
    // to 6001. A late frame thus delays the following refresh and causes no burst.
    if (now <= next)
        return false;
    next = now + 1000;
    return true;
}
