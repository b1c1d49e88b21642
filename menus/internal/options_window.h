// The options window: five pages of settings over config.cfg, with Save and Close.
#pragma once
#include <string>
#include <vector>

#include "app/config_update.h"
#include "foundation/config_file.h"
#include "gui/gui_callbacks.h"

namespace irr::gui {
class IGUIComboBox;
class IGUIWindow;
class IGUITabControl;
}

inline constexpr int optionsWindowId = -5000; // the window and its Close button
inline constexpr int optionsSaveId = -4850;
inline constexpr int optionsTabsId = -4999;

// The open window's record. Every change sets the program's variable at once and is noted here; Save writes just
// the noted keys over what config.cfg holds at that moment, so keys that other writers (the console, the chat,
// the multiplayer menu) changed while the window was open are kept.
struct OptionsWindow {
    ConfigFile settings; // config.cfg as read at opening, with the window's changes: what the pages show
    std::vector<ConfigChange> changes; // the keys this window set since the last Save, in order
    std::string path; // the file read, and the file Save writes
    irr::gui::IGUIWindow* window = nullptr; // one reference held here
    irr::gui::IGUIComboBox* infoModeBox = nullptr; // the Graphics page's iInfoMode box, changed by the shader box
    bool removeWindow = true; // false once the window removed itself (its own close button)

    // The key's value; with `add` a missing key is stored with the fallback and noted as a change.
    std::string get(const std::string& section, const std::string& key, const std::string& fallback, bool add);
    void set(const std::string& section, const std::string& key, const std::string& value);
};

// Builds the window on the file at `path` (the per-user config.cfg). Returns the refusal text when a window is
// already open ("Only one menu may be opened at a time.") or the file cannot be read ("Ini file could not be
// opened"), with nothing built; empty on success.
std::string openOptionsWindow(const std::string& path);
// Tears the open window down (nothing when none): unsaved changes stay in the variables but not in the file.
void closeOptionsWindow();
// Writes the noted changes into the file; false (logged) when it cannot be written, the changes then kept.
bool saveOptionsWindow();

// A check box bound to a boolean setting. The objects live for the whole run, one per setting; they act on the
// open window.
class ToggleBool : public GuiCallback {
public:
    ToggleBool(const char* inSection, const char* inKey, bool* variable, bool showsOpposite,
        void (*changed)(bool) = nullptr)
        : section(inSection), key(inKey), target(variable), inverted(showsOpposite), onChange(changed)
    {
    }
    bool OnEvent(const GUIEvent& event) override;
    // What the box shows for the variable's value.
    bool shown() const { return inverted ? !*target : *target; }

    const char* section;
    const char* key;
    bool* target;
    bool inverted;
    void (*onChange)(bool value);
};

// A combo box bound to an integer setting: the selected index is the value.
class MagicNumber : public GuiCallback {
public:
    MagicNumber(const char* inSection, const char* inKey, int* variable)
        : section(inSection), key(inKey), target(variable)
    {
    }
    bool OnEvent(const GUIEvent& event) override;

    const char* section;
    const char* key;
    int* target;
};
