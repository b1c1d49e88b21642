// Object motion over the network: the host's records of moving objects (message 125), cut into packets and sent
// twice per cycle over every other system, and a client's reader that hands each sample to its replica.
#include "net/internal/object_motion.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/game_speed.h"
#include "app/network_messages.h"
#include "app/session_state.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/bit_stream.h"
#include "foundation/system_lock.h"
#include "foundation/thread_data.h"
#include "foundation/wire_encodings.h"
#include "net/NetworkManager.h"
#include "universe/fake_mobile_mover.h"
#include "universe/galaxy.h"
#include "universe/mobile_mover.h"
#include "universe/network_link.h"
#include "universe/object_registry.h"
#include "universe/universe_state.h"

namespace {

constexpr size_t normalPacketBytes = 1250, smallPacketBytes = 750, largePacketBytes = 1650;
constexpr uint32_t maxRecords = 65535;
constexpr size_t countOffsetBits = 8;
// A parent at least this large sends positions as a direction and length: 16 bits over its radius would be too
// coarse there.
constexpr float quantisedParentRadius = 4000.f;
constexpr float movingSpeedSquared = 0.01f;
// A client asks the host to check one of its own objects once per this many records it applied.
constexpr unsigned recordsPerObjectCheck = 177;
// Entries of the rest table not seen for this long belong to objects gone (or out of sight) and may go when the
// table is rebuilt.
constexpr uint32_t restForgetMs = 10000;
constexpr size_t minimumRestSlots = 1024;
// A free-flying object that comes to rest (or stands in another parent than before) sends its place with its first
// records at rest, so many of them: a client that lost the last moving records would otherwise keep it where they
// left it (a bare record at rest says nothing of where).
constexpr uint8_t placedRestRecords = 2;

enum MotionBits : uint8_t { movingBit = 1, attackBit = 2, globalBit = 4, neverSent = 0x80 };

bool underAttackForMotion(const generic_object& object) { return object.underAttackUntil > object.time; }

// The object's position, with anything not finite (our own fault, never sent on) as the parent's centre.
irr::core::vector3df finitePosition(const irr::core::vector3df& p)
{
    return std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z) ? p : irr::core::vector3df();
}

} // namespace

size_t motionPacketLimit()
{
    if (configSettings.bSmallPackets)
        return smallPacketBytes;
    return configSettings.bLargePackets ? largePacketBytes : normalPacketBytes;
}

float wrapMotionAngle(float a)
{
    if (!std::isfinite(a))
        return 0.f;
    if (a < 0)
        return a + 360.f * (std::trunc(a / -360.f) + 1.f);
    if (a >= 360.f)
        return a - 360.f * std::trunc(a / 360.f);
    return a;
}

bool isMovingForMotion(const generic_object& object)
{
    const auto* mover = dynamic_cast<const MobileMover*>(object.getMover());
    return mover && object.velocity.getLengthSQ() > movingSpeedSquared && !mover->isOrbiting();
}

// ---------------------------------------------------------------------------------------------------------------
// Writing

void startMotionPacket(MotionPacket& packet)
{
    BitStream& out = packet.out;
    out.Reset();
    out.WriteBits(motionMessage, 8);
    out.Write(uint16_t(0));
    out.Write(currentGameTime());
    out.Write(gameSpeed());
    packet.records = 0;
    packet.lastParentUID = 0;
}

bool writeObjectMotion(MotionPacket& packet, const generic_object& object, bool placed)
{
    if (object.getKind() == kindOddity)
        return false;
    BitStream& out = packet.out;
    const size_t start = out.GetWriteOffset();
    writeCompactUint(out, object.getUID());
    if (!placed && !isMovingForMotion(object)) {
        out.Write0();
    } else {
        const generic_object* parent = object.getParent();
        if (!parent) {
            out.SetWriteOffset(start);
            return false;
        }
        out.Write1();
        if (parent->getUID() == packet.lastParentUID) {
            out.Write0();
        } else {
            packet.lastParentUID = parent->getUID();
            out.Write1();
            writeCompactUint(out, parent->getUID());
        }
        const irr::core::vector3df at = finitePosition(object.position);
        if (parent->radius < quantisedParentRadius) {
            const float range = parent->radius + object.radius;
            writeQuantU16(out, at.X, -range, range);
            writeQuantU16(out, at.Y, -range, range);
            writeQuantU16(out, at.Z, -range, range);
        } else {
            out.WriteVector(at);
        }
        writeQuantU8(out, wrapMotionAngle(object.rotation.X), 0.f, 360.f);
        writeQuantU8(out, wrapMotionAngle(object.rotation.Y), 0.f, 360.f);
        writeQuantU8(out, wrapMotionAngle(object.rotation.Z), 0.f, 360.f);
    }
    out.WriteBit(underAttackForMotion(object));
    out.WriteBit(object.getFlag(objGlobalVisibility));
    return true;
}

