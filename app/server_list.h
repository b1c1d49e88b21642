// The game servers a player can join: what the master server and the local network report, for the multiplayer
// menu. One list for the whole process, appended in arrival order; the main thread's.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One hosted game.
struct ServerEntry {
    // The game's name; while its game runs, the server's name, " - " and the translated "#MM_InProgress".
    std::wstring name;
    // "Lobby" while the host's lobby is open; else the host's mod (empty or "/": the game without a mod).
    std::string status;
    std::array<uint8_t, 4> address{}; // IPv4, first byte first; all zero: unassigned
    uint16_t port = 0;                // the game's port
    uint8_t players = 0;              // the host counts as one
    uint8_t maxPlayers = 0;
    bool lan = false; // found on the local network
};

struct ServerList {
    std::vector<ServerEntry> entries;
    // The master server has sent its whole list (or could not be asked): no more entries come from it.
    bool complete = false;
};
extern ServerList serverList;

// Empties the list; the master server's list counts as coming until the next request ends.
void clearServerList();
// "a.b.c.d".
std::string dottedAddress(const std::array<uint8_t, 4>& address);
