// Reading a save of the real program in the test's own process, through the program's own load.
#pragma once
#include <string>
#include <vector>

namespace menutest {

struct SavedEmpire {
    std::string name;
    int team = 0;
    float difficulty = -1, personality = -1;
};

// Registers the libraries up to the menus, loads the standard game's content on the null device and loads the
// save `name` from `savesFolder` (ending in '/'); its valid empires in list order, none when the load failed. Once
// per test process: the loaded game stays until the process ends (each end-to-end case runs in a process of its
// own), and the working folder must hold the game's content.
std::vector<SavedEmpire> readSavedEmpires(const std::string& savesFolder, const std::string& name);

}
