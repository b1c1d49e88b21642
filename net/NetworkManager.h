// The network manager: this process's role in a network game.
#pragma once
#include <string>

class empire;

// One process-wide manager, or none outside network play. Main thread, and the network threads under the
// manager's own rules.
class NetworkManager {
public:
    ~NetworkManager();
    // Leaves a running network game and clears the role flags.
    void shutdown();

    bool server = false; // this process hosts a network game
    bool client = false; // this process is a network client
    bool networkGame = false;
    std::wstring nickname; // the local player's name
    empire* playedEmpire = nullptr; // the empire the local player plays in a network game
};
