// The lobby's side of a network game's lobby messages.
#include "menus/lobby_network.h"

bool lobbyOpen() { return false; }
bool lobbyStarted() { return false; }
void writeLobbyState(BitStream&, unsigned, const std::function<float(unsigned)>&) {}
void readLobbyState(BitStream&, unsigned) {}
void readLobbyEntryUpdate(unsigned, BitStream&) {}
bool addLobbyPlayer(unsigned, const std::wstring&) { return false; }
void removeLobbyPlayer(unsigned) {}
void renameLobbyPlayer(unsigned, const std::wstring&) {}
uint32_t lobbyPlayerColor(unsigned) { return 0xFFDDDDDD; }
void showLobbyChat(unsigned, const std::wstring&) {}
void closeLobby() {}
