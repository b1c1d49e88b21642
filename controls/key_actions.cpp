// The named key actions and their registry. Every action runs on the main thread from a key event; orders go
// to the selection through the orders library, each object under its own lock.
#include "controls/key_actions.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/process_state.h"
#include "app/session_state.h"
#include "controls/console.h"
#include "controls/console_window.h"
#include "controls/controls_state.h"
#include "controls/galaxy_view_input.h"
#include "controls/internal/key_unit_actions.h"
#include "controls/key_bindings.h"
#include "foundation/foundation_state.h"
#include "foundation/text_convert.h"
#include "foundation/user_folders.h"
#include "render/orbit_camera.h"
#include "render/render_state.h"
#include "render/view/selection.h"
#include "script/script_links.h"

namespace {

// The records, by name. Made once, never freed: the binding table points at them until the program ends.
std::map<std::wstring, NativeKeyAction*>& registry()
{
    // Built on the first call, so code that runs during static initialisation can already register
    // an action. Nothing destroys the map at exit, so neither the names nor the records they point
    // to go away under a late reader.
    static auto* names = new std::map<std::wstring, NativeKeyAction*>();
    return *names;
}
// The names in the order they were added. The length of this list is also the number the next
// record gets, so names may only be appended, never removed or reordered.
std::vector<std::wstring>& registrationOrder()
{
    static auto* order = new std::vector<std::wstring>();
    return *order;
}

// Each action gets the press and the release of its key through the same function; a release comes
// without KF_Pressed.
bool pressed(uint8_t flags) { return flags & KF_Pressed; }
bool withoutModifiers(uint8_t flags) { return !(flags & (KF_Control | KF_Shift | KF_Alt)); }

// The system-plane mode the toggle restores; survives sessions.
int rememberedPlaneMode = 3;

bool screenshot(uint8_t flags)
{
    if (!pressed(flags) || !appState.engineDevice)
        return false;
    irr::video::IVideoDriver* driver = appState.engineDevice->getVideoDriver();
    irr::video::IImage* image = driver->createScreenShot();
    // Nothing to drop yet on this path, since no image was created.
    if (!image)
        return false;
    const std::string path = nextScreenshotPath(foundationState.userFolders.screenshots);
    bool written = false;
    if (!path.empty()) {
        consolePrint(L"Wrote out screenshot: " + toWide(path));
        written = driver->writeImageToFile(image, path.c_str());
    }
    // The image came from a create call, so this function owns the reference and must drop it even
    // when no file name was free.
    image->drop();
    return written;
}

bool console(uint8_t flags)
{
    if (!pressed(flags))
        return false;
    toggleConsole();
    return true;
}

bool pause(uint8_t flags)
{
    if (pressed(flags))
        toggleGamePause();
    return false;
}

bool slower(uint8_t flags)
{
    if (!pressed(flags) || scriptNetworkLink->isNetworkClient())
        return false;
    // The step is worked out from one atomic read of the current factor; Shift picks the end value
    // instead of a step.
    setGameSpeed(slowerSpeed(appState.gameSpeedFactor.load(std::memory_order_acquire), flags & KF_Shift));
    return true;
}

bool faster(uint8_t flags)
{
    if (!pressed(flags) || scriptNetworkLink->isNetworkClient())
        return false;
    setGameSpeed(fasterSpeed(appState.gameSpeedFactor.load(std::memory_order_acquire), flags & KF_Shift));
    return true;
}

bool deselectAll(uint8_t flags)
{
    if (!pressed(flags) || !withoutModifiers(flags))
        return false;
    // Held across both changes, so another thread that takes this lock cannot see an empty
    // selection with the old sub-selection.
    SelectionLockGuard hold;
    selectOnly(nullptr); // the player's clear: the set empties and the id goes up by one
    setSubSelection(0);
    return true;
}

bool zoomToObject(uint8_t flags)
{
    if (!pressed(flags) || !withoutModifiers(flags))
        return false;
    // The lock stays held while the camera is pointed at the object, so the selection cannot
    // change between the lookup and its use. With nothing selected the camera stays as it was.
    SelectionLockGuard hold;
    if (graphicsObject* first = getSelectedAt(0))
        cameraFollowObject(renderState.orbitCamera, first, true);
    return true;
}

bool zoomIn(uint8_t flags)
{
    // The release sets the rate to 0 whatever modifiers are down by then, so letting go of Shift
    // first cannot leave the zoom running. Shift is tested before Alt: with both held the rate is
    // 16.
    setGalaxyViewZoomRate(!pressed(flags) ? 0 : (flags & KF_Shift) ? 16 : (flags & KF_Alt) ? 2 : 6);
    return true;
}

bool zoomOut(uint8_t flags)
{
    setGalaxyViewZoomRate(!pressed(flags) ? 0 : (flags & KF_Shift) ? -16 : (flags & KF_Alt) ? -2 : -6);
    return true;
}

bool cameraView(uint8_t flags, float angle)
{
    if (!pressed(flags))
        return false;
    cameraSetTopDown(renderState.orbitCamera, angle);
    renderState.orbitCamera.distance = 600.f;
    return true;
}
bool cameraReset(uint8_t flags) { return cameraView(flags, 40.f); }
bool cameraTopDown(uint8_t flags) { return cameraView(flags, 1.f); }

bool cameraFocus(uint8_t flags)
{
    if (!pressed(flags))
        return false;
    focusGameViewAtCursor();
    return true;
}

// Runs on the press only: the release would cycle a second time.
bool nextSubselection(uint8_t flags)
{
    if (!pressed(flags))
        return false;
    cycleSelection();
    return true;
}

bool systemPlane(uint8_t flags)
{
    if (!pressed(flags))
        return false;
    // A reference, so the toggle writes straight into the settings. With mode 2, one press
    // remembers 2 and sets 0, and the next restores 2. Only non-zero modes are remembered, so a
    // press at 0 always turns the plane on; before any was remembered it gives 3.
    int& mode = configSettings.iSystemPlaneMode;
    if (mode != 0) {
        rememberedPlaneMode = mode;
        mode = 0;
    } else {
        mode = rememberedPlaneMode;
    }
    return true;
}

// The 18 rate actions: each names its camera field and value.
template <irr::core::vector3df OrbitCamera::*rates, int axis, int value>
bool rateAction(uint8_t flags)
{
    // Field, axis and value are template arguments, so every row of the table gets its own plain
    // function that fits Action. For example, rateAction<move, 0, -1> puts -1 into moveRates.X on
    // the press. The release has to get through as well, because it is what stops the movement.
    irr::core::vector3df& v = renderState.orbitCamera.*rates;
    float& field = axis == 0 ? v.X : axis == 1 ? v.Y : v.Z;
    applyRateKey(field, float(value), flags);
    return true;
}

using Action = bool (*)(uint8_t);
struct ActionEntry {
    const wchar_t* name;
    Action function;
};

// moveRates: sideways, vertical, forward; worldMoveRates: sideways, height, forward; turnRates: yaw, pitch, roll.
constexpr auto move = &OrbitCamera::moveRates;
constexpr auto world = &OrbitCamera::worldMoveRates;
constexpr auto turn = &OrbitCamera::turnRates;

// The row order is the registration order and so sets each record's number: screenshot is 0,
// console 1. A new row needs keyActionCount raised with it.
constexpr ActionEntry actionTable[] = {
    {L"screenshot", screenshot},
    {L"console", console},
    {L"pause", pause},
    {L"unit_explore", unitExplore},
    {L"unit_colonize", unitColonize},
    {L"unit_defend", unitDefend},
    {L"cancel_orders", cancelOrders},
    {L"make_fleet", makeFleet},
    {L"join_nearest_fleet", joinNearestFleet},
    {L"deselect_all", deselectAll},
    {L"next_subselection", nextSubselection},
    {L"select_nearest_fleet", selectNearestFleet},
    {L"zoom_to_object", zoomToObject},
    {L"zoom_in", zoomIn},
    {L"zoom_out", zoomOut},
    {L"slower", slower},
    {L"faster", faster},
    {L"camera_reset", cameraReset},
    {L"camera_focus", cameraFocus},
    {L"camera_topdown", cameraTopDown},
    {L"camera_up", rateAction<move, 1, 1>},
    {L"camera_down", rateAction<move, 1, -1>},
    {L"camera_left", rateAction<move, 0, -1>},
    {L"camera_right", rateAction<move, 0, 1>},
    {L"camera_forward", rateAction<move, 2, -1>},
    {L"camera_backward", rateAction<move, 2, 1>},
    {L"camera_world_up", rateAction<world, 1, 1>},
    {L"camera_world_down", rateAction<world, 1, -1>},
    {L"camera_world_left", rateAction<world, 0, -1>},
    {L"camera_world_right", rateAction<world, 0, 1>},
    {L"camera_world_forward", rateAction<world, 2, -1>},
    {L"camera_world_backward", rateAction<world, 2, 1>},
    {L"camera_rot_up", rateAction<turn, 1, -1>},
    {L"camera_rot_down", rateAction<turn, 1, 1>},
    {L"camera_rot_left", rateAction<turn, 0, -1>},
    {L"camera_rot_right", rateAction<turn, 0, 1>},
    {L"camera_rot_left_roll", rateAction<turn, 2, -1>},
    {L"camera_rot_right_roll", rateAction<turn, 2, 1>},
    {L"system_plane", systemPlane},
};
static_assert(std::size(actionTable) == keyActionCount, "the action table has a row too many or too few");

// The registry keeps the first of two rows with a name, so the second would never run.
consteval bool actionNamesAreUnique()
{
    // Compares every pair once, by text through the string view; comparing the bare pointers would
    // compare addresses. Being consteval, it costs nothing at run time and a duplicate stops the
    // build.
    for (std::size_t i = 0; i < std::size(actionTable); ++i)
        for (std::size_t j = i + 1; j < std::size(actionTable); ++j)
            if (std::wstring_view(actionTable[i].name) == actionTable[j].name)
                return false;
    return true;
}
static_assert(actionNamesAreUnique(), "two key actions share a name");

} // namespace

