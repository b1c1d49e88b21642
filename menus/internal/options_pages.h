// The pages of the options window; each adds its tab to the tab control and builds its widgets into it.
#pragma once

namespace irr::gui {
class IGUITab;
class IGUITabControl;
}
struct OptionsWindow;

void buildGamePage(irr::gui::IGUITabControl* tabs, OptionsWindow& record);
void buildKeysPage(irr::gui::IGUITabControl* tabs);
void buildGraphicsPage(irr::gui::IGUITabControl* tabs, OptionsWindow& record);
void buildAudioPage(irr::gui::IGUITabControl* tabs, OptionsWindow& record);
void buildCameraPage(irr::gui::IGUITabControl* tabs, OptionsWindow& record);

// The element ids of the settings widgets.
enum OptionsElementId : int {
    idLanguage = -4940,
    idAutosave = -4589,
    idRotateSaves = -4588,
    idServerAutosave = -4585,
    idMulticore = -4941,
    idTurnShips = -4583,
    idMilitarySelect = -4582,
    idCaptureCursor = -4581,
    idResolution = -4942,
    idShaderQuality = -4949,
    idTextureQuality = -4947,
    idMaxFps = -4945,
    idFullScreen = -4948,
    idAntiAlias = -4950,
    idVSync = -4939,
    idIntegrated = -4931,
    idAmbient = -4586,
    idBackground = -4943,
    idGas = -4938,
    idEngines = -4932,
    idInfoMode = -4927,
    idPlanes = -4937,
    idShipIcons = -4935,
    idStationIcons = -4934,
    idPlanetIcons = -4933,
    idMusicVolume = -4930,
    idMasterVolume = -4929,
    idHorizontalSensitivity = -4600,
    idHorizontalInvert = -4598,
    idVerticalSensitivity = -4599,
    idVerticalInvert = -4597,
    idPanSpeed = -4594, // the scroll bar and its invert box share it
    idZoomSpeed = -4592, // the combo box and its invert box share it
    idCentralZoom = -4591,
    idFreeformCamera = -4590,
    idEdgeScroll = -4587,
    idResetOnMiddle = -4584,
    idDragCamera = -4580,
};
