// The lobby's mod, map and ship-set lists, and the settings panels that the chosen mod and map bring.
#include "foundation/foundation_state.h"
#include "menus/lobby/internal/lobby_window.h"

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIComboBox.h>
#include <irrlicht/IVideoDriver.h>

#include <filesystem>

#include "app/data_discovery.h"
#include "app/process_state.h"
#include "empire/empire_pools.h"
#include "empire/traits.h"
#include "foundation/data_folders.h"
#include "foundation/localisation.h"
#include "foundation/mods.h"
#include "foundation/paths.h"
#include "foundation/save_file.h"
#include "foundation/text_convert.h"
#include "foundation/user_folders.h"
#include "foundation/xml_files.h"
#include "gui/IGUIPanel.h"
#include "gui/settings_widgets.h"
#include "gui/skinned_elements.h"
#include "menus/internal/empire_settings_record.h"
#include "menus/lobby/internal/color_picker.h"
#include "menus/lobby/internal/empire_entry.h"
#include "menus/lobby/internal/race_window.h"
#include "render/render_state.h"
#include "render/view/empire_images.h"

using namespace irr;

namespace {

// The map list gives up 90 pixels when the chosen map has advanced settings, because
// advancedButton is shown then.
constexpr s32 mapListWidth = 376, shortMapListWidth = 286;

void fitTwice(gui::IGUIPanel* panel)
{
    if (!panel)
        return;
    panel->fitChildrenAuto();
    panel->fitChildrenAuto();
}

// The first `element` element's `attribute`, or empty; the file is not read past that element.
std::wstring firstAttribute(const std::string& path, const wchar_t* element, const wchar_t* attribute)
{
    io::IXMLReader* xml = createXmlReaderFromFile(path);
    if (!xml)
        return {};
    std::wstring value;
    while (xml->read()) {
        if (xml->getNodeType() == io::EXN_ELEMENT && std::wstring(xml->getNodeName()) == element) {
            const wchar_t* text = xml->getAttributeValueSafe(attribute);
            value = text ? text : L"";
            break;
        }
    }
    xml->drop();
    return value;
}

// The names come translated and in file order; a file that does not open gives an empty list, as
// with a client's "?" entry.
std::vector<std::wstring> personalitiesOf(const std::string& path)
{
    std::vector<std::wstring> names;
    io::IXMLReader* xml = createXmlReaderFromFile(path);
    if (!xml)
        return names;
    while (xml->read())
        if (xml->getNodeType() == io::EXN_ELEMENT && std::wstring(xml->getNodeName()) == L"personality")
            names.push_back(translate(xml->getAttributeValueSafe(L"name")));
    xml->drop();
    return names;
}

// The listing in order as (file name as it is on disk, path).
std::vector<std::pair<std::string, std::string>> namesOf(const FolderFiles& files)
{
    std::vector<std::pair<std::string, std::string>> named;
    // The listing's key is lowered, so the name is taken from the path instead: scripts and ship
    // sets are later compared by exact spelling.
    for (const auto& [lowered, path] : files)
        named.emplace_back(std::filesystem::path(path).filename().string(), path);
    return named;
}

using Widgets = std::vector<std::unique_ptr<ISettingsWidget>>;

// Reads the values out before the widgets are destroyed. Handing them to buildPanel lets a setting
// that the old and new layouts share keep its value across a change of mod or map.
NamedRegistry<float> storedValues(Widgets& widgets)
{
    NamedRegistry<float> values;
    for (const auto& widget : widgets)
        widget->storeValue(values);
    widgets.clear();
    return values;
}

// The layout's widgets, each with its value from `values` or its default; disabled on a client.
void buildPanel(LobbyWindow& lobby, const std::string& layout, gui::IGUIPanel* panel, gui::IGUIElement* advanced,
                bool* hasAdvanced, Widgets& widgets, NamedRegistry<float>& values)
{
    io::IXMLReader* xml = createXmlReaderFromFile(layout);
    if (!xml)
        return;
    SettingsPanelTarget target;
    target.environment = renderState.device.gui;
    target.parent = panel;
    target.advanced = advanced;
    target.hasAdvanced = hasAdvanced;
    target.networkGame = lobby.isNetworkGame;
    buildSettingsPanel(*xml, target, widgets);
    xml->drop();
    for (const auto& widget : widgets) {
        widget->loadValue(values);
        if (lobby.isClient)
            widget->setEnabled(false);
    }
}

} // namespace

