/*
 * Plays the game from outside: xdotool sends pointer and key input to its window, and the log
 * file, read from disk again at each look, tells what came of it. The waits poll through waitUntil
 * with a short sleep in each round, and keys and drags are sent anew in each round until the log
 * answers. Every look replaces the kept log text, so after a wait a caller finds there what the
 * last look saw.
 */
#include "tests/support/game_window_driver.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "tests/support/file_bytes.h"
#include "tests/support/wait_until.h"
#include "tests/support/xdotool.h"

namespace qvtest {

using namespace std::chrono_literals;

GameWindowDriver::GameWindowDriver(std::string display, std::filesystem::path log)
    : xDisplay(std::move(display)), logFile(std::move(log))
{
}

const std::string& GameWindowDriver::readLog() { return logText = readFileBytes(logFile); }

bool GameWindowDriver::logged(const std::string& wanted, std::chrono::seconds limit, size_t from)
{
    return waitUntil([&] {
        std::this_thread::sleep_for(200ms);
        return readLog().find(wanted, std::min(from, logText.size())) != std::string::npos;
    }, limit);
}

std::optional<UiRect> GameWindowDriver::shown(const std::string& name, std::chrono::seconds limit, size_t from)
{
    std::optional<UiRect> rect;
    const bool seen = waitUntil([&] {
        std::this_thread::sleep_for(200ms);
        readLog();
        // substr throws when its start lies past the end, as it would while the log is still
        // shorter than `from`; the cap gives an empty text instead.
        rect = shownUiRect(logText.substr(std::min(from, logText.size())), name);
        return rect.has_value();
    }, limit);
    return seen ? rect : std::nullopt;
}

bool GameWindowDriver::moveTo(int px, int py)
{
    // "%1" is xdotool's name for the first window on its stack, so the point counts from that
    // window's corner, not the screen's.
    return onGameWindow({"mousemove", "--window", "%1", std::to_string(px), std::to_string(py)}, xDisplay);
}

bool GameWindowDriver::clickAt(int px, int py, const char* button)
{
    // Each step runs only if the one before succeeded, so no click goes out where the pointer
    // failed to arrive.
    return onGameWindow({"windowfocus", "--sync"}, xDisplay) && moveTo(px, py) &&
           runXdotool({"click", button}, xDisplay);
}

bool GameWindowDriver::clickMark(const std::string& name, size_t from)
{
    const std::optional<UiRect> rect = shown(name, 60s, from);
    return rect && clickAt(rect->centreX(), rect->centreY());
}

std::optional<UiRect> GameWindowDriver::keyUntilShown(const char* key, const std::string& name)
{
    std::optional<UiRect> rect;
    const bool seen = waitUntil([&] {
        // The press comes before the look, so the key goes out even if the mark already shows, and
        // again after each half second without it.
        runXdotool({"key", key}, xDisplay);
        std::this_thread::sleep_for(500ms);
        rect = shownUiRect(readLog(), name);
        return rect.has_value();
    }, 60s);
    return seen ? rect : std::nullopt;
}

bool GameWindowDriver::escapeUntilHidden(const std::string& name)
{
    return waitUntil([&] {
        runXdotool({"key", "Escape"}, xDisplay);
        std::this_thread::sleep_for(500ms);
        return !shownUiRect(readLog(), name).has_value();
    }, 60s);
}

bool GameWindowDriver::dragUntilLogged(const std::vector<std::pair<int, int>>& points, const std::string& wanted,
                                       size_t from)
{
    return !points.empty() && waitUntil([&] {
        // A failed move or press ends only this round; the drag starts over in the next.
        if (!moveTo(points.front().first, points.front().second) || !runXdotool({"mousedown", "1"}, xDisplay))
            return false;
        for (size_t i = 1; i < points.size(); ++i)
            moveTo(points[i].first, points[i].second);
        std::this_thread::sleep_for(500ms);
        runXdotool({"mouseup", "1"}, xDisplay);
        std::this_thread::sleep_for(700ms);
        // A `from` past the log's end needs no cap here: find reports no match then.
        return readLog().find(wanted, from) != std::string::npos;
    }, 60s);
}

}