void flushMotionPacket(MotionPacket& packet, bool final)
{
    BitStream& out = packet.out;
    if (out.GetNumberOfBytesUsed() > packet.byteLimit || packet.records >= maxRecords || final) {
        const size_t end = out.GetWriteOffset();
        out.SetWriteOffset(countOffsetBits);
        out.Write(uint16_t(packet.records));
        out.SetWriteOffset(end);
        packet.sink.sendMotionPacket(out);
        startMotionPacket(packet);
    } else if (out.GetNumberOfBitsUsed() == 0) {
        startMotionPacket(packet);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The pass

struct MotionPass::Rest {
    unsigned uid = 0; // 0: a free slot
    uint32_t sentMs = 0;
    uint32_t seenMs = 0;
    unsigned parentUID = 0; // the parent of the last pass
    uint8_t bits = neverSent;
    uint8_t placedLeft = 0; // records at rest still to send with the place
};

MotionPass::MotionPass() : rests(minimumRestSlots) {}
MotionPass::~MotionPass() = default;

void MotionPass::run(objGalaxy& galaxy, unsigned phase, std::span<const ObjectOwner* const> viewers,
                     MotionPacketSink& sink, uint32_t nowMs)
{
    MotionPacket packet{scratchBitStream(), sink, motionPacketLimit()};
    startMotionPacket(packet);
    auto seen = [&](const solarSystem& system) {
        return std::any_of(viewers.begin(), viewers.end(),
                           [&](const ObjectOwner* viewer) { return viewer && system.isSystemVisibleTo(viewer); });
    };
    // Phase 1 takes the second, fourth ... system, phase 2 the first, third ... The list may change while a system
    // is written (the galaxy's lock is not held then): the walk shifts by what it gained or lost.
    long index = phase == 1 ? 1 : 0;
    for (;;) {
        const unsigned before = galaxy.countSystemsShared();
        solarSystem* system = index >= 0 ? galaxy.grabSystemShared(unsigned(index)) : nullptr;
        if (!system)
            break;
        if (seen(*system)) {
            SystemLockGuard hold(system);
            writeSystem(packet, *system, nowMs);
        }
        releaseObject(system);
        index += 2 + (long(galaxy.countSystemsShared()) - long(before));
    }
    writeDeepSpace(packet, galaxy, nowMs);
    flushMotionPacket(packet, true);
}

void MotionPass::writeSystem(MotionPacket& packet, generic_object& system, uint32_t nowMs)
{
    for (generic_object* child : system.getChildren())
        writeOne(packet, *child, nowMs);
}

void MotionPass::writeDeepSpace(MotionPacket& packet, objGalaxy& galaxy, uint32_t nowMs)
{
    galaxy.forEachInDeepSpace([&](generic_object& object) { writeOne(packet, object, nowMs); });
}

void MotionPass::writeOne(MotionPacket& packet, const generic_object& object, uint32_t nowMs)
{
    if (object.getKind() == kindOddity)
        return;
    const Due sent = due(object, isMovingForMotion(object), nowMs);
    if (sent == Due::no || !writeObjectMotion(packet, object, sent == Due::placed))
        return;
    ++packet.records;
    flushMotionPacket(packet, false);
}

MotionPass::Due MotionPass::due(const generic_object& object, bool moving, uint32_t nowMs)
{
    const uint8_t bits = (moving ? movingBit : 0) | (underAttackForMotion(object) ? attackBit : 0)
                         | (object.getFlag(objGlobalVisibility) ? globalBit : 0);
    Rest& rest = restOf(object.getUID(), nowMs);
    rest.seenMs = nowMs;
    const unsigned parent = object.getParent() ? object.getParent()->getUID() : 0;
    const bool newParent = parent != rest.parentUID && rest.bits != neverSent;
    if (moving || newParent)
        rest.placedLeft = placedRestRecords;
    rest.parentUID = parent;
    if (!moving && !newParent && rest.bits == bits && nowMs - rest.sentMs < restRefreshMs)
        return Due::no;
    rest.bits = bits;
    rest.sentMs = nowMs;
    if (moving || rest.placedLeft == 0)
        return Due::bare;
    // Only a free flyer out of orbit: an orbit is the orbit message's, and the place would stop it on the client.
    const auto* mover = dynamic_cast<const MobileMover*>(object.getMover());
    if (!mover || mover->isOrbiting() || !object.getParent()) {
        rest.placedLeft = 0;
        return Due::bare;
    }
    --rest.placedLeft;
    return Due::placed;
}

MotionPass::Rest& MotionPass::restOf(unsigned uid, uint32_t nowMs)
{
    for (;;) {
        const size_t mask = rests.size() - 1;
        for (size_t slot = (uid * 0x9E3779B1u) & mask;; slot = (slot + 1) & mask) {
            Rest& rest = rests[slot];
            if (rest.uid == uid)
                return rest;
            if (rest.uid != 0)
                continue;
            // Half full at most, so that a probe stays short and always meets a free slot.
            if ((restsUsed + 1) * 2 > rests.size())
                break;
            ++restsUsed;
            rest = Rest{uid};
            return rest;
        }
        rebuildRests(nowMs);
    }
}

// Keeps the entries seen lately, in a table at least four times their number: the table grows with the objects in
// sight and sheds those gone, and it is rebuilt only when it fills.
void MotionPass::rebuildRests(uint32_t nowMs)
{
    std::vector<Rest> kept;
    for (const Rest& rest : rests)
        if (rest.uid != 0 && nowMs - rest.seenMs < restForgetMs)
            kept.push_back(rest);
    size_t slots = minimumRestSlots;
    while (slots < 4 * (kept.size() + 1))
        slots *= 2;
    rests.assign(slots, Rest{});
    restsUsed = kept.size();
    const size_t mask = slots - 1;
    for (const Rest& rest : kept) {
        size_t slot = (rest.uid * 0x9E3779B1u) & mask;
        while (rests[slot].uid != 0)
            slot = (slot + 1) & mask;
        rests[slot] = rest;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The host's phase

namespace {

// Every ready player gets each packet, unreliable and sequenced on the motion channel.
class ReadyPlayersSink final : public MotionPacketSink {
public:
    explicit ReadyPlayersSink(NetworkManager& network) : manager(network) {}
    void sendMotionPacket(const BitStream& packet) override
    {
        ++manager.motionPacketsSent;
        manager.motionBytesSent += packet.GetNumberOfBytesUsed();
        manager.forEachPlayer([&](PeerGuid guid, const NetworkPlayer& player) {
            if (player.ready)
                manager.send(packet, guid, motionChannel, MessageReliability::unreliableSequenced);
        });
    }

private:
    NetworkManager& manager;
};

} // namespace

void MotionPassDeleter::operator()(MotionPass* pass) const { delete pass; }

void NetworkManager::sendMotionPhase(uint32_t phase, uint32_t now)
{
    objGalaxy* galaxy = universeState.currentGalaxy;
    if (!server || !galaxy)
        return;
    if (!motion)
        motion.reset(new MotionPass);
    // The host's own empire, then each ready player's; the list keeps its storage between passes.
    motionViewers.clear();
    motionViewers.push_back(getPlayerEmpire());
    forEachPlayer([&](PeerGuid, const NetworkPlayer& player) {
        if (player.ready && player.empire)
            motionViewers.push_back(player.empire);
    });
    ReadyPlayersSink sink(*this);
    motion->run(*galaxy, phase, motionViewers, sink, now);
}

// ---------------------------------------------------------------------------------------------------------------
// Reading

namespace {

// What the reader keeps across packets; only the update thread reads messages.
struct MotionReader {
    const objGalaxy* galaxy = nullptr; // the session the clock below belongs to
    double newestClock = -std::numeric_limits<double>::infinity();
    unsigned sinceCheck = 0;
    uint64_t applied = 0;
};
MotionReader reader;

// A flag that must be there: a cut record ends the packet (ReadBit would read a missing bit as 0).
bool readFlag(BitStream& in, bool& on)
{
    if (in.GetNumberOfUnreadBits() == 0)
        return false;
    on = in.ReadBit();
    return true;
}

// One reference to an object found by UID, released with the holder.
class FoundObject {
public:
    FoundObject() = default;
    ~FoundObject() { reset(0); }
    FoundObject(const FoundObject&) = delete;
    FoundObject& operator=(const FoundObject&) = delete;
    void reset(unsigned uid)
    {
        if (object)
            releaseObject(object);
        object = uid ? getObjectByID(uid) : nullptr;
    }
    generic_object* get() const { return object; }

private:
    generic_object* object = nullptr;
};

// One record as it came, read whole before anything is applied.
struct MotionSample {
    bool moving = false;
    bool vectorForm = false;
    uint16_t position[3] = {};
    irr::core::vector3df vector;
    uint8_t angles[3] = {};
    bool underAttack = false;
    bool global = false;
};

// The record after its object reference. The parent named (or the packet's last) decides the position's form; a
// parent this client does not know leaves the rest of the packet unreadable. False on a cut record.
bool readSample(BitStream& in, FoundObject& lastParent, MotionSample& sample)
{
    if (!readFlag(in, sample.moving))
        return false;
    if (sample.moving) {
        bool named = false;
        if (!readFlag(in, named))
            return false;
        if (named) {
            uint32_t parentUID = 0;
            if (!readCompactUint(in, parentUID))
                return false;
            lastParent.reset(parentUID);
        }
        const generic_object* parent = lastParent.get();
        if (!parent)
            return false;
        sample.vectorForm = parent->radius >= quantisedParentRadius;
        if (sample.vectorForm) {
            if (!in.ReadVector(sample.vector))
                return false;
        } else if (!in.Read(sample.position[0]) || !in.Read(sample.position[1]) || !in.Read(sample.position[2])) {
            return false;
        }
        if (!in.ReadBits(sample.angles[0], 8) || !in.ReadBits(sample.angles[1], 8) || !in.ReadBits(sample.angles[2], 8))
            return false;
    }
    return readFlag(in, sample.underAttack) && readFlag(in, sample.global);
}

// The system lock the reader holds between records, switched to the system each replica lies in (a deep-space
// cell in deep space). While held it is the thread's home system: a lock taken inside (a new parent's) gives it up
// for the time rather than wait holding it, and the replica's motion reads as this thread's own.
class HeldSystemLock {
public:
    HeldSystemLock() : formerHome(threadData().homeSystem) {}
    ~HeldSystemLock() { release(); }
    HeldSystemLock(const HeldSystemLock&) = delete;
    HeldSystemLock& operator=(const HeldSystemLock&) = delete;

    // The object may move while the lock is awaited: the one it lies under then is taken.
    void holdFor(const generic_object& object)
    {
        for (;;) {
            SystemLockable* wanted = object.enclosingSystem();
            if (wanted == held)
                return;
            release();
            if (!wanted)
                return;
            lockSystem(wanted, false);
            held = wanted;
            threadData().homeSystem = wanted;
        }
    }
    void release()
    {
        if (held)
            unlockSystem(held);
        held = nullptr;
        threadData().homeSystem = formerHome;
    }

private:
    SystemLockable* const formerHome;
    SystemLockable* held = nullptr;
};

float unquantise(uint32_t q, float low, float high, uint32_t steps)
{
    return float(double(low) + (double(high) - low) * (double(q) / steps));
}

// A moving record: a replica in another system than the record's parent moves there first (positions are relative
// to it), then the sample goes to the mover, out of any orbit.
void applyMovingSample(generic_object& object, FakeMobileMover& mover, generic_object& parent,
                       const MotionSample& sample, HeldSystemLock& held, double clock)
{
    bool moved = false;
    const int parentKind = parent.getKind();
    if (object.getParent() != &parent && (parentKind == kindSystem || parentKind == kindGalaxy)) {
        object.setParent(&parent);
        held.holdFor(object);
        moved = true;
    }
    irr::core::vector3df at = sample.vector;
    if (!sample.vectorForm) {
        const float range = parent.radius + object.radius;
        at.set(unquantise(sample.position[0], -range, range, 65535),
               unquantise(sample.position[1], -range, range, 65535),
               unquantise(sample.position[2], -range, range, 65535));
    }
    if (!std::isfinite(at.X) || !std::isfinite(at.Y) || !std::isfinite(at.Z))
        return; // a damaged length: the replica keeps its course
    const irr::core::vector3df rotation(unquantise(sample.angles[0], 0, 360, 255),
                                        unquantise(sample.angles[1], 0, 360, 255),
                                        unquantise(sample.angles[2], 0, 360, 255));
    if (moved)
        object.position = at;
    mover.stopOrbit();
    mover.applyUpdate(at, rotation, clock);
}

void applySample(generic_object& object, generic_object* parent, const MotionSample& sample, HeldSystemLock& held,
                 double clock)
{
    held.holdFor(object);
    // Only replicas follow samples; an object with any other mover takes the two bits alone.
    if (auto* mover = dynamic_cast<FakeMobileMover*>(object.getMover())) {
        if (sample.moving && parent)
            applyMovingSample(object, *mover, *parent, sample, held, clock);
        else if (!sample.moving)
            mover->applyUpdate(object.position, object.rotation, clock);
    }
    object.setUnderAttack(sample.underAttack);
    object.setFlag(objGlobalVisibility, sample.global);
    ++reader.applied;
    if (++reader.sinceCheck >= recordsPerObjectCheck) {
        const empire* player = getPlayerEmpire();
        if (player && object.getOwner() == player)
            networkLink->requestObjectSync(&object);
        reader.sinceCheck = 0;
    }
}

// Speed changes of the host (a pause, a new speed) take at once; between them the clock message's catch-up speed
// stays, which setting the host's speed twice a cycle would undo.
void followHostSpeed(double speed)
{
    if (appState.realSpeedFactor.load(std::memory_order_acquire) == speed)
        return;
    setGameSpeed(speed);
    appState.realSpeedFactor.store(speed, std::memory_order_release);
}

} // namespace

bool readMotionPacket(BitStream& in, empire*)
{
    // A new session's clock starts again: the newest clock read belongs to the galaxy it was read in.
    if (reader.galaxy != universeState.currentGalaxy) {
        resetMotionReader();
        reader.galaxy = universeState.currentGalaxy;
    }
    uint16_t count = 0;
    double clock = 0, speed = 0;
    if (!in.Read(count) || !in.Read(clock) || std::isnan(clock) || clock < reader.newestClock)
        return false;
    if (!in.Read(speed) || !std::isfinite(speed))
        return false;
    reader.newestClock = clock;
    followHostSpeed(speed);
    HeldSystemLock held;
    FoundObject lastParent, object;
    for (unsigned i = 0; i < count; ++i) {
        uint32_t uid = 0;
        MotionSample sample;
        if (!readCompactUint(in, uid) || !readSample(in, lastParent, sample))
            break;
        object.reset(uid);
        const generic_object* found = object.get();
        const int kind = found ? found->getKind() : kindObject;
        if (found && kind != kindSystem && kind != kindGalaxy && kind != kindOddity)
            applySample(*object.get(), lastParent.get(), sample, held, clock);
    }
    return true;
}

void resetMotionReader()
{
    reader = MotionReader{};
}

uint64_t motionRecordsApplied() { return reader.applied; }

void registerMotionMessages()
{
    registerNetworkMessage({motionMessage, MessageSide::client, "ID_MOTION", "net",
                            MessageReliability::unreliableSequenced, motionChannel, MessagePriority::high,
                            MessageSender::host, readMotionPacket});
}
