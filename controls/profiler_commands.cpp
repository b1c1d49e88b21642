// "profile_server ThreadID": shows the "Server Profiling" window and profiles that processing thread.
#include "controls/profiler_commands.h"

#include <irrlicht/irrlicht.h>

#include "app/process_state.h"
#include "app/profiler_windows.h"
#include "controls/console.h"
#include "foundation/string_helpers.h"
#include "universe/system_processing.h"

namespace {

// Finds the window anywhere below the GUI root; nothing happens when no element has the id.
void showWindow(int id)
{
    if (!engineDevice)
        return;
    irr::gui::IGUIElement* root = engineDevice->getGUIEnvironment()->getRootGUIElement();
    irr::gui::IGUIElement* window = root->getElementFromId(id, true);
    if (!window)
        return;
    window->setVisible(true);
    if (irr::gui::IGUIElement* parent = window->getParent())
        parent->bringToFront(window);
}

void profileServer(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 1) {
        consolePrint(L"profile_server ThreadID - Shows the profiling readout for a specific server processing "
                     L"thread");
        return;
    }
    showWindow(serverProfilingWindowId);
    setProfiledProcessingThread(parseIntNarrow(arguments[0]));
}

} // namespace

void registerProfilerCommands() { addConsoleCommand("profile_server", profileServer); }
