// "profile_server": the console's way to the "Server Profiling" window and the processing thread it shows.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include "app/process_state.h"
#include "app/profiler_windows.h"
#include "controls/console.h"
#include "universe/system_processing.h"

namespace {

TEST(ProfilerCommands, ProfileServerShowsTheWindowAndChoosesTheThread)
{
    engineDevice = irr::createDevice(irr::video::EDT_NULL, {640, 480});
    ASSERT_NE(engineDevice, nullptr);
    irr::gui::IGUIEnvironment* gui = engineDevice->getGUIEnvironment();
    createProfilerWindows(gui, nullptr);
    irr::gui::IGUIElement* window = gui->getRootGUIElement()->getElementFromId(serverProfilingWindowId, true);
    ASSERT_NE(window, nullptr);
    initConsole();
    registerConsoleCommands();

    runConsoleCommand("profile_server 2");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(profiledProcessingThread(), 2);
    runConsoleCommand("profile_server -1");
    EXPECT_EQ(profiledProcessingThread(), -1);
    runConsoleCommand("profile_server");
    EXPECT_EQ(consoleLines(1).back().rfind(L"profile_server ThreadID - ", 0), 0u) << "without its number: the help";

    forgetProfilerWindows();
    engineDevice->drop();
    engineDevice = nullptr;
}

} // namespace
