// The galaxy a joining client receives: its request, the host's transfer threads, the set-up and the progress.
#include "net/internal/galaxy_transfer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/app_state.h"
#include "app/game_speed.h"
#include "app/network_messages.h"
#include "app/session_state.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/session_records.h"
#include "foundation/bit_stream.h"
#include "foundation/log.h"
#include "net/NetworkManager.h"
#include "net/internal/player_empires.h"
#include "net/internal/session_messages.h"
#include "universe/object_creation.h"
#include "universe/system_processing.h"
#include "universe/universe_state.h"

namespace {

constexpr uint8_t galaxyRequestMessage = 115;
constexpr uint8_t gameSetupMessage = 120;
constexpr uint8_t loadProgressMessage = 121;
constexpr uint8_t transferChannel = 0;

// Transfers running in this process: processing stays paused while any runs.
std::atomic<int> transferCount{0};

uint32_t realMilliseconds()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Test hook QUORVANE_TEST_TRANSFER_PAUSE_MS: milliseconds of rest after each system's progress, so that a test
// sees a joining client's bar fill.
unsigned transferPauseForTest()
{
    const char* value = std::getenv("QUORVANE_TEST_TRANSFER_PAUSE_MS");
    return value ? unsigned(std::strtoul(value, nullptr, 10)) : 0u;
}

void writeProgress(BitStream& out, float progress)
{
    out.Reset();
    out.WriteBits(loadProgressMessage, 8);
    out.Write(progress);
}

// The galaxy is the host's running game's: a host loading its own game has none to send yet.
objGalaxy* waitForRunningGalaxy(const std::atomic<bool>& cancelled)
{
    while (!cancelled.load(std::memory_order_acquire)) {
        if (appState.galaxyLive.load(std::memory_order_acquire) && universeState.currentGalaxy)
            return universeState.currentGalaxy;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
}

void sendWholeGalaxy(NetworkManager& manager, PeerGuid player, const std::atomic<bool>& cancelled)
{
    const uint32_t started = realMilliseconds();
    logPrint("Sending galaxy...\n");
    BitStream out;
    writeGameSetup(out);
    manager.send(out, player, transferChannel, MessageReliability::reliableOrdered);
    // A player who left gets nothing more; the walk ends on its own.
    const unsigned pause = transferPauseForTest();
    sendGalaxy([&](BitStream& message, unsigned char channel) {
        if (cancelled.load(std::memory_order_acquire))
            return;
        manager.send(message, player, channel, MessageReliability::reliableOrdered);
        if (pause && message.GetNumberOfBitsUsed() >= 8 && message.GetData()[0] == loadProgressMessage)
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    });
    writeProgress(out, 1.f);
    manager.send(out, player, transferChannel, MessageReliability::reliableOrdered);
    logPrint("Done sending galaxy...(%ums)\n", realMilliseconds() - started);
}

void runTransfer(NetworkManager& manager, PeerGuid player, const std::atomic<bool>& cancelled)
{
    objGalaxy* galaxy = waitForRunningGalaxy(cancelled);
    if (!galaxy)
        return;
    if (transferCount.fetch_add(1) == 0)
        pauseSystemProcessing(*galaxy);
    sendWholeGalaxy(manager, player, cancelled);
    if (transferCount.fetch_sub(1) == 1)
        resumeSystemProcessing(*galaxy);
}

// A host: a player asks for the galaxy. One transfer per player, at most the game's player limit at once.
bool readGalaxyRequest(BitStream&, empire*)
{
    NetworkManager* manager = NetworkManager::dispatching();
    if (!manager || !manager->server)
        return false;
    return manager->startGalaxyTransfer(manager->currentSender());
}

// A client: the set-up of the game it joins. The empires come first; its own empire is the spectator's until the
// host names another.
bool readGameSetup(BitStream& in, empire*)
{
    NetworkManager* manager = NetworkManager::dispatching();
    double clock = 0, speed = 1;
    uint8_t count = 0;
    if (!in.Read(clock) || !in.Read(speed) || !in.ReadBits(count, 8))
        return false;
    appState.galaxyProgress.store(0.f, std::memory_order_release);
    setGameTime(clock);
    setGameSpeed(speed);
    // A refused record (an empire this side has already, as the special ones) is read past; after a cut every
    // later read fails at once.
    for (unsigned i = 0; i < count; ++i)
        readEmpireSetupRecord(in);
    empire& spectator = spectatorEmpire();
    setPlayerEmpire(&spectator);
    setActiveEmpire(&spectator);
    if (manager)
        manager->localPlayer.empire = &spectator;
    uint16_t version = 0;
    const bool read = in.Read(version);
    if (read && version == protocolVersion)
        return true;
    if (manager)
        manager->onIncompatibleSetup();
    return true;
}

// A client: how far the galaxy has come. It only grows.
bool readLoadProgress(BitStream& in, empire*)
{
    float progress = 0;
    if (!in.Read(progress) || !(progress >= 0.f))
        return false;
    float now = appState.galaxyProgress.load(std::memory_order_acquire);
    while (progress > now && !appState.galaxyProgress.compare_exchange_weak(now, std::min(progress, 1.f))) {
    }
    return true;
}

// A host: the player has built the galaxy.
bool readGalaxyLoaded(BitStream&, empire*)
{
    NetworkManager* manager = NetworkManager::dispatching();
    if (!manager || !manager->server)
        return false;
    manager->onPlayerLoaded(manager->currentSender());
    return true;
}

} // namespace

bool GalaxyTransfers::start(NetworkManager& manager, PeerGuid player, unsigned limit)
{
    std::lock_guard hold(lock);
    reapEnded();
    if (transfers.size() >= limit)
        return false;
    for (const auto& transfer : transfers)
        if (transfer->player == player)
            return false;
    auto transfer = std::make_unique<Transfer>();
    transfer->player = player;
    Transfer& t = *transfer;
    startThread(
        [&manager, &t] {
            runTransfer(manager, t.player, t.cancelled);
            t.done.store(true, std::memory_order_release);
        },
        t.thread, true);
    if (t.thread.empty())
        return false;
    transfers.push_back(std::move(transfer));
    return true;
}

void GalaxyTransfers::cancel(PeerGuid player)
{
    std::lock_guard hold(lock);
    for (const auto& transfer : transfers)
        if (transfer->player == player)
            transfer->cancelled.store(true, std::memory_order_release);
}

void GalaxyTransfers::stopAll()
{
    std::vector<std::unique_ptr<Transfer>> ending;
    {
        std::lock_guard hold(lock);
        ending.swap(transfers);
    }
    for (const auto& transfer : ending)
        transfer->cancelled.store(true, std::memory_order_release);
    for (const auto& transfer : ending)
        transfer->thread.join();
}

size_t GalaxyTransfers::running()
{
    std::lock_guard hold(lock);
    reapEnded();
    return transfers.size();
}

void GalaxyTransfers::reapEnded()
{
    for (auto at = transfers.begin(); at != transfers.end();) {
        if ((*at)->done.load(std::memory_order_acquire)) {
            (*at)->thread.join();
            at = transfers.erase(at);
        } else {
            ++at;
        }
    }
}

void writeGameSetup(BitStream& out)
{
    out.Reset();
    out.WriteBits(gameSetupMessage, 8);
    out.Write(currentGameTime());
    out.Write(gameSpeed());
    const int count = std::clamp(getEmpireCount(), 0, 255);
    out.WriteBits(unsigned(count), 8);
    for (int i = 0; i < count; ++i)
        writeEmpireSetupRecord(out, *getEmpire(i));
    out.Write(protocolVersion);
}

void registerGalaxyTransferMessages()
{
    using R = MessageReliability;
    registerNetworkMessage({galaxyRequestMessage, MessageSide::host, "ID_GALAXY_REQUEST", "net", R::reliableOrdered,
                            transferChannel, MessagePriority::medium, MessageSender::anyPlayer, readGalaxyRequest});
    registerNetworkMessage({gameSetupMessage, MessageSide::client, "ID_GAME_SETUP", "net", R::reliableOrdered,
                            transferChannel, MessagePriority::medium, MessageSender::host, readGameSetup});
    registerNetworkMessage({loadProgressMessage, MessageSide::client, "ID_LOAD_PROGRESS", "net", R::reliableOrdered,
                            transferChannel, MessagePriority::medium, MessageSender::host, readLoadProgress});
    registerNetworkMessage({loadProgressMessage, MessageSide::host, "ID_LOAD_PROGRESS", "net", R::reliableOrdered,
                            transferChannel, MessagePriority::medium, MessageSender::anyPlayer, readGalaxyLoaded});
}
