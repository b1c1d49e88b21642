// The motion records of a host's cycle (message 125): the record writer, the packets cut at the configured size,
// the pass over every other system, and a client's reader that hands the samples to its replicas.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class BitStream;
class empire;
class generic_object;
class objGalaxy;
class ObjectOwner;

constexpr uint8_t motionMessage = 125;
constexpr uint8_t motionChannel = 2;

// Where finished motion packets go: every ready player of a host, or a test's list.
class MotionPacketSink {
public:
    // The packet is complete (its count patched in); the sink copies what it keeps before returning.
    virtual void sendMotionPacket(const BitStream& packet) = 0;

protected:
    ~MotionPacketSink() = default;
};

// One packet being filled: its stream (the thread's scratch stream in a pass), its record count, the parent the
// last record named (0: none yet, so the next moving record names its parent) and where it goes.
struct MotionPacket {
    BitStream& out;
    MotionPacketSink& sink;
    size_t byteLimit;
    uint32_t records = 0;
    unsigned lastParentUID = 0;
};

// 1250 bytes; 750 with bSmallPackets, 1650 with bLargePackets (the small one wins).
size_t motionPacketLimit();

// {125, count 0, game clock, game speed}: the head of a new packet, the stream reset first.
void startMotionPacket(MotionPacket& packet);
// Appends the object's record: its reference, the moving bit, for a moving object the parent (when it differs from
// the packet's last) and its position and rotation, then the under-attack bit and flag 0x10. `placed`: an object at
// rest is written as a moving one is, with its place (a record the reader takes as a sample where it stands).
// Comets and asteroids, and a placed or moving object without a parent, write nothing: false. The caller holds the
// lock of the object's system.
bool writeObjectMotion(MotionPacket& packet, const generic_object& object, bool placed = false);
// After each record, and with `final` at the end of a pass: a packet past its byte limit, at 65535 records or at
// the end of the pass gets its count and leaves, and a new one starts (so a pass always sends one, records or
// not). An empty stream gets its head.
void flushMotionPacket(MotionPacket& packet, bool final);

// Whether the motion record calls the object moving: a free-flight mover of the host's simulation that moves
// faster than 0.1 and is not held in an orbit.
bool isMovingForMotion(const generic_object& object);
// An angle in degrees wrapped into [0, 360] as the record sends it (-90 gives 270, 720 gives 0); NaN gives 0.
float wrapMotionAngle(float degrees);

// The host's motion pass of one cycle phase and its bookkeeping, kept between passes so that no pass allocates.
//
// Relief: a record of an object at rest tells nothing new until the object moves, is attacked or changes flag 0x10.
// Such an object is sent when it comes to rest (or first appears) and then every `restRefreshMs` against a lost
// packet; a moving object and any change of those bits are sent at once. The wire and the reader are the same.
// A free flyer's first two records at rest (after moving, or in a new parent, which is sent at once) carry its place,
// in the moving form.
class MotionPass {
public:
    static constexpr uint32_t restRefreshMs = 2000;

    MotionPass();
    ~MotionPass();
    MotionPass(const MotionPass&) = delete;
    MotionPass& operator=(const MotionPass&) = delete;

    // Phase 1 takes the galaxy's second, fourth ... system, phase 2 the first, third ...; either takes every
    // object in deep space. A system is taken when one of the viewers (the host's empire and the ready players'
    // empires; nulls are skipped) sees it. `nowMs` is the host's real clock in milliseconds. The update thread:
    // it takes one system lock at a time and writes into its scratch stream.
    void run(objGalaxy& galaxy, unsigned phase, std::span<const ObjectOwner* const> viewers, MotionPacketSink& sink,
             uint32_t nowMs);

private:
    struct Rest;
    enum class Due { no, bare, placed };
    Due due(const generic_object& object, bool moving, uint32_t nowMs);
    Rest& restOf(unsigned uid, uint32_t nowMs);
    void rebuildRests(uint32_t nowMs);
    void writeSystem(MotionPacket& packet, generic_object& system, uint32_t nowMs);
    void writeDeepSpace(MotionPacket& packet, objGalaxy& galaxy, uint32_t nowMs);
    void writeOne(MotionPacket& packet, const generic_object& object, uint32_t nowMs);

    // An open-addressed table by UID (0: a free slot), grown and pruned of objects not seen for a while only when
    // it fills: no allocation in a pass otherwise.
    std::vector<Rest> rests;
    size_t restsUsed = 0;
};

// A client's reader of message 125 (a row of the message table), the stream after the id. A packet with a NaN
// clock, or one older than the newest already read, is dropped whole; a cut packet ends where it is cut (the
// records before stay applied). Samples are applied under the lock of the system the replica lies in.
bool readMotionPacket(BitStream& in, empire* sender);
// Forgets the newest packet clock and the record counter (a new session; the tests).
void resetMotionReader();
// Records applied to a known replica since the reader's last reset.
uint64_t motionRecordsApplied();

// Registers the row (the library's registration).
void registerMotionMessages();
