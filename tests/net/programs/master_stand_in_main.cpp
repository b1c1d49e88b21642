// qv_master_stand_in [bind address]: the tests' master server as a program of its own, for trying the multiplayer
// menu's server list by hand (set General/sMasterServer to the address). Runs until SIGTERM or SIGINT.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "net/NetworkManager.h"
#include "net/internal/server_discovery.h"
#include "tests/net/master_stand_in.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) { stopRequested = 1; }

} // namespace

int main(int argc, char** argv)
{
    const std::string bindAddress = argc > 1 ? argv[1] : "127.0.0.1";
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);
    nettest::MasterStandIn master;
    if (!master.start(bindAddress)) {
        std::fprintf(stderr, "Cannot open ports %u to %u of %s\n", unsigned(masterServerPort),
                     unsigned(masterServerPort + masterServerPortCount - 1), bindAddress.c_str());
        return 1;
    }
    std::printf("Master server stand-in listening on %s ports %u to %u\n", bindAddress.c_str(),
                unsigned(masterServerPort), unsigned(masterServerPort + masterServerPortCount - 1));
    std::fflush(stdout);
    // ENet is polled: a short sleep keeps the answers quick and the processor free.
    while (!stopRequested) {
        master.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    master.stop();
    return 0;
}
