// Message 138 as the movers use it: an orbit started (sub-code 3) or stopped (sub-code 4), and the orbit block.
// Sub-code 5 is a new name, written by the host's rename.
#pragma once
#include <cstdint>

#include <irrlicht/vector3d.h>

#include "universe/orbit_mover.h"

class BitStream;
class generic_object;

constexpr uint8_t objectUpdateMessage = 138;
enum ObjectUpdateCode : uint8_t { orbitStartedCode = 3, orbitStoppedCode = 4, objectNameCode = 5 };

// The 40-byte orbit block, reversed as one block by the stream's byte-order rule (also part of the object-creation
// record). The reader fails on a short stream with `block` untouched.
void writeOrbitBlock(BitStream& out, const OrbitBlock& block);
bool readOrbitBlock(BitStream& in, OrbitBlock& block);

// One received orbit change. The UIDs are as sent; 0 names no object.
struct OrbitChange {
    uint32_t objectUID = 0;
    uint8_t subCode = 0;
    OrbitBlock block{};            // sub-code 3 only
    irr::core::vector3df offset;   // sub-code 3 only
    uint32_t centreUID = 0;        // sub-code 3 only
};

// The whole message: id, the object reference, the sub-code and, for sub-code 3, the block, offset and centre.
void writeOrbitStarted(BitStream& out, uint32_t objectUID, const OrbitOtherMover& orbit);
void writeOrbitStopped(BitStream& out, uint32_t objectUID);
// Reads a whole message. False for a short message, another message id or another sub-code: the caller drops it.
bool readOrbitChange(BitStream& in, OrbitChange& change);
// For a dispatcher that has read the id, the object and the sub-code itself: the fields that follow.
bool readOrbitChangeFields(BitStream& in, OrbitChange& change);

// Client: under the object's lock, starts or stops the orbit of the object's replica mover (or of the mover its
// carrier keeps while it is docked). False when the object is unknown or has no replica mover.
bool applyOrbitChange(const OrbitChange& change);

// Server side: when a network game runs, builds the message in the calling thread's scratch stream and sends it to
// every peer. Nothing in a single-player game.
void broadcastOrbitStarted(const generic_object& object, const OrbitOtherMover& orbit);
void broadcastOrbitStopped(const generic_object& object);
