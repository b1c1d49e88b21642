// The load-game window: the saves of one mod (or of the game without a mod), to load, delete or move.
#pragma once
#include <string>
#include <vector>

#include "gui/gui_callbacks.h"

namespace irr::gui {
class IGUIButton;
class IGUIListBox;
class IGUIStaticText;
class IGUIWindow;
}

inline constexpr int loadGameMenuId = -35000;

// The mod in which a save of an older format loads; null for a version that loads directly (49 and above).
struct LegacyMod {
    const char* folder;
    const char* name;
};
const LegacyMod* legacyModFor(int version);

class LoadGameMenu : public GuiCallback {
public:
    // Builds and shows the window, replacing an open one. It deletes itself when closed or when a load is queued.
    LoadGameMenu();
    ~LoadGameMenu() override;
    bool OnEvent(const GUIEvent& event) override;

    // The saves of the active mod's per-user Saves folder.
    void refresh();
    // The mods to choose from, the game without a mod first.
    void showModList();

    irr::gui::IGUIWindow* window = nullptr;
    irr::gui::IGUIListBox* list = nullptr;
    irr::gui::IGUIButton* loadButton = nullptr;
    irr::gui::IGUIButton* deleteButton = nullptr;
    irr::gui::IGUIButton* changeModButton = nullptr;
    irr::gui::IGUIStaticText* modLabel = nullptr;
    bool modMode = false;
    bool keepMod = false;
    // Per row: the save's file name (the row shows it with its description) and its full path.
    std::vector<std::string> saveNames, savePaths;

private:
    void choose();
    void chooseMod(int row);
    void moveToLegacyMod();
    const LegacyMod* legacy = nullptr;
};
void openLoadGameMenu();
void closeLoadGameMenu();
