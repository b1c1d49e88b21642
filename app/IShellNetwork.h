// What shutdown asks of the network subsystem.
#pragma once

class IShellNetwork {
public:
    virtual ~IShellNetwork() = default;
    // Deletes the IRC chat window when it exists.
    virtual void deleteIrcWindow() = 0;
    // Shuts the network manager down and deletes it when one exists.
    virtual void shutdownNetworkManager() = 0;
};

// Set by the network registration before start-up; until then a service that does nothing.
extern IShellNetwork* shellNetwork;
