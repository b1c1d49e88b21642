// What the console's network commands ask of the network manager. The network library installs its own at start-up;
// the null default answers as a program without a network layer: nothing connects, hosts or is listed.
#pragma once
#include <string>

#include "foundation/upward_link.h"

class empire;
class BitStream;

class ConsoleNetwork {
public:
    virtual ~ConsoleNetwork() = default;

    // The roles: hosting, connected to a server; a network game is either.
    virtual bool isServer() const { return false; }
    virtual bool isClient() const { return false; }
    bool isNetworkGame() const { return isServer() || isClient(); }

    // Whether the connection attempt could be started; its outcome comes later through the console.
    virtual bool connectToServer(const std::string& host, unsigned short port) { return false; }
    // Whether hosting started.
    virtual bool hostGame(unsigned short port) { return false; }
    // Leaves the network game.
    virtual void shutdown() {}
    // Sends the local player's chat line (the console prints it itself).
    virtual void sendLocalChat(const std::wstring& text) {}
    virtual void setPlayerName(const std::wstring& name) {}
    virtual void requestPlayEmpire(empire& wanted) {}
    // Prints the connected players to the console.
    virtual void listPlayers() {}
    // Kicks the player and bans its address for 60 seconds, or for good.
    virtual void kickAndTempBan(unsigned player) {}
    virtual void kickAndBan(unsigned player) {}
    // A message the caller built: from a client to its server, reliable and ordered on channel 0. Nothing from a
    // host or outside a network game.
    virtual void sendToServer(BitStream& message) {}
};

extern UpwardLink<ConsoleNetwork> consoleNetwork;
