// The host's motion records at steady state: 150 systems and 10,000 ships, most of them at rest, sent to a client
// on 127.0.0.1 whose reader takes every packet (host and client share this process's objects, which carry the
// host's movers: the reader skips their samples and applies the two flags, as it does for a client's objects that
// follow no samples).
//
// BM_MotionSync/<moving percent>: one iteration is eight cycles of 252 ms of the host's clock (phase 0 with the
// player's clock, its empire's figures, research and treaties, then a motion pass of phase 1 and one of phase 2,
// 84 ms apart), after eight cycles of warm-up so that the objects first seen have had their records. Counters:
//   bytes_per_s_per_client: the motion packets' bytes per second of the host's clock, as the client read them;
//   wire_bytes_per_s: everything the host's endpoint sent the client meanwhile, every periodic message with ENet's
//     headers, acknowledgements and resends (the goal is at most 32 KB/s);
//   packets_per_s: the packets the passes sent; lost_packets: those the client never read;
//   pass_cpu_us: the host's CPU time for one pass (one phase); read_cpu_us: the client's reading of one pass.
// Build Release (a build-release folder) for figures.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/config_settings.h"
#include "app/network_messages.h"
#include "app/session_state.h"
#include "bench/bench_process.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/bit_stream.h"
#include "foundation/random.h"
#include "net/NetworkManager.h"
#include "net/net_state.h"
#include "universe/galaxy.h"
#include "universe/galaxy_teardown.h"
#include "universe/mobile_mover.h"
#include "universe/universe_state.h"

namespace {

constexpr uint16_t benchPort = 12108; // a game port of 127.0.0.1 for this bench alone
constexpr int systemCount = 150;
constexpr int shipCount = 10000;
constexpr float systemRadius = 1500.f;
constexpr uint32_t cycleMs = 252, phaseMs = 84;
constexpr int cyclesPerIteration = 8;
constexpr uint8_t motionId = 125;

using Clock = std::chrono::steady_clock;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The client's reading, counted around the net library's own reader of the motion row.
struct ClientCount {
    uint64_t packets = 0, bytes = 0;
    double cpuSeconds = 0;
    bool (*reader)(BitStream&, empire*) = nullptr;
};
ClientCount clientCount;

bool countMotion(BitStream& in, empire* sender)
{
    ++clientCount.packets;
    clientCount.bytes += in.GetNumberOfBytesUsed();
    const double started = threadCpuSeconds();
    const bool read = clientCount.reader(in, sender);
    clientCount.cpuSeconds += threadCpuSeconds() - started;
    return read;
}

// Every row as the libraries registered it, the client's motion row read through the counter.
std::vector<NetworkMessageRow> countMotionRows()
{
    clientCount = ClientCount{};
    std::vector<NetworkMessageRow> saved = forgetNetworkMessages();
    for (NetworkMessageRow row : saved) {
        if (row.id == motionId && row.receiver == MessageSide::client) {
            clientCount.reader = row.read;
            row.read = countMotion;
        }
        registerNetworkMessage(row);
    }
    return saved;
}

// 150 systems in a ring, each with its share of the ships spread over its sphere; `movingShare` of them fly.
class SyncGalaxy {
public:
    explicit SyncGalaxy(double movingShare)
    {
        threadRandom().seed(7);
        setGameTime(0);
        galaxy = new objGalaxy();
        for (int s = 0; s < systemCount; ++s) {
            auto* system = new solarSystem();
            system->radius = systemRadius;
            system->position.set(float(s % 15) * 10000.f, 0, float(s / 15) * 10000.f);
            system->setParent(galaxy);
        }
        for (int i = 0; i < shipCount; ++i) {
            auto* ship = new generic_object(std::make_unique<MobileMover>(), nullptr, nullptr, 0);
            ship->radius = 5;
            ship->setParent(galaxy->getSystem(unsigned(i % systemCount)));
            const float r = systemRadius * 0.7f;
            ship->position.set(randomf(-r, r), randomf(-r / 10, r / 10), randomf(-r, r));
            ship->rotation.set(0, randomf(0, 360), 0);
            if (randomf(0, 1) < float(movingShare))
                ship->velocity.set(randomf(-20, 20), 0, 30);
        }
        universeState.currentGalaxy = galaxy;
    }
    ~SyncGalaxy()
    {
        universeState.currentGalaxy = nullptr;
        galaxy->kill(true);
        universeState.galaxyTearingDown.store(false);
    }

private:
    objGalaxy* galaxy;
};

template <class Condition>
bool pump(NetworkManager& host, NetworkManager& client, Condition&& done)
{
    const auto limit = Clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (Clock::now() > limit)
            return false;
        host.update();
        client.update();
        std::this_thread::yield();
    }
    return true;
}

