// The game servers the multiplayer menu lists, and the request that fills the list.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One known game server.
struct ServerEntry {
    std::wstring name;
    std::string modName;                // empty or "/": the game without a mod
    std::array<uint8_t, 4> address{};   // IPv4, first byte first
    uint16_t port = 0;
    uint8_t players = 0;
    uint8_t playerLimit = 0;
};

// The list and whether the last request for it has finished (main thread). Nothing asks a master server or the
// local network yet, so a request finishes at once with no entries.
struct ServerList {
    std::vector<ServerEntry> entries;
    bool requestDone = false;
};
extern ServerList serverList;

// Asks for the servers again: of the local network with `lan`, else of the master server.
void requestServerList(bool lan);
// Empties the list; the request counts as running until the next one finishes.
void clearServerList();
// "a.b.c.d".
std::string dottedAddress(const std::array<uint8_t, 4>& address);
