// A player's hands on the real program under a test's private X server: clicks and keys by xdotool on the game's
// window, and the program's log read back for what the interface answered (its "UI rect" marks under
// QUORVANE_TEST_UI_RECTS, and whatever lines a test waits for).
#pragma once
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ui_marks.h"

namespace qvtest {

class GameWindowDriver {
public:
    // `display` is the X server the program shows on, `log` the program's log file (read anew on every look).
    GameWindowDriver(std::string display, std::filesystem::path log);

    // The log as the last look read it.
    const std::string& text() const { return logText; }
    // Reads the whole log again.
    const std::string& readLog();

    // Waits (at most `limit`) for the text in the log after `from`.
    bool logged(const std::string& wanted, std::chrono::seconds limit, size_t from = 0);
    // Waits for the mark to say its element is shown, in the log after `from` (a mark of an earlier session does
    // not count).
    std::optional<UiRect> shown(const std::string& name, std::chrono::seconds limit = std::chrono::seconds(60),
                                size_t from = 0);

    // The pointer to the point in the game window.
    bool moveTo(int px, int py);
    // The window focused, then a click of the button ("1" left, "3" right) at the point.
    bool clickAt(int px, int py, const char* button = "1");
    // A left click at the centre of the element once its mark (after `from`) shows it.
    bool clickMark(const std::string& name, size_t from = 0);
    // Presses the key until the mark shows (a window's key may come before the interface listens).
    std::optional<UiRect> keyUntilShown(const char* key, const std::string& name);
    // Escape until the mark hides: the window it names has closed.
    bool escapeUntilHidden(const std::string& name);
    // Drags with the left button along the points (pressed at the first, released at the last) until the text shows
    // in the log after `from`: a drag the view takes before it listens does nothing, so it is dragged again.
    bool dragUntilLogged(const std::vector<std::pair<int, int>>& points, const std::string& wanted, size_t from);

private:
    std::string xDisplay;
    std::filesystem::path logFile;
    std::string logText;
};

}
