// The console's camera and display commands, and the switch of the cheats.
#include <irrlicht/irrlicht.h>

#include <cstdio>
#include <functional>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/process_state.h"
#include "controls/console.h"
#include "controls/console_commands.h"
#include "controls/console_network.h"
#include "controls/controls_state.h"
#include "controls/internal/console_handlers.h"
#include "controls/internal/galaxy_view_settings.h"
#include "foundation/colour_text.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "render/orbit_camera.h"
#include "render/render_state.h"

namespace {

// "<name> <value>" with three decimals.
std::wstring withValue(const std::wstring& name, double value)
{
    // Gives "fov 1.257" for 1.2566. The buffer holds any float: the largest has 39 digits before
    // the point, which with a sign, the space and the decimals still stays below 64 characters. A
    // longer double would be cut short, not overrun the buffer.
    char text[64];
    std::snprintf(text, sizeof text, " %.3f", value);
    return name + toWide(text);
}
// "<name> 0" or "<name> 1".
std::wstring withFlag(const wchar_t* name, bool on) { return std::wstring(name) + (on ? L" 1" : L" 0"); }

// Callers should act on "set" alone. In the other two cases readSwitch has already told the player
// what was wrong or what the value is, so nothing more needs printing.
enum class Switch { shown, set, refused };

// A 0/1 setting: without an argument `show` prints it and the help follows; a value other than 0 or 1 prints the
// command's refusal. `value` gets the value read.
Switch readSwitch(const ConsoleArguments& arguments, const std::function<void()>& show, int& value)
{
    if (arguments.size() != 2) {
        // The current value is shown only when the argument is missing. With too many arguments
        // the help appears alone.
        if (arguments.size() < 2)
            show();
        printCommandHelp(arguments);
        return Switch::shown;
    }
    // The number is stored before it is judged, so after a refusal such as "cl_showfps 5" the
    // caller's variable holds 5. The returned state must be checked before the value is used.
    value = s_to_i(arguments[1]);
    if (value == 0 || value == 1)
        return Switch::set;
    consolePrint(arguments.front() + L" only takes the values 0 and 1");
    return Switch::refused;
}

// Asks the scene anew each time and keeps nothing, as the active camera can change. The result is
// null without a device or without an active camera, so callers must test it.
irr::scene::ICameraSceneNode* activeCamera()
{
    return appState.engineDevice ? appState.engineDevice->getSceneManager()->getActiveCamera() : nullptr;
}

// Without a camera of the running game, the camera commands have nothing to configure.
bool haveCamera()
{
    // This tests the orbit camera's own node, not the scene's active camera that fov and aspect
    // use.
    if (renderState.orbitCamera.node)
        return true;
    consolePrint(L"No camera to configure");
    return false;
}

// A positive value of a command that shows it without an argument: `minimum` is the largest value refused.
bool readAbove(const ConsoleArguments& arguments, double shown, double minimum, const wchar_t* refusal, float& value)
{
    if (arguments.size() != 2) {
        if (arguments.size() < 2)
            consolePrint(withValue(arguments.front(), shown));
        printCommandHelp(arguments);
        return false;
    }
    value = parseFloat(std::wstring_view(arguments[1]));
    // The limit itself is refused: with a minimum of 2, "2" fails and "2.5" passes. A value that
    // is not a number also fails, since any comparison with it is false. As in readSwitch, the
    // caller's variable is already overwritten by then, so only a true result makes it usable.
    if (value > minimum)
        return true;
    consolePrint(refusal);
    return false;
}

// A positive value of the scene's active camera, shown without an argument.
void setActiveCameraValue(const ConsoleArguments& arguments, irr::f32 (irr::scene::ICameraSceneNode::*get)() const,
                          void (irr::scene::ICameraSceneNode::*set)(irr::f32), const wchar_t* refusal)
{
    // The camera is fetched before the arguments are looked at, because the value shown without an
    // argument is read from it. Without a camera the player therefore gets that message and not
    // the help.
    irr::scene::ICameraSceneNode* camera = activeCamera();
    if (!camera) {
        consolePrint(L"No camera to configure");
        return;
    }
    float value = 0;
    // The getter and setter come in as member pointers, which lets fov and aspect share this code.
    // The getter runs on every call, even when its result is not shown.
    if (readAbove(arguments, (camera->*get)(), 0, refusal, value))
        (camera->*set)(value);
}

// Writes the mode only when the name is known and leaves it untouched otherwise; camModeCommand
// depends on this.
bool readMode(const std::wstring& name, int32_t& mode)
{
    std::wstring lowered = name;
    for (wchar_t& c : lowered)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    if (lowered == L"static")
        mode = camStatic;
    else if (lowered == L"object")
        mode = camObject;
    else if (lowered == L"objectforward")
        mode = camObjectForward;
    else if (lowered == L"normal")
        mode = camNormal;
    else
        return false;
    return true;
}

} // namespace

void antiAliasCommand(const ConsoleArguments& arguments)
{
    int value = 0;
    const auto show = [] { consolePrint(withFlag(L"cl_antialias", configSettings.bAntiAlias)); };
    if (readSwitch(arguments, show, value) == Switch::set)
        configSettings.bAntiAlias = value == 1;
}

void showFpsCommand(const ConsoleArguments& arguments)
{
    int value = 0;
    // Without the text element the display counts as off and is shown as 0. The same element is
    // tested again before the change, so a valid value then has no effect.
    const bool visible = appState.fpsText && appState.fpsText->isVisible();
    const auto show = [visible] { consolePrintString(visible ? L"cl_showfps 1\n" : L"cl_showfps 0\n"); };
    if (readSwitch(arguments, show, value) == Switch::set && appState.fpsText)
        appState.fpsText->setVisible(value == 1);
}

void shakeCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 2) {
        printCommandHelp(arguments);
        return;
    }
    // The amount is added to the shake already there and does not replace it: two quick commands
    // of 2 and 3 add 5 in all.
    if (haveCamera())
        renderState.orbitCamera.shake += parseFloat(std::wstring_view(arguments[1]));
}

void fovCommand(const ConsoleArguments& arguments)
{
    setActiveCameraValue(arguments, &irr::scene::ICameraSceneNode::getFOV, &irr::scene::ICameraSceneNode::setFOV,
                         L"fov must be greater than 0");
}

void updateFalloffCommand(const ConsoleArguments& arguments)
{
    float value = 0;
    if (readAbove(arguments, updateFalloff(), 0, L"update_falloff must be greater than 0", value))
        setUpdateFalloff(value);
}

void aspectCommand(const ConsoleArguments& arguments)
{
    setActiveCameraValue(arguments, &irr::scene::ICameraSceneNode::getAspectRatio,
                         &irr::scene::ICameraSceneNode::setAspectRatio, L"aspect must be greater than 0");
}

void zplaneCommand(const ConsoleArguments& arguments)
{
    float value = 0;
    if (readAbove(arguments, appState.clipPlaneRatio, 2, L"zplane must be greater than 2", value))
        appState.clipPlaneRatio = value;
}

void freeformCommand(const ConsoleArguments& arguments)
{
    // Too many arguments are turned away before the camera is checked, so the help can be read
    // even when no game is running.
    if (arguments.size() > 2) {
        printCommandHelp(arguments);
        return;
    }
    if (!haveCamera())
        return;
    int value = 0;
    const auto show = [] { consolePrint(withFlag(L"freeform", renderState.orbitCamera.freeform)); };
    // Setting the value already in force stops here, so repeating the command does not aim the
    // camera again.
    if (readSwitch(arguments, show, value) != Switch::set || (value == 1) == renderState.orbitCamera.freeform)
        return;
    // The new mode must be stored before the aim call, which receives this same camera and would
    // otherwise see the old mode. With nothing followed there is no target to aim at.
    renderState.orbitCamera.freeform = value == 1;
    if (renderState.orbitCamera.followed)
        cameraAimAtTarget(renderState.orbitCamera, true);
}

// A name that is no mode leaves that mode as it was.
void camModeCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 3) {
        printCommandHelp(arguments);
        return;
    }
    if (!haveCamera())
        return;
    // Both start as the current modes, so writing them back below is harmless for a name that was
    // not recognised. "cam_mode static foo" prints the message, still sets the position to static,
    // and keeps the target mode.
    int32_t position = renderState.orbitCamera.positionMode, target = renderState.orbitCamera.targetMode;
    const bool positionKnown = readMode(arguments[1], position);
    const bool targetKnown = readMode(arguments[2], target);
    if (!positionKnown || !targetKnown)
        consolePrint(L"Unrecgonized mode. Should be 'Static','Object','ObjectFoward' or 'Normal'");
    renderState.orbitCamera.positionMode = position;
    renderState.orbitCamera.targetMode = target;
}

void camOffsetCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 4) {
        printCommandHelp(arguments);
        return;
    }
    if (!haveCamera())
        return;
    renderState.orbitCamera.offset.set(parseFloat(std::wstring_view(arguments[1])),
                                       parseFloat(std::wstring_view(arguments[2])),
                                       parseFloat(std::wstring_view(arguments[3])));
}

void setAmbientCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() != 2) {
        printCommandHelp(arguments);
        return;
    }
    uint32_t colour = 0;
    // A text that is no colour is reported by an exception, and returning from the handler leaves
    // the ambient light as it was. Parsing comes before the device test, so a mistyped colour is
    // reported even without a device.
    try {
        parseColorText(arguments[1], colour);
    } catch (const ColorTextError& refused) {
        consolePrint(toWide(refused.what()));
        return;
    }
    // SColorf turns each channel from 0 to 255 into a fraction of 1, so a red of 128 becomes about
    // 0.502.
    if (appState.engineDevice)
        appState.engineDevice->getSceneManager()->setAmbientLight(irr::video::SColorf(irr::video::SColor(colour)));
}

void empireColoursCommand(const ConsoleArguments& arguments)
{
    int value = 0;
    const auto show = [] { consolePrintString(coloursByRelation() ? L"cl_empire_colors 0\n" : L"cl_empire_colors 1\n"); };
    // The stored setting is the opposite of the command's: it says whether colours follow
    // relations. "cl_empire_colors 1" therefore stores false, and the line shown above is reversed
    // in the same way.
    if (readSwitch(arguments, show, value) == Switch::set)
        setColoursByRelation(value == 0);
}

void cheatsCommand(const ConsoleArguments& arguments)
{
    if (arguments.size() > 2) {
        printCommandHelp(arguments);
        return;
    }
    // Only an attempt to change the value is refused on a client. Without an argument the command
    // goes on and shows the current state there too.
    if (arguments.size() == 2 && consoleNetwork->isClient()) {
        consolePrint(L"sv_cheats is server-mandated");
        return;
    }
    int value = 0;
    const auto show = [] { consolePrint(withFlag(L"sv_cheats", controlsState.cheatsEnabled)); };
    if (readSwitch(arguments, show, value) == Switch::set)
        controlsState.cheatsEnabled = value == 1;
}
