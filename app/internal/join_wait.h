// A joining client's session: the network kept running while the session loads, and the wait for the galaxy the
// server sends.
#pragma once
#include <atomic>

#include "foundation/threads.h"

// Runs the network's update every 16 ms on a thread of its own while a network game's session loads, so the
// connection lives on through the long loading steps. The main thread does not run the update meanwhile.
class NetworkPoll {
public:
    // Starts the thread (a network game's session only).
    void start();
    // Stops it and waits until it has run its last update. Nothing when it was never started.
    void stop();
    ~NetworkPoll() { stop(); }

private:
    std::atomic<bool> running{false};
    ThreadHandle thread;
};

// The galaxy phase of a joining client: an empty galaxy, the request to the server, then a small loop with a
// progress bar and a cancel button until the galaxy is complete. True when it arrived (the server has been told);
// false when the player cancelled or the connection ended (the session is then no longer active).
bool waitForServerMap();
