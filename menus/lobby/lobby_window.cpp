// What the lobby's rows and race window share of the new-game lobby.
#include "menus/lobby/lobby_window.h"

#include <algorithm>

#include "controls/console_network.h"
#include "menus/empire_settings_record.h"
#include "menus/lobby/empire_entry.h"

LobbyWindow::LobbyWindow() = default;

LobbyWindow::~LobbyWindow()
{
    for (EmpireEntry* row : rows) {
        row->remove();
        row->drop();
    }
    dropRetiredRows();
}

void LobbyWindow::dropRetiredRows()
{
    for (EmpireEntry* row : retiredRows)
        row->drop();
    retiredRows.clear();
}

bool LobbyWindow::hosting() const { return consoleNetwork->isServer(); }

bool LobbyWindow::client() const { return consoleNetwork->isClient(); }

std::string LobbyWindow::racesFolder() const
{
    if (selectedMod < 0 || size_t(selectedMod) >= modProfileFolders.size())
        return {};
    return modProfileFolders[size_t(selectedMod)] + "Profiles/Script Data/Races/";
}

void LobbyWindow::removeEntry(EmpireSettings* record)
{
    dropRetiredRows();
    auto row = std::find_if(rows.begin(), rows.end(), [&](EmpireEntry* r) { return r->settings == record; });
    if (row != rows.end()) {
        // The row is usually inside its own event handler: it leaves the GUI now and its object is freed at the
        // next removal or with the lobby, never under its own feet.
        (*row)->remove();
        retiredRows.push_back(*row);
        rows.erase(row);
    }
    settings.remove_if([&](const std::unique_ptr<EmpireSettings>& s) { return s.get() == record; });
}
