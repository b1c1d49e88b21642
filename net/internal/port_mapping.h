// The forwarding of a hosted game's UDP port on the local internet gateway (UPnP IGD), asked for by a thread of its
// own so that the host never waits on the gateway.
//
// Every step goes to the log, failures included: a player whose friends cannot join reads there whether a gateway
// answered, which addresses it gave and whether the port was mapped.
//
// Test hook: when QUORVANE_TEST_UPNP_LOOPBACK is set (to anything but ""), discovery sends its searches only on the
// interface 127.0.0.1 and asks for a 200 ms wait instead of 2000, so that a test never asks a real network's
// gateway. miniupnpc waits at least a second for each of its four searches, so discovery without a gateway still
// takes about four seconds then (eight without the hook). The variable is read when the object is made.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// The mapping of a hosted game's UDP port on the local internet gateway. The network manager owns one while it
// hosts; it is neither copied nor moved, since the thread works on it.
class PortMapping {
public:
    // Starts the thread that discovers the gateway and maps `port` (external and internal alike) to this machine's
    // address on the gateway's side. Returns at once; the outcome is only logged.
    explicit PortMapping(uint16_t port);
    // Asks the thread to stop, waits for it and removes the mapping when one was added. A stop during discovery
    // waits for discovery to end (see above: seconds); no mapping is added after it.
    ~PortMapping();
    PortMapping(const PortMapping&) = delete;
    PortMapping& operator=(const PortMapping&) = delete;

private:
    void run();
    // True when the owner has asked the thread to stop; does not wait.
    bool stopAsked();
    // Blocks the thread until the owner asks it to stop.
    void waitForStop();

    const uint16_t gamePort;
    const bool loopbackOnly; // the test hook, read on the owner's thread: getenv races with a test's setenv

    std::mutex lock;
    std::condition_variable stopSignal;
    bool stopping = false; // under `lock`

    std::thread thread; // last: it starts once everything above is made
};