void initKeyActions()
{
    // The rows go in only while the registry is empty, so a repeated call adds none. An action
    // registered before the first call would keep the whole table out.
    if (registry().empty())
        for (const ActionEntry& entry : actionTable)
            registerKeyAction(entry.name, entry.function);
    loadStartupKeyBindings();
}

const NativeKeyAction* registerKeyAction(const std::wstring& name, bool (*function)(uint8_t flags))
{
    // One lookup both tests for the name and reserves its place; the record is allocated only when
    // the name is new. For a taken name the new function is ignored.
    auto [at, added] = registry().emplace(name, nullptr);
    if (!added)
        return at->second;
    // The number is the list's size before the name is appended, so it equals the name's index
    // there. Appending first would shift every number by one.
    at->second = new NativeKeyAction{function, unsigned(registrationOrder().size())};
    registrationOrder().push_back(name);
    // The way back from a record to its name, for code that holds only the pointer.
    controlsState.actionNames[at->second] = name;
    return at->second;
}

const NativeKeyAction* findKeyAction(const std::wstring& name)
{
    auto at = registry().find(name);
    // Uses find because operator[] would add a null record for an unknown name.
    return at == registry().end() ? nullptr : at->second;
}

const std::vector<std::wstring>& keyActionNames() { return registrationOrder(); }

