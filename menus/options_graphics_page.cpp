// The options window's Graphics page: window size, qualities, frame limit, device switches, light and icons.
#include <irrlicht/IGUIComboBox.h>
#include <irrlicht/IGUIScrollBar.h>
#include <irrlicht/IGUITabControl.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/IVideoModeList.h>
#include <irrlicht/IrrlichtDevice.h>

#include "app/config_settings.h"
#include "app/gui_event_type.h"
#include "foundation/paths.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "menus/internal/menus_state.h"
#include "menus/internal/options_pages.h"
#include "menus/internal/options_values.h"
#include "menus/internal/options_widgets.h"
#include "menus/internal/options_window.h"
#include "render/render_state.h"

namespace {

// Builds the Graphics page and takes in its changes. The plain switches and mode lists are
// file-scope setting objects, which addToggleRow and bindMagicNumber register under widget ids;
// the other controls get a handler function each. A change normally goes two ways at once: into
// configSettings for the running game, and through OptionsWindow::set into the list that Save
// writes to the file. The resolution is the exception and goes only into that list. The builders
// at the end run once per opened window and fill the controls from configSettings or from the
// settings record.
ToggleBool fullScreen("Graphics", "bFullScreen", &configSettings.bFullScreen, false);
ToggleBool antiAlias("Graphics", "bAntiAlias", &configSettings.bAntiAlias, false);
ToggleBool verticalSync("Graphics", "bVerticalSync", &configSettings.bVerticalSync, false);
ToggleBool intelIntegrated("Graphics", "bIntelIntegrated", &configSettings.bIntelIntegrated, false);
ToggleBool displayBackground("Graphics", "bDisplayBackground", &configSettings.bDisplayBackground, false);
ToggleBool displayGas("Graphics", "bDisplayGas", &configSettings.bDisplayGas, false);
ToggleBool shipEngines("Graphics", "bShipEngines", &configSettings.bShipEngines, false);
// This and the numbers below hold the selected index of a combo box. The order of the items in
// addModeBoxes is therefore the meaning of the stored number, and reordering them would change
// what existing settings files say.
MagicNumber infoMode("Graphics", "iInfoMode", &configSettings.iInfoMode);
MagicNumber systemPlaneMode("Graphics", "iSystemPlaneMode", &configSettings.iSystemPlaneMode);
MagicNumber shipIcons("Graphics", "iShipIcons", &configSettings.iShipIcons);
MagicNumber stationIcons("Graphics", "iStationIcons", &configSettings.iStationIcons);
MagicNumber planetIcons("Graphics", "iPlanetIcons", &configSettings.iPlanetIcons);

// The index into this list is what configSettings.shaderQuality holds, while the settings file
// gets the text. Both name lists have five entries, which the 0 to 4 checks in the handlers and
// the item lists in addQualityBoxes rely on.
const wchar_t* const shaderNames[] = {L"Disabled", L"Low", L"Medium", L"High", L"Very High"};
const wchar_t* const textureNames[] = {L"Very Low", L"Low", L"Medium", L"High", L"Very High"};
constexpr int firstSizeItem = 3; // after "#OMR_Custom", "#OMR_Default" and "#OMR_Desktop"

// The desktop's size as the engine's video mode list reports it; 1024 by 768 when it reports none.
WindowSize desktopSize()
{
    // Without a device there is no mode list to ask, and the size falls through to the fixed
    // answer below.
    irr::video::IVideoModeList* modes =
        renderState.device.device ? renderState.device.device->getVideoModeList() : nullptr;
    const irr::core::dimension2du desktop = modes ? modes->getDesktopResolution() : irr::core::dimension2du();
    if (desktop.Width == 0 || desktop.Height == 0)
        return {1024, 768};
    // Very small reports are raised to 320 by 240, each side on its own: 300 by 600 becomes 320 by
    // 600.
    return {std::max(int(desktop.Width), 320), std::max(int(desktop.Height), 240)};
}

// Splits a stored resolution at its first 'x': "1280x800" gives 1280 and 800. Words such as
// "default" and "desktop" have no 'x' and give a default WindowSize, so addResolutionBox has to
// recognise them separately.
WindowSize sizeOfKey(const std::string& key)
{
    const std::size_t x = key.find('x');
    if (x == std::string::npos)
        return {};
    return {parseIntNarrow(key.substr(0, x)), parseIntNarrow(key.substr(x + 1))};
}

// The cast is unchecked: call this only for events of a combo box, after isChange has made sure
// that there is a caller.
int selectedOf(const GUIEvent& event)
{
    return static_cast<irr::gui::IGUIComboBox*>(event.Caller)->getSelected();
}

// The common guard of the handlers. Once it has answered true, they use event.Caller and
// menusState.optionsWindow without testing them again.
bool isChange(const GUIEvent& event, int type)
{
    return event.Caller && event.EventType == type && menusState.optionsWindow;
}

// Records the chosen size without touching configSettings or the running window. Item 0, the
// custom entry, matches no branch, so choosing it leaves the stored resolution as it is. A size
// item is stored as its own text, for example "1280x800", which is the form that sizeOfKey reads
// back.
bool onResolution(const GUIEvent& event)
{
    if (!isChange(event, GEVT_ComboBox_Changed))
        return false;
    const int index = selectedOf(event);
    if (index == 1)
        menusState.optionsWindow->set("Graphics", "resolution", "default");
    else if (index == 2)
        menusState.optionsWindow->set("Graphics", "resolution", "desktop");
    else if (index >= firstSizeItem)
        menusState.optionsWindow->set("Graphics", "resolution",
            toNarrow(static_cast<irr::gui::IGUIComboBox*>(event.Caller)->getItem(irr::u32(index))));
    return false;
}

// Without shaders the plane information cannot be drawn: a mode that shows it switches to the rings.
bool onShaderQuality(const GUIEvent& event)
{
    if (!isChange(event, GEVT_ComboBox_Changed))
        return false;
    const int index = selectedOf(event);
    // An empty selection is -1 in Irrlicht, so the range has to be checked before the index
    // reaches shaderNames.
    if (index < 0 || index > 4)
        return true;
    configSettings.shadersEnabled = index > 0;
    configSettings.shaderQuality = index;
    menusState.optionsWindow->set("Graphics", "sShaderQuality", toNarrow(shaderNames[index]));
    const int mode = configSettings.iInfoMode;
    // The numbers are item positions in addModeBoxes: 0 is plane information, 1 the rings, 2 both
    // and 3 none. With shaders off, 0 and 2 become 1, while 1 and 3 stay.
    if (index == 0 && (mode == 0 || mode == 2) && menusState.optionsWindow->infoModeBox) {
        configSettings.iInfoMode = 1;
        menusState.optionsWindow->set("Graphics", "iInfoMode", "1");
        // Irrlicht's setSelected moves the box without sending a change event, so
        // MagicNumber::OnEvent does not run here. That is why the setting and the record are
        // written by hand first.
        menusState.optionsWindow->infoModeBox->setSelected(1);
    }
    return true;
}

bool onTextureQuality(const GUIEvent& event)
{
    if (!isChange(event, GEVT_ComboBox_Changed))
        return false;
    const int index = selectedOf(event);
    if (index >= 0 && index <= 4) {
        configSettings.textureQuality = index;
        menusState.optionsWindow->set("Graphics", "sTextureQuality", toNarrow(textureNames[index]));
    }
    return true;
}

// Takes the frame limit when the edit box loses focus or Enter is pressed, not on each keystroke,
// so a half-typed number is not applied.
bool onMaxFps(const GUIEvent& event)
{
    if (!event.Caller || !menusState.optionsWindow ||
        (event.EventType != GEVT_Focus_Lost && event.EventType != GEVT_EditBox_Enter_Pressed))
        return false;
    const float fps = parseFloat(std::wstring_view(event.Caller->getText()));
    // A limit below 10 changes neither the setting nor the record, and the typed text stays in the
    // box. "60" is stored as "60", "5" is ignored.
    if (fps >= 10.f) {
        menusState.optionsWindow->set("Graphics", "fMaxFPS", fixedText(0, fps));
        configSettings.fMaxFPS = fps;
    }
    // Enter counts as handled; a loss of focus does not, even when it has just stored a new limit.
    return event.EventType == GEVT_EditBox_Enter_Pressed;
}

bool onAmbient(const GUIEvent& event)
{
    if (!isChange(event, GEVT_Scrolled))
        return false;
    // The bar's range of 0 to 255, set in addAmbientBar, is what lets the position fit into
    // uint8_t and a colour channel. A wider range there would wrap around here.
    const int position = static_cast<irr::gui::IGUIScrollBar*>(event.Caller)->getPos();
    event.Caller->setToolTipText(toWide(fixedText(0, float(position))).c_str());
    configSettings.iAmbientBrightness = uint8_t(position);
    menusState.optionsWindow->set("Graphics", "iAmbientBrightness", std::to_string(position));
    // The light changes while the bar is being dragged. The same value in all three channels gives
    // a neutral grey: 128 is about half brightness for red, green and blue.
    if (renderState.device.sceneManager)
        renderState.device.sceneManager->setAmbientLight(
            irr::video::SColorf(irr::video::SColor(255, irr::u32(position), irr::u32(position), irr::u32(position))));
    return false;
}

// A device switch shows the key as read (stored when missing) and becomes the variable until the next start.
void readDeviceSwitch(OptionsWindow& record, ToggleBool& toggle)
{
    *toggle.target = lowerAscii(record.get(toggle.section, toggle.key, "false", true)) == "true";
}

void addResolutionBox(irr::gui::IGUIElement* page, OptionsWindow& record)
{
    addOptionLabel(page, {4, 8, 100, 31}, L"#OM_Resolution");
    irr::gui::IGUIComboBox* box =
        addOptionCombo(page, {105, 8, 205, 31}, idResolution, {L"#OMR_Custom", L"#OMR_Default", L"#OMR_Desktop"}, 0);
    // The last argument is false, so a missing key shows as "default" without being added to the
    // changes.
    const std::string key = record.get("Graphics", "resolution", "default", false);
    const WindowSize current = sizeOfKey(key);
    // The sizes follow the three named items, so the first one gets index 3, which is
    // firstSizeItem. A stored size that is not on offer matches nothing, and the box stays on item
    // 0, the custom entry.
    for (const WindowSize& size : offeredWindowSizes(desktopSize())) {
        const irr::u32 index = box->addItem(windowSizeText(size).c_str());
        if (size == current)
            box->setSelected(irr::s32(index));
    }
    if (lowerAscii(key) == "default")
        box->setSelected(1);
    else if (lowerAscii(key) == "desktop")
        box->setSelected(2);
    bindGuiCallbackFunction(idResolution, onResolution);
}

// The starting values come from configSettings, not from the settings record. The quality numbers
// serve directly as item indices, so the items have to be listed in the order of the name arrays.
void addQualityBoxes(irr::gui::IGUIElement* page)
{
    addOptionLabel(page, {4, 35, 100, 58}, L"#OM_ShaderQuality");
    addOptionCombo(page, {105, 35, 205, 58}, idShaderQuality,
        {shaderNames[0], shaderNames[1], shaderNames[2], shaderNames[3], shaderNames[4]}, configSettings.shaderQuality);
    bindGuiCallbackFunction(idShaderQuality, onShaderQuality);
    addOptionLabel(page, {4, 62, 100, 85}, L"#OMT_TextureQuality");
    addOptionCombo(page, {105, 62, 205, 85}, idTextureQuality,
        {textureNames[0], textureNames[1], textureNames[2], textureNames[3], textureNames[4]},
        configSettings.textureQuality);
    bindGuiCallbackFunction(idTextureQuality, onTextureQuality);
    addOptionLabel(page, {4, 89, 100, 112}, L"#OM_MaxFPS");
    addOptionEdit(page, {105, 89, 205, 112}, idMaxFps, fixedText(0, configSettings.fMaxFPS));
    bindGuiCallbackFunction(idMaxFps, onMaxFps);
}

void addSwitches(irr::gui::IGUIElement* page, OptionsWindow& record)
{
    // The read has to come before the row is added, because addToggleRow asks the toggle for its
    // shown state while creating the check box. A later read would leave the box showing the old
    // value.
    readDeviceSwitch(record, fullScreen);
    addToggleRow(page, {idFullScreen, {250, 8, 450, 31}, L"#OM_FullScreen", nullptr, fullScreen});
    addToggleRow(page, {idAntiAlias, {250, 35, 450, 58}, L"#OM_AntiAlias", nullptr, antiAlias});
    readDeviceSwitch(record, verticalSync);
    addToggleRow(page, {idVSync, {250, 62, 450, 85}, L"#OM_VSync", nullptr, verticalSync});
    readDeviceSwitch(record, intelIntegrated);
    addToggleRow(page, {idIntegrated, {250, 89, 450, 112}, L"#OM_Integrated", L"#OMTT_Integrated", intelIntegrated});
    addToggleRow(page, {idBackground, {4, 153, 205, 176}, L"#OM_Background", nullptr, displayBackground});
    addToggleRow(page, {idGas, {4, 180, 205, 203}, L"#OM_Gas", L"#OMTT_Gas", displayGas});
    addToggleRow(page, {idEngines, {4, 207, 205, 230}, L"#OM_Engines", nullptr, shipEngines});
}

void addAmbientBar(irr::gui::IGUIElement* page)
{
    addOptionLabel(page, {4, 124, 130, 147}, L"#OM_Ambient");
    const int brightness = configSettings.iAmbientBrightness;
    // The limits match the byte that onAmbient stores. The steps of 5 and 20 are for the arrows
    // and for clicks in the bar's track.
    irr::gui::IGUIScrollBar* bar = addOptionScroll(page, {135, 126, 355, 141}, idAmbient, 0, 255, 5, 20, brightness);
    // onAmbient sets this text only after a scroll, so the starting value needs its own.
    bar->setToolTipText(toWide(fixedText(0, float(brightness))).c_str());
    bindGuiCallbackFunction(idAmbient, onAmbient);
}

void addModeBoxes(irr::gui::IGUIElement* page, OptionsWindow& record)
{
    // The box is kept in the record because onShaderQuality has to move it when the shaders are
    // switched off. It starts with no selection (-1); bindMagicNumber then selects the stored
    // mode.
    record.infoModeBox = addOptionCombo(page, {4, 234, 205, 257}, idInfoMode,
        {L"#OMI_PlaneInfo", L"#OMI_RingInfo", L"#OMI_BothInfo", L"#OMI_NoInfo"}, -1);
    bindMagicNumber(record.infoModeBox, infoMode);
    addOptionLabel(page, {250, 234, 350, 257}, L"#OM_Planes");
    bindMagicNumber(addOptionCombo(page, {345, 232, 480, 253}, idPlanes,
                        {L"#OMP_Normal", L"#OMP_Always", L"#OMP_Hovered", L"#OMP_Never"}, -1),
        systemPlaneMode);
    // One row per kind of icon. The number is held by reference, so bindMagicNumber registers the
    // file-scope object itself, which is still there after this local table is gone.
    const struct {
        const wchar_t* label;
        irr::core::recti labelPlace, boxPlace;
        int id;
        MagicNumber& number;
    } iconBoxes[] = {
        {L"#OM_ShipIco", {250, 153, 350, 176}, {345, 151, 480, 172}, idShipIcons, shipIcons},
        {L"#OM_StationIco", {250, 178, 350, 203}, {345, 176, 480, 199}, idStationIcons, stationIcons},
        {L"#OM_PlanetIco", {250, 207, 350, 230}, {345, 205, 480, 226}, idPlanetIcons, planetIcons},
    };
    for (const auto& icons : iconBoxes) {
        addOptionLabel(page, icons.labelPlace, icons.label);
        // The three boxes share one item list, so a number means the same for ships, stations and
        // planets: choosing the third item stores 2.
        bindMagicNumber(addOptionCombo(page, icons.boxPlace, icons.id,
                            {L"#OMI_Normal", L"#OMI_AlwaysMicro", L"#OMI_AlwaysLarge", L"#OMI_MicroOnly",
                                L"#OMI_LargeOnly", L"#OMI_Hide"},
                            -1),
            icons.number);
    }
}

}

// The quality boxes are built before addModeBoxes fills record.infoModeBox, which is why
// onShaderQuality tests that pointer before using it.
void buildGraphicsPage(irr::gui::IGUITabControl* tabs, OptionsWindow& record)
{
    irr::gui::IGUITab* page = addOptionsPage(tabs, L"#OMT_Graphics");
    addResolutionBox(page, record);
    addQualityBoxes(page);
    addSwitches(page, record);
    addAmbientBar(page);
    addModeBoxes(page, record);
    addOptionNotes(page, true);
}