struct Totals {
    double passCpu = 0;
    int passes = 0;
};

// One cycle at the host's clock `now`: the player's own figures (phase 0), then the two motion passes, each read
// by the client before the next.
bool runCycle(NetworkManager& host, NetworkManager& client, uint32_t now, Totals& totals)
{
    host.sendCyclePhaseZero();
    for (uint32_t phase = 1; phase <= 2; ++phase) {
        const double started = threadCpuSeconds();
        host.sendMotionPhase(phase, now + (phase - 1) * phaseMs);
        totals.passCpu += threadCpuSeconds() - started;
        ++totals.passes;
        // The packets leave with the host's next update; a lost one is not waited for past the deadline.
        const uint64_t sent = host.motionPacketsSent;
        pump(host, client, [&] { return clientCount.packets >= sent; });
    }
    return true;
}

void BM_MotionSync(benchmark::State& state)
{
    setUpBenchProcess({640, 480});
    const std::vector<NetworkMessageRow> saved = countMotionRows();
    createSpecialEmpires();
    empire* viewer = addEmpire(1);
    viewer->seeAll = true;
    setPlayerEmpire(viewer);
    // An empire in the middle of a game keeps a few dozen statistics, each sent with phase 0.
    for (int i = 0; i < 40; ++i)
        viewer->modifyStat(L"Statistic" + std::to_wstring(i), 0, 1000.0 * (i + 1));
    SyncGalaxy galaxy(double(state.range(0)) / 100.0);

    configSettings.sConnectionPassword = "bench";
    // The host is the process's own manager: the empires send their phase-0 messages through it.
    NetworkManager& host = *netState.networkManager;
    host.motionPacketsSent = 0; // counted from this run's start, as the client's reading is
    NetworkManager client;
    host.openServer(benchPort);
    if (!host.server || !client.connectToServer("127.0.0.1", host.port)
        || !pump(host, client, [&] { return client.connected && host.playerCount() == 1; })) {
        state.SkipWithError("no connection on 127.0.0.1");
        client.shutdown();
        host.shutdown();
        restoreNetworkMessages(saved);
        return;
    }
    PeerGuid guid = unassignedGuid;
    host.forEachPlayer([&](PeerGuid g, const NetworkPlayer&) { guid = g; });
    host.getPlayer(guid).ready = true;
    host.getPlayer(guid).empire = viewer;

    uint32_t now = 1;
    Totals warmUp;
    for (int c = 0; c < cyclesPerIteration; ++c, now += cycleMs)
        runCycle(host, client, now, warmUp);

    Totals totals;
    const uint64_t packetsBefore = host.motionPacketsSent, clientPacketsBefore = clientCount.packets;
    const uint64_t clientBytesBefore = clientCount.bytes, wireBefore = host.peerLayer().statistics(guid).bytesSent;
    const double readBefore = clientCount.cpuSeconds;
    for (auto _ : state)
        for (int c = 0; c < cyclesPerIteration; ++c, now += cycleMs)
            runCycle(host, client, now, totals);

    const double seconds = double(state.iterations()) * cyclesPerIteration * cycleMs / 1000.0;
    const uint64_t sent = host.motionPacketsSent - packetsBefore;
    const uint64_t read = clientCount.packets - clientPacketsBefore;
    state.counters["bytes_per_s_per_client"] = double(clientCount.bytes - clientBytesBefore) / seconds;
    state.counters["wire_bytes_per_s"] = double(host.peerLayer().statistics(guid).bytesSent - wireBefore) / seconds;
    state.counters["packets_per_s"] = double(sent) / seconds;
    state.counters["lost_packets"] = double(sent - read);
    state.counters["pass_cpu_us"] = totals.passCpu * 1e6 / totals.passes;
    state.counters["read_cpu_us"] = (clientCount.cpuSeconds - readBefore) * 1e6 / totals.passes;
    client.shutdown();
    host.shutdown();
    restoreNetworkMessages(saved);
    setPlayerEmpire(nullptr);
    clearEmpires();
}

BENCHMARK(BM_MotionSync)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
