// An in-process host on 127.0.0.1 for the network manager's tests: the chat and session messages registered for the
// suite with port mapping kept local, and a host opened with the tests' password on a free port.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "app/config_settings.h"
#include "net/NetworkManager.h"
#include "net/internal/chat.h"
#include "net/internal/session_messages.h"
#include "tests/net/loopback.h"

namespace nettest {

inline void registerLoopbackSuite()
{
    setenv("QUORVANE_TEST_UPNP_LOOPBACK", "1", 1);
    // Each host's discovery socket on a port of its own: tests run side by side.
    setenv("QUORVANE_TEST_LAN_PORT", "0", 1);
    registerChatMessages();
    registerSessionMessages();
}

// The host opened for `maxPlayers` on a free port; the port, or 0 when none was free or the host did not open.
inline uint16_t openLoopbackHost(NetworkManager& host, unsigned maxPlayers)
{
    configSettings.sConnectionPassword = "group-secret";
    const uint16_t port = freeUdpPort();
    if (port == 0)
        return 0;
    host.maxPlayers = maxPlayers;
    host.openServer(port);
    return host.server ? port : 0;
}

}