// Fills the combo box and five lists that share one index, so each entry must add exactly one item
// to all of them. With two startable mods the standard game is 0 and the mods are 1 and 2.
void listLobbyMods(LobbyWindow& lobby)
{
    const std::string remembered = foundationState.activeModName;
    lobby.modCombo->clear();
    lobby.modNames.clear();
    lobby.modMenuLayouts.clear();
    lobby.modTraitFiles.clear();
    lobby.modEmpireDefaults.clear();
    lobby.modProfileFolders.clear();
    rescanMods();
    int selected = -1;
    lobby.modNames.push_back(L"/");
    lobby.modMenuLayouts.push_back(L"Game Data/main_menu.xml");
    lobby.modTraitFiles.push_back(L"Game Data/traits.xml");
    lobby.modEmpireDefaults.push_back(L"Game Data/Script Data/empire_defaults.xml");
    lobby.modProfileFolders.push_back(perUserRoot());
    lobby.modCombo->addItem(translate(L"#LW_StandardGame").c_str());
    if (remembered == "/")
        selected = 0;
    for (const auto& [folder, mod] : foundationState.modRegistry) {
        if (!mod.startable)
            continue;
        lobby.modNames.push_back(toWide(folder));
        lobby.modMenuLayouts.push_back(toWide(findFileInModChain(mod, "Game Data/main_menu.xml")));
        lobby.modTraitFiles.push_back(toWide(findFileInModChain(mod, "Game Data/traits.xml")));
        lobby.modEmpireDefaults.push_back(toWide(findFileInModChain(mod, "Game Data/Script Data/empire_defaults.xml")));
        lobby.modProfileFolders.push_back(perUserRoot() + "Mods/" + folder + "/");
        const u32 item = lobby.modCombo->addItem(mod.name.c_str());
        if (selected < 0 && (folder == remembered || toNarrow(mod.name) == remembered))
            selected = s32(item);
    }
    if (lobby.isClient) { // stands for a host's mod that this computer lacks; its "?" files open nothing
        lobby.modCombo->addItem(translate(L"#LW_UnknownMod").c_str());
        for (auto* list : {&lobby.modNames, &lobby.modMenuLayouts, &lobby.modTraitFiles, &lobby.modEmpireDefaults})
            list->push_back(L"?");
        lobby.modProfileFolders.emplace_back(); // and it has no profile folder
    }
    // When the remembered mod is gone or cannot be started, the standard game takes its place in
    // both the stored name and the selection.
    if (selected < 0) {
        foundationState.activeModName.assign(1, '/');
        selected = 0;
    }
    lobby.modCombo->setSelected(selected);
    // Setting the selection from code sends no change event, so the handler is called directly.
    lobby.onModChanged();
    clearMods();
}

// Rebuilds what the mod supplies: the settings panel, personalities, traits, pools, the rows'
// untouched choices and the race window if there is one, then the maps and ship sets. Current
// settings are saved first, because the panel's widgets are replaced.
void LobbyWindow::onModChanged()
{
    NamedRegistry<float> values = storedValues(gameWidgets);
    const s32 k = modCombo->getSelected();
    if (k >= 0 && size_t(k) < modNames.size()) {
        const size_t at = size_t(k);
        selectedMod = k;
        foundationState.activeModName = toNarrow(modNames[at]);
        buildPanel(*this, toNarrow(modMenuLayouts[at]), gameSettingsPanel, nullptr, nullptr, gameWidgets, values);
        personalityNames = personalitiesOf(toNarrow(modEmpireDefaults[at]));
        // The rows' records hold pointers to loaded traits, so replacing the traits obliges the
        // loop below to empty those maps and the race window to be rebuilt.
        clearTraits();
        loadTraitsFile(toNarrow(modTraitFiles[at]));
        clearMods();
        rescanMods();
        // The switch precedes the loading of names, colours and images, so that these come from
        // the chosen mod.
        switchMod(foundationState.activeModName);
        loadEmpireNames();
        loadEmpireColors();
        loadEmpireImageLists();
        colorPicker->colors = empireColorPool();
        colorPicker->fitToColors();
        for (EmpireEntry* row : entries) {
            EmpireSettings& record = *row->settings;
            row->fillPersonalities();
            row->redrawUntouchedIdentity(); // what the user chose stays
            record.traits.clear();
        }
        if (raceWindow)
            raceWindow->rebuild();
    }
    fitTwice(gameSettingsPanel);
    rescanMapsAndShipSets();
    clearMods();
}

