// Waiting for the real program's main menu.
#include "tests/menus/menu_program.h"

#include <string>
#include <thread>

#include "tests/support/screen_tools.h"
#include "tests/support/wait_until.h"

namespace menutest {

// Finds the program's window, then takes screenshots until enough pixels have the title's colour;
// each of the two waits is given the whole limit.
bool waitForMainMenu(qvtest::XServer& x, const std::filesystem::path& home, qvtest::XServer::Window& window,
    qvtest::XwdImage& screen, std::chrono::seconds limit)
{
    window = x.waitForWindow("Quorvane", limit);
    if (!window.id)
        return false;
    return qvtest::waitUntil([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::string why;
        screen = qvtest::captureScreen(x.display(), home.string(), why);
        // An empty screenshot counts as a title not shown yet, so another one is taken.
        return !screen.empty() && qvtest::countColour(screen, 10, 10, 370, 74, menuTitleInk) > 500;
    }, limit);
}

}
