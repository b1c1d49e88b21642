// The network library's session state in one record: the network manager and the IRC window.
#pragma once
#include <memory>

class NetworkManager;
class IRCWindow;

struct NetState {
    NetState();
    ~NetState();

    // The process's one network manager: made by the library's registration, it lives until the program exits
    // (leaving a game shuts it down, nothing deletes it). Main thread, and the network threads under its own rules.
    std::unique_ptr<NetworkManager> networkManager;
    // The IRC chat window, opened from the main menu; null when none. Main thread.
    IRCWindow* ircWindow = nullptr;
};
extern NetState netState;