void LobbyWindow::rescanMapsAndShipSets()
{
    // Emptied at once, so no map of the former mod can still be reached by index if the map
    // callback does not run.
    mapScripts.clear();
    mapLayouts.clear();
    rescanMods();
    // The callbacks fill the lists, so both are registered after the rescan and before the switch
    // to the active mod.
    addFolderCallback([this](const FolderFiles& files) { listMaps(namesOf(files)); }, "Maps/");
    addFolderCallback([this](const FolderFiles& files) { listShipSets(namesOf(files)); }, "Game Data/ShipSets");
    switchMod(foundationState.activeModName);
    clearMods();
}

void LobbyWindow::listMaps(const std::vector<std::pair<std::string, std::string>>& files)
{
    // Copied first, because the fallback below and onMapChanged both overwrite
    // processOptions.mapName.
    const std::wstring remembered = toWide(processOptions.mapName);
    mapCombo->clear();
    mapScripts.clear();
    mapLayouts.clear();
    s32 selected = -1;
    for (const auto& [name, path] : files) {
        if (!endsWithNoCase(name, ".xml"))
            continue;
        // A description whose title comes out empty is skipped before anything is added, so combo
        // positions still match mapScripts and mapLayouts.
        const std::wstring title = translate(firstAttribute(path, L"map", L"name"));
        if (title.empty())
            continue;
        // The script is named after its description, one plain file name in "Maps/".
        const std::wstring script = toWide(name.substr(0, name.size() - 4)) + L".as";
        mapScripts.push_back(script);
        mapLayouts.push_back(toWide(path));
        const u32 item = mapCombo->addItem(title.c_str());
        if (script == remembered)
            selected = s32(item);
    }
    if (isClient) {
        mapCombo->addItem(translate(L"#LW_UnknownMap").c_str());
        mapScripts.push_back(L"?");
        mapLayouts.push_back(L"?");
    }
    // Falls back to the first entry, which on a client without maps is the "?" one. With no entry
    // at all the selection stays -1 and onMapChanged builds no panel.
    if (selected < 0 && !mapScripts.empty()) {
        processOptions.mapName = toNarrow(mapScripts.front());
        selected = 0;
    }
    mapCombo->setSelected(selected);
    onMapChanged();
}

void LobbyWindow::listShipSets(const std::vector<std::pair<std::string, std::string>>& files)
{
    removeShipSetIcons();
    shipSetNames.clear();
    for (const auto& [name, path] : files) {
        if (!endsWithNoCase(name, ".txt"))
            continue;
        const std::string set = name.substr(0, name.size() - 4);
        shipSetNames.push_back(toWide(set));
        // "Example.txt" gives the set "Example" and the icon path "Game
        // Data/ShipSets/Example/icon.png". A set without an icon still adds a null entry, which
        // keeps icons and names on the same index.
        const std::string icon = resolveDataPath("Game Data/ShipSets/" + set + "/icon.png");
        shipSetIcons.push_back(std::filesystem::exists(icon) ? renderState.device.driver->getTexture(icon.c_str())
                                                            : nullptr);
    }
}

// Carries the old map's settings into the new map's panel by way of storedValues. The advanced
// dialog is hidden first, since the new map may have nothing to put in it.
void LobbyWindow::onMapChanged()
{
    NamedRegistry<float> values = storedValues(mapWidgets);
    advancedDialog->setVisible(false);
    const s32 k = mapCombo->getSelected();
    bool advanced = false;
    if (k >= 0 && size_t(k) < mapScripts.size()) {
        processOptions.mapName = toNarrow(mapScripts[size_t(k)]);
        // The flag stays false when no map is selected or its layout does not open, which hides
        // the button and gives the list its full width.
        buildPanel(*this, toNarrow(mapLayouts[size_t(k)]), mapSettingsPanel, advancedDialog, &advanced, mapWidgets,
                   values);
    }
    core::recti list = mapCombo->getRelativePosition();
    // The list keeps its upper left corner and a height of 20: from x = 10 it reaches x = 296 with
    // the button and x = 386 without.
    list.LowerRightCorner = list.UpperLeftCorner + core::position2di(advanced ? shortMapListWidth : mapListWidth, 20);
    mapCombo->setRelativePosition(list);
    advancedButton->setVisible(advanced);
    if (advanced) {
        const s32 w = advancedDialog->getRelativePosition().getWidth();
        const s32 h = advancedDialog->getRelativePosition().getHeight();
        // Centred, 100 by 20 pixels, 10 above the lower edge: a 400 by 300 dialog gives (150, 270,
        // 250, 290). The size is read after buildPanel, which was given the dialog as a target.
        advancedOkButton->setRelativePosition(core::recti(w / 2 - 50, h - 30, w / 2 + 50, h - 10));
    }
    fitTwice(mapSettingsPanel);
}
