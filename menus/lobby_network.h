// The new-game lobby in a network game: the host's lobby is the true one; every second each player receives its
// whole state, a client changes only its own row, by updates to the host. The network library calls these from
// its receive loop and from the main menu's pass (main thread); each does nothing while no lobby exists.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class BitStream;

// The lobby exists / its game has started (Play was pressed).
bool lobbyOpen();
bool lobbyStarted();
// Host: the lobby state for the player with that id (message 141 with its id byte); `ping` gives the ping in
// milliseconds of a row's player (-1 for the host's own row, which shows none).
void writeLobbyState(BitStream& out, unsigned receiverId, const std::function<float(unsigned playerId)>& ping);
// Client: a state from the host, the stream after the id; `peerVersion` is the version the host announced.
void readLobbyState(BitStream& in, unsigned peerVersion);
// Host: an update of the sending player's own row, the stream after the id.
void readLobbyEntryUpdate(unsigned playerId, BitStream& in);
// Host: a row for a player who connected while the lobby is open; false when the lobby is full (28 rows), absent,
// not a host's, or started (Play was pressed).
bool addLobbyPlayer(unsigned playerId, const std::wstring& name);
// Host: the row of a player who left; nothing when no row has the player.
void removeLobbyPlayer(unsigned playerId);
// Host: a player took another name.
void renameLobbyPlayer(unsigned playerId, const std::wstring& name);
// The colour of the row the player plays; 0xFFDDDDDD when no row has the player or no lobby exists.
uint32_t lobbyPlayerColor(unsigned playerId);
// The chat view: when `lastChatId` differs from the one the view last showed, `log` (the newest lines joined by
// "#r#\n") replaces its text, and a view that showed its end keeps showing it.
void showLobbyChat(unsigned lastChatId, const std::wstring& log);
// Closes the lobby window (a client whose server went, or whose game starts).
void closeLobby();
