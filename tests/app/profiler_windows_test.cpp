// The profiler windows: hidden windows with their ids and tables, rows filled once a second, close hides.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <string>
#include <vector>

#include "app/gui_event_type.h"
#include "app/profiler_windows.h"

using namespace irr;

namespace {

// A profiler whose report hands out fixed rows and counts how often it ran.
class FixedProfiler : public profiler {
public:
    // Times are in seconds, while the tables show milliseconds with two decimals: 0.0012 appears
    // as 1.20.
    struct Row {
        std::string name;
        double average, minimum, maximum;
    };
    std::vector<Row> rows;
    // The first counts every call, the second only calls that brought a callback. The gap between
    // them tells a refresh of a hidden window from one of a shown window.
    int reports = 0, callbacks = 0;

    int section(const std::string&) override { return 0; }
    void begin(int) override { }
    void end(int) override { }
    void add(int, double) override { }
    void frameStart() override { }
    void frameEnd() override { }
    // Each row's index serves as its section number, so changing a name in place leaves the
    // section the same, while an added row is a new section.
    unsigned report(const ProfileRowCallback& row) override
    {
        ++reports;
        if (row) {
            ++callbacks;
            for (size_t i = 0; i < rows.size(); ++i)
                row(rows[i].name, int(i), rows[i].average, rows[i].minimum, rows[i].maximum);
        }
        return 1;
    }
    void sectionStats(int, double&, double&, double&) const override { }
    void frameStats(double&, double&, double&) const override { }
};

// Global because recordBinding is passed as a plain function and has no object to write to. SetUp
// empties it before each test's windows are created.
std::vector<int> boundIds;
void recordBinding(int id, bool (*)(const GUIEvent&))
{
    boundIds.push_back(id);
}

class ProfilerWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The null driver needs neither a display nor a graphics card, so these tests run
        // anywhere.
        SIrrlichtCreationParameters quiet;
        quiet.DriverType = video::EDT_NULL;
        quiet.LoggingLevel = ELL_NONE;
        device = createDeviceEx(quiet);
        ASSERT_NE(device, nullptr);
        boundIds.clear();
        createProfilerWindows(gui(), recordBinding);
    }
    void TearDown() override
    {
        // The windows belong to the device's GUI environment, so they are forgotten while the
        // device still exists and not after it is dropped.
        forgetProfilerWindows();
        device->drop();
    }

    // Shares its name with Irrlicht's namespace. That works because only namespaces and types are
    // considered in front of "::", so gui::IGUITable still means the library's type inside this
    // class.
    gui::IGUIEnvironment* gui() const { return device->getGUIEnvironment(); }
    // Looks only at direct children of the root, since getElementFromId does not search deeper
    // unless asked to. The result is null when no window has the id.
    gui::IGUIElement* window(int id) const { return gui()->getRootGUIElement()->getElementFromId(id); }
    // An Irrlicht window also has its title bar buttons as children, so the table is picked out by
    // type and not by position.
    gui::IGUITable* table(int id) const
    {
        for (gui::IGUIElement* child : window(id)->getChildren())
            if (child->getType() == gui::EGUIET_TABLE)
                return static_cast<gui::IGUITable*>(child);
        return nullptr;
    }
    // Row and column count from zero. The copy into a wstring makes comparisons go by text and not
    // by pointer.
    std::wstring cell(int id, u32 row, u32 column) const { return table(id)->getCellText(row, column); }

    IrrlichtDevice* device = nullptr;
};

