// The peer layer on loopback: reliable-ordered messages and megabytes per second from one and from four sending
// threads, a client to its host; and what handing one received message to its row of the message table costs.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "app/network_messages.h"
#include "foundation/bit_stream.h"
#include "net/net_peer.h"

namespace {

// A host and one admitted client on 127.0.0.1.
struct LoopbackPair {
    NetPeer host, client;
    bool ready = false;

    LoopbackPair()
    {
        if (!host.startHost(0, 2, "127.0.0.1") || !client.startClient())
            return;
        host.setIncomingPassword("bench");
        if (!client.connect("127.0.0.1", host.boundPort(), "bench"))
            return;
        ReceivedPacket packet;
        for (int i = 0; i < 100000 && !ready; ++i) {
            host.update();
            client.update();
            while (client.receive(packet))
                ready = ready || packet.data.at(0) == noticeConnectionAccepted;
        }
    }
};

// Arguments: sending threads, message size in bytes. Each iteration sends 1,000 messages per thread and waits
// until the host has taken all of them.
void BM_ReliableOrdered(benchmark::State& state)
{
    const int threads = int(state.range(0));
    const size_t size = size_t(state.range(1));
    constexpr int perThread = 1000;
    LoopbackPair pair;
    if (!pair.ready) {
        state.SkipWithError("no loopback connection");
        return;
    }
    std::vector<uint8_t> message(size, 0x5A);
    message[0] = 116;
    for (auto _ : state) {
        std::vector<std::thread> senders;
        for (int t = 0; t < threads; ++t)
            senders.emplace_back([&pair, &message, t] {
                for (int i = 0; i < perThread; ++i)
                    pair.client.send(message.data(), message.size(), MessageReliability::reliableOrdered,
                                     uint8_t(t), unassignedGuid, true);
            });
        int received = 0;
        ReceivedPacket packet;
        while (received < threads * perThread) {
            pair.client.update();
            pair.host.update();
            while (pair.host.receive(packet))
                ++received;
        }
        for (std::thread& sender : senders)
            sender.join();
    }
    state.SetItemsProcessed(state.iterations() * threads * perThread);
    state.SetBytesProcessed(state.iterations() * threads * perThread * int64_t(size));
}
BENCHMARK(BM_ReliableOrdered)
    ->Args({1, 64})
    ->Args({4, 64})
    ->Args({1, 1024})
    ->Args({4, 1024})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A received script message (id, module name, then a payload) handed to its row: the stream laid over the bytes,
// the row found by id and side, the sender checked and the reader run. The reader reads the name and stops.
bool readName(BitStream& in, empire*)
{
    uint8_t length = 0;
    return in.ReadBits(length, 8) && in.GetNumberOfUnreadBits() >= length * 8u;
}

void BM_Dispatch(benchmark::State& state)
{
    const std::vector<NetworkMessageRow> saved = forgetNetworkMessages();
    registerNetworkMessage({147, MessageSide::host, "ID_SCRIPT_MESSAGE", "bench", MessageReliability::reliableOrdered,
                            0, MessagePriority::medium, MessageSender::anyPlayer, readName});
    std::vector<uint8_t> bytes = {147, 6, 's', 'e', 'r', 'v', 'e', 'r'};
    bytes.resize(64, 0);
    for (auto _ : state) {
        BitStream in(bytes.data(), bytes.size(), false);
        benchmark::DoNotOptimize(dispatchNetworkMessage(in, MessageSide::host, nullptr));
    }
    state.SetItemsProcessed(state.iterations());
    restoreNetworkMessages(saved);
}
BENCHMARK(BM_Dispatch);

} // namespace

BENCHMARK_MAIN();
