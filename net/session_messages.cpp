// The clock and player-name messages of a host's cycle, and a client's readers of them.
#include "net/internal/session_messages.h"

#include <string>

#include "app/app_state.h"
#include "app/game_speed.h"
#include "app/network_messages.h"
#include "app/session_state.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/empire_wire.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "net/NetworkManager.h"

namespace {

// Keeps a client's clock, speed and player names in step with the host's. The host fills a stream
// with one of the writers, and the registered reader takes the fields in the same order after the
// message id, so both must change together. A clock message either sets the client's clock or
// bends its speed until the clocks meet. The protocol version is only read here and handed to the
// network manager.
constexpr uint8_t timeSyncMessage = 122;
constexpr uint8_t playerNamesMessage = 140;
constexpr uint8_t playerNamesKind = 1;
constexpr uint8_t protocolVersionMessage = 143;
// The clock a client follows is the host's a quarter of a game second (at its speed) behind: what the message
// took to arrive.
constexpr double travelSeconds = 0.25;

} // namespace

void writeTimeSync(BitStream& out, bool setClock)
{
    out.Reset();
    out.WriteBits(timeSyncMessage, 8);
    out.WriteBits(setClock ? 1u : 0u, 1);
    out.Write(currentGameTime());
    // Read once, so the speed sent and the paused bit after it cannot disagree.
    const double speed = gameSpeed();
    out.Write(speed);
    out.WriteBits(speed <= 0 ? 1u : 0u, 1);
}

void writePlayerNames(BitStream& out)
{
    out.Reset();
    out.WriteBits(playerNamesMessage, 8);
    out.WriteBits(playerNamesKind, 8);
    // The count travels in one byte, so empires past the first 255 are left out. A negative count
    // is written as 0, and the loop then writes nothing.
    const int count = std::min(getEmpireCount(), 255);
    out.WriteBits(unsigned(std::max(count, 0)), 8);
    for (int i = 0; i < count; ++i) {
        const empire* e = getEmpire(i);
        // A missing empire still takes its place, with an empty name, so that the number of
        // records matches the count.
        writeEmpireRef(out, e);
        writeWideString(out, e ? e->getPlayerName() : std::wstring());
    }
}

bool readTimeSync(BitStream& in, empire*)
{
    const bool setClock = in.ReadBit();
    double hostClock = 0;
    if (in.Read(hostClock)) {
        double hostSpeed = 1.0;
        const bool speedRead = in.Read(hostSpeed);
        // At host clock 100 and speed 2 the target is 99.5; at speed 0 it is the host's clock
        // itself.
        const double target = hostClock - travelSeconds * hostSpeed;
        double factor = 1.0;
        if (setClock) {
            setGameTime(target);
        } else {
            const double clock = currentGameTime();
            // A client ahead slows down and one behind speeds up, in proportion to the gap: clock
            // 12 against target 10 gives 1/3, clock 8 gives 3, and equal clocks give 1.
            factor = clock > target ? 1.0 / (clock - target + 1.0) : target - clock + 1.0;
        }
        if (speedRead) {
            setGameSpeed(factor * hostSpeed);
            // This keeps the host's own speed, while the game runs at the corrected one.
            appState.realSpeedFactor.store(hostSpeed, std::memory_order_release);
        }
    }
    // The paused bit: a paused host sends speed 0, which the step above already holds the clock at.
    in.ReadBit();
    return true;
}

bool readPlayerNames(BitStream& in, empire*)
{
    uint8_t kind = 0, count = 0;
    if (!in.ReadBits(kind, 8) || !in.ReadBits(count, 8) || kind != playerNamesKind)
        return false;
    for (unsigned i = 0; i < count; ++i) {
        empire* named = nullptr;
        std::wstring name;
        if (!readEmpireRef(in, named) || !readWideString(in, name))
            return i > 0; // a cut list keeps the names read before the cut
        // The name is read even for an empire this client does not list, which keeps the stream in
        // place for the next record.
        if (isListedValidEmpire(named))
            named->setPlayerName(name);
    }
    return true;
}

bool readProtocolVersion(BitStream& in, empire*)
{
    NetworkManager* manager = NetworkManager::dispatching();
    if (!manager)
        return false;
    uint16_t version = 0;
    const bool read = in.Read(version);
    // The manager is told even when the version could not be read; the flag lets it tell that from
    // a real 0.
    manager->onProtocolVersion(version, read);
    return read;
}

void registerSessionMessages()
{
    registerNetworkMessage({protocolVersionMessage, MessageSide::client, "ID_PROTOCOL_VERSION", "net",
                            MessageReliability::reliable, 0, MessagePriority::medium, MessageSender::host,
                            readProtocolVersion});
    // Unreliable and sequenced: a lost clock is not sent again, and one overtaken by a newer is
    // dropped, since an old clock would pull the client back.
    registerNetworkMessage({timeSyncMessage, MessageSide::client, "ID_TIME_SYNC", "net",
                            MessageReliability::unreliableSequenced, 5, MessagePriority::high, MessageSender::host,
                            readTimeSync});
    registerNetworkMessage({playerNamesMessage, MessageSide::client, "ID_PLAYER_NAMES", "net",
                            MessageReliability::reliable, 6, MessagePriority::medium, MessageSender::host,
                            readPlayerNames});
}
