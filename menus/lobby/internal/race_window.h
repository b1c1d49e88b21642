// The window in which the local player customises a lobby empire (race, empire name, looks, description and
// traits), and the race profiles it saves and loads.
#pragma once
#include <irrlicht/rect.h>

#include <string>
#include <vector>

#include "gui/gui_callbacks.h"
#include "menus/lobby/internal/delegated_drawer.h"

namespace irr::gui {
class GUIDraggable;
class IGUIButton;
class IGUIElement;
class IGUIEditBox;
class IGUIFont;
class IGUIListBox;
class IGUIPanel;
class IGUIStaticText;
}
namespace irr::io {
class IXMLWriter;
template <class char_type, class super_class>
class IIrrXMLReader;
}
namespace irr {
class IReferenceCounted;
}
namespace Skin {
class SkinnedGuiWindow;
}
class CGUIColorDisplay;
class EmpireSettings;
class GridImageSelector;
class LobbyWindow;
class TraitPanel;

// The window edits a copy in its widgets and writes it into the entry's record only on accept. It is a callback
// object of the GUI table under its element id (the table does not own it; the base class erases the entry).
class RaceWindow : public GuiCallback {
public:
    explicit RaceWindow(LobbyWindow* lobby);
    ~RaceWindow() override;

    bool OnEvent(const GUIEvent& event) override;

    // Shows the window for the entry's record, its widgets filled from it.
    void open(EmpireSettings* settings);
    // Writes the widgets into the record when the trait choice is valid (and tells the host on a client).
    void apply();
    // New tabs and trait panels, the selectors refilled.
    void rebuild();
    // Shows the current page: the profile widgets (page 0) or the panels of one trait category.
    void layoutPage();
    // Counts the chosen traits' points, marks conflicts and missing requirements, enables accept when valid.
    void updateTraitPoints();
    void refreshProfileList();
    // `fileName` is reduced to one plain name inside the races folder.
    void saveProfile(const std::wstring& fileName);
    void loadProfile(const std::wstring& path);
    // The decoration beneath the children, called by `drawer`.
    void draw(const irr::core::recti& area, const irr::core::recti& clip);
    // Unticks every trait panel.
    void clearTraits();

    LobbyWindow* lobby;
    Skin::SkinnedGuiWindow* profileDialog = nullptr; // the elements below are held by the GUI tree
    irr::gui::GUIDraggable* frame = nullptr;          // one reference held here
    CGUIDelegatedDrawer<RaceWindow>* drawer = nullptr;
    irr::gui::IGUIPanel* pagePanel = nullptr;
    irr::gui::IGUIListBox* profileList = nullptr;
    irr::gui::IGUIStaticText* pointsText = nullptr;
    irr::gui::IGUIEditBox* raceNameBox = nullptr;
    irr::gui::IGUIEditBox* descriptionBox = nullptr;
    irr::gui::IGUIEditBox* empireNameBox = nullptr;
    CGUIColorDisplay* colorDisplay = nullptr;
    GridImageSelector* flagSelector = nullptr;
    GridImageSelector* portraitSelector = nullptr;
    GridImageSelector* shipSetSelector = nullptr;
    irr::gui::IGUIPanel* tabPanel = nullptr;
    std::vector<irr::gui::IGUIButton*> tabButtons; // one reference each
    int page = 0;
    irr::gui::IGUIButton *acceptButton = nullptr, *closeButton = nullptr, *saveButton = nullptr,
                         *loadButton = nullptr, *resetButton = nullptr, *clearButton = nullptr,
                         *detailsButton = nullptr;
    irr::gui::IGUIButton *dialogLoadButton = nullptr, *dialogDeleteButton = nullptr, *dialogCancelButton = nullptr;
    std::vector<TraitPanel*> traitPanels; // in creation order; one reference each
    int elementId;
    std::vector<irr::gui::IGUIElement*> profilePageElements;
    irr::gui::IGUIFont *normalFont = nullptr, *italicFont = nullptr, *titleFont = nullptr;
    EmpireSettings* target = nullptr;
    int points = 0, basePoints = 0;
    bool valid = true;
    std::vector<std::wstring> profilePaths; // parallel to profileList

private:
    void buildFrame();
    void buildButtons();
    void buildProfilePage();
    void buildProfileDialog();
    irr::gui::IGUIStaticText* addLabel(const wchar_t* key, const irr::core::recti& rectangle);
    irr::gui::IGUIEditBox* addBox(const irr::core::recti& rectangle);
    GridImageSelector* addSelector(const irr::core::recti& rectangle, int cell, int spacingX, int spacingY,
                                   bool deselect);
    void removeTraitPanels();
    void fillSelectors();
    void rebuildTabs(const std::wstring& rememberedCategory);
    void addTab(const std::wstring& text, bool pressed);
    bool onClicked(irr::gui::IGUIElement* caller);
    void onFocusGained(irr::gui::IGUIElement* caller);
    void showPicker();
    void loadSelectedProfile();
    void drawProfilePage(const irr::core::recti& area, const irr::core::recti& clip);
};

// The `race` element between the window's widgets and an XML file; saved setups use the same pair.
void writeRaceProfile(const RaceWindow& window, irr::io::IXMLWriter& xml);
// Reads from the reader's position to the closing `race` tag (or the end of the input).
void readRaceProfile(RaceWindow& window, irr::io::IIrrXMLReader<wchar_t, irr::IReferenceCounted>& xml);
