// The options window's Camera page: rotation and pan rates, zoom speed and the mouse camera switches, each
// applied to the camera at once.
#include <irrlicht/IGUICheckBox.h>
#include <irrlicht/IGUIComboBox.h>
#include <irrlicht/IGUIScrollBar.h>
#include <irrlicht/IGUITabControl.h>

#include "app/config_keys.h"
#include "app/config_settings.h"
#include "app/gui_event_type.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "menus/internal/menus_state.h"
#include "menus/internal/options_pages.h"
#include "menus/internal/options_values.h"
#include "menus/internal/options_widgets.h"
#include "menus/internal/options_window.h"
#include "render/orbit_camera.h"
#include "render/render_state.h"

namespace {

void setFreeform(bool freeform)
{
    // An unchanged value returns early, so the camera is not aimed again for nothing.
    if (freeform == renderState.orbitCamera.freeform)
        return;
    renderState.orbitCamera.freeform = freeform;
    // Without a camera node there is nothing to aim, so just the flag is kept.
    if (renderState.orbitCamera.node)
        cameraAimAtTarget(renderState.orbitCamera, true);
}

ToggleBool centralZoomOut("Controls", "bCentralZoomOut", &configSettings.bCentralZoomOut, true);
// The one switch in this group that hands over an action: setFreeform brings the running camera in
// line, while the others name a settings variable alone.
ToggleBool freeformCamera("General", "bFreeformCamera", &configSettings.bFreeformCamera, false, setFreeform);
ToggleBool edgeScroll("Controls", "bEdgeScroll", &configSettings.bEdgeScroll, false);
ToggleBool resetOnMiddle("Controls", "bResetOnMiddle", &configSettings.bResetOnMiddle, false);
ToggleBool middlePanLocal("Controls", "bMiddlePanLocal", &configSettings.bMiddlePanLocal, false);

// A rate on a scroll bar of steps with an invert box beside it; both are bound to one callback.
struct Rate {
    const wchar_t* label;
    irr::core::recti labelPlace, barPlace, boxPlace;
    int barId, boxId;
    const char* key;
    // The rate that one bar position is worth. With positions 1 to 100, a step of 0.05 spans 0.05
    // to 5 and a step of 0.1 spans 0.1 to 10.
    float step;
    int toolTipDecimals;
    float* variable;
    // A pointer to member, so storeRate can write any of the three camera fields through its row.
    float OrbitCamera::*cameraValue;
};

// The pan row uses idPanSpeed for both its bar and its box. That works because onRate tests the
// event type together with the id; matching on the id alone would mix the two up.
const Rate rates[] = {
    {L"#OM_HorizSens", {4, 8, 130, 31}, {135, 10, 355, 25}, {365, 8, 480, 25}, idHorizontalSensitivity,
        idHorizontalInvert, "fHorizontalSensitivity", 0.05f, 2, &configSettings.fHorizontalSensitivity,
        &OrbitCamera::yawSensitivity},
    {L"#OM_VertSens", {4, 35, 130, 58}, {135, 37, 355, 52}, {365, 35, 480, 52}, idVerticalSensitivity,
        idVerticalInvert, "fVerticalSensitivity", 0.05f, 2, &configSettings.fVerticalSensitivity,
        &OrbitCamera::pitchSensitivity},
    {L"#OM_PanSens", {4, 62, 130, 85}, {135, 64, 355, 79}, {365, 62, 480, 79}, idPanSpeed, idPanSpeed, "fPanSpeed",
        0.1f, 1, &configSettings.fPanSpeed, &OrbitCamera::panSpeed},
};

// Keeps three holders of the rate in step: the settings variable, the live camera and the options
// window's record. It uses the window without a test, so callers must have checked that one is
// open.
void storeRate(const Rate& rate, float value)
{
    *rate.variable = value;
    renderState.orbitCamera.*rate.cameraValue = value;
    menusState.optionsWindow->set("Controls", rate.key, fixedText(6, value));
}

bool onRate(const GUIEvent& event)
{
    if (!event.Caller || !menusState.optionsWindow)
        return false;
    const int id = event.Caller->getID();
    for (const Rate& rate : rates) {
        // Not an else-less search by id: a scroll and a toggle may carry the same id, and the
        // event type decides which of them this is.
        if (event.EventType == GEVT_Scrolled && id == rate.barId) {
            const int position = static_cast<irr::gui::IGUIScrollBar*>(event.Caller)->getPos();
            // The tooltip shows the plain product for the position: position 30 with a step of
            // 0.05 reads 1.50.
            event.Caller->setToolTipText(toWide(fixedText(rate.toolTipDecimals, float(position) * rate.step)).c_str());
            // A bar position runs from 1 to 100 and carries no sign, so the current value goes
            // along with it.
            storeRate(rate, rateForPosition(position, rate.step, *rate.variable));
        } else if (event.EventType == GEVT_Checkbox_Toggled && id == rate.boxId) {
            // Inversion is stored as the sign of the rate: 1.5 becomes -1.5 and a second toggle
            // brings it back. The box's own state is not read, so its first tick in addRate must
            // agree with the sign.
            storeRate(rate, -*rate.variable);
        }
    }
    return false;
}

// Serves the preset list and the invert box, which share one id; the event type tells them apart.
bool onZoom(const GUIEvent& event)
{
    if (!event.Caller || !menusState.optionsWindow)
        return false;
    float value = configSettings.fZoomSpeed;
    if (event.EventType == GEVT_ComboBox_Changed) {
        const int index = static_cast<irr::gui::IGUIComboBox*>(event.Caller)->getSelected();
        // Index 0 is the Custom entry, which names no speed of its own, so choosing it leaves the
        // current value as it is. The presets are 1 to 5.
        if (index < 1 || index > 5)
            return false;
        value = zoomForPreset(index, value);
    } else if (event.EventType == GEVT_Checkbox_Toggled) {
        // Unlike the rates, zoom direction is not a sign: addZoom treats a value above 1 as
        // inverted.
        value = zoomInverted(value);
    } else {
        return false;
    }
    configSettings.fZoomSpeed = value;
    renderState.orbitCamera.zoomBase = value;
    menusState.optionsWindow->set("Controls", "fZoomSpeed", fixedText(6, value));
    return false;
}

void addRate(irr::gui::IGUIElement* page, const Rate& rate, OptionsWindow& record)
{
    // A missing key reads as "1", which is position 20 for a step of 0.05.
    const float value = readConfigNumber("Controls", rate.key, record.get("Controls", rate.key, "1", true));
    *rate.variable = value;
    addOptionLabel(page, rate.labelPlace, rate.label);
    // The bar starts at 1 rather than 0, so scrolling cannot reach a rate of zero, which would
    // stop the movement and have no sign to invert.
    irr::gui::IGUIScrollBar* bar =
        addOptionScroll(page, rate.barPlace, rate.barId, 1, 100, 1, 10, ratePosition(value, rate.step));
    bar->setToolTipText(toWide(fixedText(rate.toolTipDecimals, value)).c_str());
    addOptionCheck(page, rate.boxPlace, rate.boxId, L"#OM_Invert", value < 0);
    bindGuiCallbackFunction(rate.barId, onRate);
    // For the pan row this repeats the binding above with the same id and the same callback.
    bindGuiCallbackFunction(rate.boxId, onRate);
}

void addZoom(irr::gui::IGUIElement* page, OptionsWindow& record)
{
    const float value =
        readConfigNumber("Controls", "fZoomSpeed", record.get("Controls", "fZoomSpeed", "0.8", true));
    // The variable is set before the controls are used, since onZoom starts its work from it.
    configSettings.fZoomSpeed = value;
    addOptionLabel(page, {4, 89, 130, 112}, L"#OM_ZoomSpeed");
    // The order of the entries is a contract with onZoom: Custom must stay first and the five
    // presets must follow at 1 to 5.
    addOptionCombo(page, {135, 87, 355, 108}, idZoomSpeed,
        {L"#OM_Custom", L"#OM_Slowest", L"#OM_Slow", L"#OM_Default", L"#OM_Fast", L"#OM_Fastest"},
        zoomPresetIndex(value));
    // The default of 0.8 leaves the box clear; a value of 1.25 would tick it.
    addOptionCheck(page, {365, 89, 480, 108}, idZoomSpeed, L"#OM_Invert", value > 1.f);
    bindGuiCallbackFunction(idZoomSpeed, onZoom);
}

}

void buildCameraPage(irr::gui::IGUITabControl* tabs, OptionsWindow& record)
{
    irr::gui::IGUITab* page = addOptionsPage(tabs, L"#OM_Camera");
    for (const Rate& rate : rates)
        addRate(page, rate, record);
    addZoom(page, record);
    addToggleRow(page, {idCentralZoom, {4, 116, 200, 139}, L"#OM_ZoomCursor", nullptr, centralZoomOut});
    addToggleRow(page, {idFreeformCamera, {205, 116, 400, 139}, L"#OM_FreeformCamera", nullptr, freeformCamera});
    addToggleRow(page, {idEdgeScroll, {4, 143, 200, 166}, L"#OM_EdgeScroll", nullptr, edgeScroll});
    addToggleRow(page, {idResetOnMiddle, {205, 143, 440, 166}, L"#OM_ResetOnMiddle", nullptr, resetOnMiddle});
    addToggleRow(page, {idDragCamera, {4, 170, 440, 192}, L"#OM_DragCamera", nullptr, middlePanLocal});
}