// Halves up to normal speed and steps down through even numbers above it: 10, 8, 6, 4, 2, 1, 0.5,
// 0.25 and so on to 0.03125, where it stays. An odd 5 gives 2 * ceil(1.5) = 4. The limits 1.01 and
// 2.01 leave room for rounding around 1 and 2.
double slowerSpeed(double s, bool shift)
{
    if (shift)
        return 0.03;
    if (s <= 0.06)
        return s;
    if (s < 1.01)
        return s / 2;
    if (s < 2.01)
        return 1;
    return 2 * std::ceil((s - 2) / 2);
}

// The way up: doubles below 1, then 2, 4, 6 and on by even numbers; 3 gives 2 * floor(2.5) = 4.
// Zero needs its own case because doubling it would never leave 0. Without Shift, 10 gives 12, so
// the caller's side must do the clamping.
double fasterSpeed(double s, bool shift)
{
    if (shift)
        return 10;
    if (s == 0)
        return 1;
    if (s < 0.99)
        return 2 * s;
    if (s < 1.01)
        return 2;
    return 2 * std::floor((s + 2) / 2);
}

// With camera_left held (-1), pressing camera_right sets 1. Releasing left then finds 1, not -1,
// and leaves the movement alone; releasing right clears it. The exact comparison works because the
// field holds the very value that the press stored.
void applyRateKey(float& field, float value, uint8_t flags)
{
    if (flags & KF_Pressed)
        field = value;
    else if (field == value)
        field = 0;
}

std::string nextScreenshotPath(const std::string& folder)
{
    char name[32];
    // Starts from 1 on every call, so a gap is filled first: with 0001 and 0003 present the result
    // is 0002.
    for (int n = 1; n <= 9999; ++n) {
        std::snprintf(name, sizeof name, "ScreenShot%04d.png", n);
        // This overload reports failure instead of throwing. A name that could not be checked
        // counts as taken, so the result is never a path whose state is unknown.
        std::error_code error;
        if (!std::filesystem::exists(folder + name, error) && !error)
            return folder + name;
    }
    return {};
}
