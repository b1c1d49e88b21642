// The lobby messages a network client sends its host when the local player edits its own empire (message 141).
#pragma once
#include <string>

class BitStream;
class EmpireSettings;

inline constexpr unsigned char lobbyMessageId = 141;

// Kinds of message 141 that a client sends.
enum LobbyEdit : unsigned char { lobbyTeam = 0, lobbyName = 1, lobbyColor = 3, lobbyRace = 4 };

// Writes the whole message of that kind for the record into `out` (not reset first).
void writeLobbyEdit(BitStream& out, LobbyEdit kind, const EmpireSettings& settings);
// On a network client only: builds the message in this thread's scratch stream and sends it to the server,
// reliable and ordered on channel 0. Elsewhere nothing: a host's own edits reach the clients with its lobby state.
void sendLobbyEdit(LobbyEdit kind, const EmpireSettings& settings);

// Reads a wide text into `target`, which keeps its value when the message ends before the text does.
bool readLobbyText(BitStream& in, std::wstring& target);
