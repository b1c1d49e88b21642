// The lobby's messages in a network game (141), and the game's start (142).
#pragma once
#include <cstdint>

class BitStream;
class NetworkManager;

// {142, the active mod, the game settings, the formula constants} in `out` (reset first).
void writeGameStart(BitStream& out);
// Each pass of the main menu while the lobby exists: the chat view follows the log, and a host sends each player the
// lobby's state once a second (`now`: real milliseconds).
void syncLobby(NetworkManager& manager, uint32_t now);
// Registers the rows (the library's registration).
void registerLobbyMessages();
