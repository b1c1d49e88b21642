// Helpers of the network tests on 127.0.0.1: a free port, and endpoints updated together until something holds.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "tests/support/wait_until.h"

namespace nettest {

// A UDP port of 127.0.0.1 that nobody uses right now; 0 when none could be had.
uint16_t freeUdpPort();
// The same for TCP.
uint16_t freeTcpPort();

// Updates the host and every client (anything with `update()`) until `condition` holds; false when it never came.
template <class Host, class Client, class Condition>
bool pumpUntil(Host& host, std::vector<std::unique_ptr<Client>>& clients, Condition&& condition)
{
    return qvtest::waitUntil([&] {
        host.update();
        for (auto& client : clients)
            client->update();
        return condition();
    });
}

}
