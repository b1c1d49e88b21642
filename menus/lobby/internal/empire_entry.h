// One row of the new-game lobby's player list: shows and edits one empire's record.
#pragma once
#include <irrlicht/IGUIElement.h>

#include <cstdint>
#include <string>

namespace irr::gui {
class IGUIButton;
class IGUICheckBox;
class IGUIComboBox;
class IGUIEditBox;
class IGUISpinBox;
}
class EmpireSettings;
class LobbyWindow;

// Rows are 38 pixels apart. The row never frees its record (the lobby owns both). On a network client the edits
// of the local player go to the host as they happen.
class EmpireEntry : public irr::gui::IGUIElement {
public:
    EmpireEntry(const irr::core::recti& rectangle, irr::gui::IGUIElement* parent, irr::s32 id,
                EmpireSettings* settings, bool removable, LobbyWindow* lobby);
    ~EmpireEntry() override;

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;

    // Edit widgets (true) or plain text; the computer player's widgets only for computer players, the customize
    // button only for humans (and on a host only for its own entry).
    void setEditable(bool on);
    // The widgets follow the record, except the one the user is typing in (or whose list is open).
    void refresh();
    // A new name, flag and portrait, each unlike every row's as far as 20 draws allow, and a colour no other row
    // holds while the pool has one left, clear of unowned space (menus/lobby/internal/empire_colour_choice.h).
    void randomizeIdentity();
    // Draws again, in the same way, each of the four that still is what the lobby drew last (a new mod's pools).
    void redrawUntouchedIdentity();
    void fillPersonalities();

    EmpireSettings* settings;
    LobbyWindow* lobby;
    bool editable = true;
    bool removable;
    std::wstring lastRandomName; // what the lobby drew last, so a value the user chose survives a redraw
    uint32_t lastRandomColor = 0;
    uint32_t lastRandomFlag = 0;
    uint32_t lastRandomPortrait = 0;

    irr::gui::IGUIEditBox* nameBox = nullptr; // children, one reference each held here too
    irr::gui::IGUISpinBox* teamBox = nullptr;
    irr::gui::IGUIButton* removeButton = nullptr;
    irr::gui::IGUIButton* customizeButton = nullptr;
    irr::gui::IGUIComboBox* difficultyBox = nullptr;
    irr::gui::IGUIComboBox* personalityBox = nullptr;
    irr::gui::IGUICheckBox* cheatsBox = nullptr;

private:
    void buildChildren();
    void updateComputerWidgets();
    bool onGuiEvent(const irr::SEvent& event);
    bool onFocusGained(const irr::SEvent& event);
    void toggleColorPicker();
    void drawTexts(const irr::core::recti& area) const;
};
