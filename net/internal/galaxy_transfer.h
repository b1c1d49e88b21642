// The galaxy a joining client receives: a host's transfer threads, one per player who asked, and the messages of
// the request, the game set-up and the progress.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/threads.h"
#include "net/net_peer.h"

class BitStream;
class NetworkManager;

// A host's running transfers. Each waits until the host's galaxy runs, pauses system processing (the first of
// several pauses it, the last resumes it), sends the set-up, every object and the progress, and ends.
class GalaxyTransfers {
public:
    ~GalaxyTransfers() { stopAll(); }

    // Starts a transfer to the player; false (nothing started) when one already runs for it or `limit` run.
    bool start(NetworkManager& manager, PeerGuid player, unsigned limit);
    // The player left: its transfer sends nothing more and ends soon.
    void cancel(PeerGuid player);
    // Every transfer ends and its thread is joined (a session's end, leaving the game).
    void stopAll();
    // Transfers running now.
    size_t running();

private:
    struct Transfer {
        PeerGuid player = unassignedGuid;
        std::atomic<bool> cancelled{false};
        std::atomic<bool> done{false};
        ThreadHandle thread;
    };
    // Joins the threads of transfers that have ended. Under `lock`.
    void reapEnded();

    std::mutex lock;
    std::vector<std::unique_ptr<Transfer>> transfers;
};

// The game set-up a joining client receives first: {120, game clock, game speed, empire count, each empire's
// record, protocol version}.
void writeGameSetup(BitStream& out);

// The rows of the request (115), the set-up (120) and the progress (121), both sides.
void registerGalaxyTransferMessages();
