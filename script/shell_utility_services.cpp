// What the script utility functions read from the application shell: the clocks, the game settings, the mouse
// and the modifier keys.
#include "script/internal/shell_utility_services.h"

#include <irrlicht/ITimer.h>
#include <irrlicht/IrrlichtDevice.h>

#include <atomic>
#include <cstdint>

#include "app/app_state.h"
#include "app/event_handler.h"
#include "app/game_settings.h"
#include "app/process_state.h"
#include "app/session_state.h"

namespace {

// The cursor as the last mouse event showed it, x in the low half and y in the high half, so that a reader never
// sees x of one event with y of another. Scripts ask from worker threads, where querying the window system for
// the cursor is not safe; the events come on the main thread.
std::atomic<std::uint64_t> lastMouse{0};

// First in the mouse chain (registered before start-up adds the shell's), so it sees every move, also those the
// GUI takes; it never consumes.
bool followMouse(const irr::SEvent& event)
{
    const auto x = std::uint32_t(event.MouseInput.X), y = std::uint32_t(event.MouseInput.Y);
    lastMouse.store(std::uint64_t(y) << 32 | x, std::memory_order_relaxed);
    return false;
}

}

void shellMousePosition(int& x, int& y)
{
    const std::uint64_t both = lastMouse.load(std::memory_order_relaxed);
    x = int(std::uint32_t(both));
    y = int(std::uint32_t(both >> 32));
}

unsigned shellRealTime()
{
    return appState.engineDevice ? appState.engineDevice->getTimer()->getRealTime() : 0;
}

double shellGameTime() { return currentGameTime(); }

// Settings change only between sessions, and the registry stays sorted as they are added, so this lookup
// writes nothing while the session's threads read.
bool shellGameSetting(const std::wstring& name, float& value) { return findGameSetting(name, value); }

namespace {
// Scripts read the flags as plain bools at their addresses (registered global properties). A lock-free
// atomic bool is a bool in memory, so the script sees what the key handling stored.
bool* asScriptFlag(std::atomic<bool>& flag)
{
    static_assert(std::atomic<bool>::is_always_lock_free && sizeof(std::atomic<bool>) == sizeof(bool));
    return reinterpret_cast<bool*>(&flag);
}
} // namespace

bool* shellShiftKey() { return asScriptFlag(appState.shiftDown); }
bool* shellCtrlKey() { return asScriptFlag(appState.controlDown); }
bool* shellAltKey() { return asScriptFlag(appState.altDown); }

void followShellMouse() { appState.eventHandler.addCallback(irr::EET_MOUSE_INPUT_EVENT, followMouse); }
