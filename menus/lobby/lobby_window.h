// What the lobby's rows and race window share of the new-game lobby: its colour picker, frame, lists, images and
// the records of its entries.
#pragma once
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace irr::gui {
class IGUIElement;
}
namespace irr::video {
class ITexture;
}
class ColorPicker;
class EmpireEntry;
class EmpireSettings;
class RaceWindow;

// The lobby owns the records and the row elements; the pointers here belong to it (textures to the driver's
// cache). Main thread.
class LobbyWindow {
public:
    LobbyWindow();
    ~LobbyWindow();
    LobbyWindow(const LobbyWindow&) = delete;
    LobbyWindow& operator=(const LobbyWindow&) = delete;

    // The network roles: hosting a network game, or a client of one.
    bool hosting() const;
    bool client() const;
    // The races folder of the chosen mod's profile folder, ending in '/'; empty when no mod entry is chosen.
    std::string racesFolder() const;
    // Detaches the entry's row from the GUI and destroys the record.
    void removeEntry(EmpireSettings* settings);

    ColorPicker* colorPicker = nullptr;            // under the GUI root, hidden until a swatch opens it
    irr::gui::IGUIElement* mainFrame = nullptr;    // the picker moves into it when it opens
    RaceWindow* raceWindow = nullptr;
    std::vector<std::wstring> personalities;      // the computer players' personality names
    std::vector<std::wstring> shipSetNames;
    std::vector<irr::video::ITexture*> shipSetIcons; // parallel to the names; null when a set has no icon
    std::vector<std::string> modProfileFolders;   // per mod entry, ending in '/'
    int selectedMod = 0;
    irr::video::ITexture* removeImage = nullptr;  // the rows' remove button
    irr::video::ITexture* rowBackground = nullptr;
    irr::video::ITexture* portraitFrame = nullptr;
    std::list<std::unique_ptr<EmpireSettings>> settings;
    std::vector<EmpireEntry*> rows; // one reference each

private:
    void dropRetiredRows();

    std::vector<EmpireEntry*> retiredRows; // removed rows, one reference each, freed at the next removal
};
