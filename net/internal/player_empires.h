// Who plays which empire: a client's choice (119 to the host), the host's hand-over of an empire's state to its new
// player (119 to the player), spectating, and the players' names (114).
#pragma once
#include <string>

class NetworkManager;
struct NetworkPlayer;
class empire;

// The host: the player plays the empire from now on. The empire becomes player-controlled under the player's name,
// the player receives its state, everyone hears of it.
void assignPlayerEmpire(NetworkManager& manager, NetworkPlayer& player, empire& played);
// The local player asks its host for an empire (the spectator's id asks to watch). Nothing without a connection.
void requestPlayEmpire(NetworkManager& manager, const empire& wanted);
// The local player's name: kept, and a client tells its host (at most 100 characters).
void setPlayerName(NetworkManager& manager, const std::wstring& name);
// The host's check of a name a player asked for: trimmed of spaces, tabs and line ends at both ends; empty when
// refused (a character outside letters, digits, space and "-_[]@!$%^&*()", "Server", "You" or nothing left).
std::wstring acceptedPlayerName(const std::wstring& asked);

// The rows of 119 (both sides) and 114 (the host).
void registerPlayerEmpireMessages();
