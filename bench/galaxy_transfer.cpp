// A joining client receives the galaxy: a new game of 150 systems (the spiral map, the default empires) made under
// the null driver, then sent to a client on 127.0.0.1.
//
// BM_GalaxyTransfer: the host sends the set-up, every object's record and the progress as its transfer thread does;
//   the client reads the progress until 1.0 (its records are counted, not built: client and host share this
//   process's registry). Counters: host_ms, the host's writing and queueing of everything; client_ms, from the
//   host's start to the client's progress 1.0; records and KiB received.
// BM_ReadGalaxyRecords: the client's building of the replicas from the same records, in a registry of its own
//   (the host's galaxy is gone by then): the time to read every record.
// Build Release (a build-release folder) for figures.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "app/ISessionEmpires.h"
#include "app/ISessionUniverse.h"
#include "app/game_settings.h"
#include "app/network_messages.h"
#include "app/new_game.h"
#include "app/config_settings.h"
#include "bench/bench_process.h"
#include "foundation/bit_stream.h"
#include "foundation/localisation.h"
#include "foundation/thread_data.h"
#include "net/NetworkManager.h"
#include "script/script_engines.h"
#include "script/script_loader.h"
#include "universe/galaxy.h"
#include "universe/galaxy_gas.h"
#include "universe/object_creation.h"
#include "universe/object_registry.h"
#include "universe/planet_types.h"
#include "universe/universe_state.h"

namespace {

constexpr uint16_t nettestPort = 12107; // a game port of 127.0.0.1 for the bench alone
using Clock = std::chrono::steady_clock;

std::atomic<float> progress{0.f};
std::atomic<unsigned> recordsSeen{0};
std::atomic<size_t> bytesSeen{0};

bool countRecord(BitStream& in, empire*)
{
    recordsSeen.fetch_add(1);
    bytesSeen.fetch_add((in.GetNumberOfUnreadBits() + 15) / 8);
    return true;
}

bool readProgress(BitStream& in, empire*)
{
    float value = 0;
    bytesSeen.fetch_add(5);
    if (in.Read(value))
        progress.store(value);
    return true;
}

// The client's side of the table for this bench: the records counted, the progress read, the rest dropped.
void useCountingClientRows()
{
    forgetNetworkMessages();
    using R = MessageReliability;
    registerNetworkMessage({123, MessageSide::client, "ID_OBJECT_CREATE", "bench", R::reliableOrdered, 4,
                            MessagePriority::medium, MessageSender::host, countRecord});
    registerNetworkMessage({121, MessageSide::client, "ID_LOAD_PROGRESS", "bench", R::reliableOrdered, 0,
                            MessagePriority::medium, MessageSender::host, readProgress});
}

void makeHostGame()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    setUpBenchProcess({1024, 768});
    loadPlanetTypes("Game Data/PlanetTypes.xml");
    loadLocaleTables("english");
    setGameSetting(L"SYSTEM_COUNT", 150.f);
    setGameSetting(L"SEED", 1234);
    setUpScriptEngines(false);
    initThreadData();
    setupNewGame("Maps/spiral.as");
    sessionUniverse->finishGalaxySetup(true);
    appState.galaxyLive.store(true);
}

template <class Condition>
bool pump(NetworkManager& host, NetworkManager& client, Condition&& done)
{
    const auto limit = Clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (Clock::now() > limit)
            return false;
        host.update();
        client.update();
    }
    return true;
}

void BM_GalaxyTransfer(benchmark::State& state)
{
    makeHostGame();
    useCountingClientRows();
    configSettings.sConnectionPassword = "bench";
    NetworkManager host, client;
    host.maxPlayers = 4;
    host.openServer(nettestPort);
    if (!host.server || !client.connectToServer("127.0.0.1", host.port)
        || !pump(host, client, [&] { return client.connected && host.playerCount() == 1; })) {
        state.SkipWithError("no connection on 127.0.0.1");
        return;
    }
    PeerGuid player = unassignedGuid;
    host.forEachPlayer([&](PeerGuid guid, const NetworkPlayer&) { player = guid; });
    double hostMs = 0, clientMs = 0;
    for (auto _ : state) {
        progress.store(0.f);
        recordsSeen.store(0);
        bytesSeen.store(0);
        // What the host's transfer thread does once processing is paused: the galaxy and its end (the set-up before
        // them, a few hundred bytes of empire records, is left out).
        const auto started = Clock::now();
        BitStream out;
        sendGalaxy([&](BitStream& message, unsigned char channel) {
            host.send(message, player, channel, MessageReliability::reliableOrdered);
        });
        out.Reset();
        out.WriteBits(121u, 8);
        out.Write(1.f);
        host.send(out, player, 0, MessageReliability::reliableOrdered);
        hostMs += std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        if (!pump(host, client, [] { return progress.load() >= 1.f; })) {
            state.SkipWithError("the galaxy never arrived");
            return;
        }
        clientMs += std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    }
    state.counters["host_ms"] = hostMs / double(state.iterations());
    state.counters["client_ms"] = clientMs / double(state.iterations());
    state.counters["records"] = double(recordsSeen.load());
    state.counters["KiB"] = double(bytesSeen.load()) / 1024.0;
    client.shutdown();
    host.shutdown();
}

void BM_ReadGalaxyRecords(benchmark::State& state)
{
    makeHostGame();
    std::vector<std::vector<unsigned char>> records;
    sendGalaxy([&](BitStream& message, unsigned char) {
        const unsigned char* data = message.GetData();
        if (message.GetNumberOfBitsUsed() >= 8 && data[0] == 123)
            records.emplace_back(data, data + (message.GetNumberOfBitsUsed() + 7) / 8);
    });
    for (auto _ : state) {
        state.PauseTiming();
        objGalaxy* galaxy = universeState.currentGalaxy;
        universeState.currentGalaxy = nullptr;
        galaxy->kill(true);
        releaseObject(galaxy);
        clearGalaxyGasSprites();
        universeState.galaxyTearingDown = false;
        clearObjectRegistry();
        sessionUniverse->makeEmptyGalaxy();
        state.ResumeTiming();
        for (const auto& bytes : records) {
            BitStream in(bytes.data(), bytes.size(), false);
            uint8_t id = 0;
            in.ReadBits(id, 8);
            readObjectCreation(in);
        }
    }
    state.counters["records"] = double(records.size());
    state.counters["objects"] = double(registeredObjectCount());
}

BENCHMARK(BM_GalaxyTransfer)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ReadGalaxyRecords)->Unit(benchmark::kMillisecond)->Iterations(5);

}

BENCHMARK_MAIN();