TEST_F(ProfilerWindowsTest, FourHiddenWindowsWithTheirIdsAndColumns)
{
    const struct {
        int id;
        const wchar_t* title;
    } expected[] = {{-42500, L"Profiling"}, {-42501, L"Script Profiling"}, {-42502, L"Server Profiling"},
        {-42503, L"Network Profiling"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(testing::Message() << "window " << e.id);
        gui::IGUIElement* w = window(e.id);
        ASSERT_NE(w, nullptr) << e.id;
        EXPECT_EQ(w->getType(), gui::EGUIET_WINDOW);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(std::wstring(w->getText()), e.title);
        // Rectangles are given by their corners: the window is 400 by 250 pixels and its table 392
        // by 220, placed relative to the window.
        EXPECT_EQ(w->getRelativePosition(), core::recti(100, 360, 500, 610));
        EXPECT_EQ(table(e.id)->getRelativePosition(), core::recti(4, 22, 396, 242));
        ASSERT_EQ(table(e.id)->getColumnCount(), 4);
        EXPECT_EQ(table(e.id)->getColumnWidth(0), 150u);
    }
    // Each window is bound once, in the order of creation.
    EXPECT_EQ(boundIds, (std::vector<int>{-42500, -42501, -42502, -42503}));
}

// Reports run every refresh; rows appear only while the window is shown, new sections become new rows, and a
// row's name is written once.
TEST_F(ProfilerWindowsTest, RefreshFillsVisibleTablesAndRestartsHiddenOnes)
{
    FixedProfiler main, scripts;
    main.rows = {{"Galaxy Update", 0.0012, 0.001, 0.002}};
    ProfilerSources sources;
    sources.mainLoop = &main;
    sources.guiScripts = &scripts;
    // The window is still hidden: the report has to run all the same, but without a callback, so
    // no row is made.
    refreshProfilerWindows(sources);
    EXPECT_EQ(main.reports, 1);
    EXPECT_EQ(main.callbacks, 0);
    EXPECT_EQ(table(-42500)->getRowCount(), 0);

    window(-42500)->setVisible(true);
    refreshProfilerWindows(sources);
    ASSERT_EQ(table(-42500)->getRowCount(), 1);
    EXPECT_EQ(cell(-42500, 0, 0), L"Galaxy Update");
    EXPECT_EQ(cell(-42500, 0, 1), L"1.20");
    EXPECT_EQ(cell(-42500, 0, 2), L"1.00");
    EXPECT_EQ(cell(-42500, 0, 3), L"2.00");

    // Section 0 already has its row, so the new name must not show up there, while section 1 is
    // new and gets a second row.
    main.rows[0].name = "Renamed";
    main.rows.push_back({"GUI Update", 0.5, 0, 1});
    refreshProfilerWindows(sources);
    ASSERT_EQ(table(-42500)->getRowCount(), 2);
    EXPECT_EQ(cell(-42500, 0, 0), L"Galaxy Update");
    EXPECT_EQ(cell(-42500, 1, 0), L"GUI Update");
    EXPECT_EQ(cell(-42500, 1, 1), L"500.00");
    // This window was never shown, so all three refreshes reported without asking for rows.
    EXPECT_EQ(scripts.reports, 3);
    EXPECT_EQ(scripts.callbacks, 0);
}

TEST_F(ProfilerWindowsTest, ServerAndNetworkSourcesFollowVisibility)
{
    int serverCalls = 0, withRows = 0, networkFills = 0;
    ProfilerSources sources;
    // Here the callback comes as a pointer, which is null while the server window is hidden. The
    // two profiler sources stay unset in this test, and a refresh must cope with that.
    sources.serverReport = [&](const ProfileRowCallback* row) {
        ++serverCalls;
        if (row) {
            ++withRows;
            (*row)("Thread 0", 0, 0.004, 0.003, 0.005);
        }
    };
    // Has no hidden form: it is called only when the network window is shown, and is handed that
    // window's table to fill.
    sources.fillNetworkTable = [&](gui::IGUITable* t) {
        ++networkFills;
        EXPECT_EQ(t, table(-42503));
    };
    refreshProfilerWindows(sources);
    EXPECT_EQ(serverCalls, 1);
    EXPECT_EQ(withRows, 0);
    EXPECT_EQ(networkFills, 0);

    window(-42502)->setVisible(true);
    window(-42503)->setVisible(true);
    refreshProfilerWindows(sources);
    EXPECT_EQ(withRows, 1);
    EXPECT_EQ(networkFills, 1);
    EXPECT_EQ(cell(-42502, 0, 1), L"4.00");
}

TEST_F(ProfilerWindowsTest, ClosingHidesTheWindowAndKeepsItsRows)
{
    FixedProfiler main;
    main.rows = {{"Scene Rendering", 0.01, 0.01, 0.01}};
    ProfilerSources sources;
    sources.mainLoop = &main;
    window(-42500)->setVisible(true);
    refreshProfilerWindows(sources);

    GUIEvent closed{window(-42500), nullptr, GEVT_Closed};
    // True says the event was dealt with. The window must only be hidden, since the next line and
    // later refreshes still find it by its id.
    EXPECT_TRUE(onProfilerWindowEvent(closed));
    EXPECT_FALSE(window(-42500)->isVisible());
    closed.EventType = GEVT_Clicked;
    EXPECT_FALSE(onProfilerWindowEvent(closed));

    // No refresh runs between closing and showing again, so the row found here can only be the one
    // that was kept.
    window(-42500)->setVisible(true);
    EXPECT_EQ(table(-42500)->getRowCount(), 1);
    EXPECT_EQ(cell(-42500, 0, 0), L"Scene Rendering");
}

TEST(ProfilerRefreshTiming, OncePerSecond)
{
    // Zero makes the first check due at once, and each check that is due moves the mark to 1000 ms
    // after its own time: 1 gives 1001.
    unsigned next = 0;
    EXPECT_TRUE(profilerRefreshDue(1, next));
    EXPECT_EQ(next, 1001u);
    // The mark itself is not yet due; the time has to be past it. 1002 is, and the next mark
    // counts from there, 2002.
    EXPECT_FALSE(profilerRefreshDue(1001, next));
    EXPECT_TRUE(profilerRefreshDue(1002, next));
    EXPECT_EQ(next, 2002u);
}

}
