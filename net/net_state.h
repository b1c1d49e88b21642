// The network library's session state in one record: the network manager and the IRC window.
#pragma once

class NetworkManager;
class IRCWindow;

struct NetState {
    // The running network game's manager; null in a single-player game. Made by whoever starts hosting or joining
    // (main thread); shut down and deleted by the program's shutdown.
    NetworkManager* networkManager = nullptr;
    // The IRC chat window, opened from the main menu; null when none. Main thread.
    IRCWindow* ircWindow = nullptr;
};
extern NetState netState;
