// The per-user folders of the base game or of the active mod, and where the user's documents live.
#pragma once
#include <string>

// Every path ends in '/'. Main thread only: switchMod and the menus change them between sessions.
struct UserFolders {
    std::string root;        // "./" for the base game; the active mod's folder for a mod
    std::string user;        // the per-user root, or the mod's folder under its "Mods/"
    std::string profiles;    // user + "Profiles/"
    std::string saves;       // user + "Saves/"
    std::string screenshots; // user + "Screenshots/"
};

// The user's documents folder, without a trailing '/': $XDG_DOCUMENTS_DIR, else the XDG_DOCUMENTS_DIR line of
// ~/.config/user-dirs.dirs, else $HOME/Documents.
std::string findDocumentsFolder();

// The per-user root, gamesFolder + "/Quorvane/".
std::string perUserRoot();

// The base game's folders below the per-user root.
void setUserFolders();
// A mod's folders below the per-user root's "Mods/<modFolder>/"; `root` becomes `modPath`.
void setModUserFolders(const std::string& modPath, const std::string& modFolder);
// Creates user, profiles, saves and screenshots (with any missing parent); existing folders are fine.
void createUserFolders();
