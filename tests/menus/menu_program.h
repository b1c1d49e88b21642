// What the menus' end-to-end tests share: waiting for the real program's main menu on a private X server.
#pragma once
#include <chrono>
#include <filesystem>

#include "tests/support/x_server.h"
#include "tests/support/xwd_image.h"

namespace menutest {

// The title's letters of the main menu.
inline constexpr qvtest::Rgb menuTitleInk{250, 196, 60};

// Waits for the window "Quorvane" and then until the menu's title shows; `window` gets the window and `screen` the
// screenshot that showed it. Screenshots are written below `home`.
bool waitForMainMenu(qvtest::XServer& x, const std::filesystem::path& home, qvtest::XServer::Window& window,
    qvtest::XwdImage& screen, std::chrono::seconds limit = std::chrono::seconds(120));

}
