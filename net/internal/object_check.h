// The object check (message 126): a client's digest of one of its replicas, the host's answer with the real
// object's state, and the client applying that state to the replica.
#pragma once
#include <cstddef>
#include <cstdint>

class BitStream;
class empire;
class generic_object;
class objHabitation;

constexpr uint8_t objectCheckMessage = 126;
// The host's answer: unreliable, on a channel of its own.
constexpr uint8_t objectStateChannel = 1;
constexpr uint8_t objectDigestChannel = 0;

// Structure lists longer than this end the reading of an answer (no planet holds that many).
constexpr uint32_t longestStructureList = 2048;
// A digest's damage that lies this close to the host's own gets the subsystems without their hit points.
constexpr float damageTolerance = 0.1f;

// The client's digest of a replica, id and UID first, into `out` (reset by the caller). The caller holds the
// object's lock.
void writeObjectDigest(generic_object& object, BitStream& out);
// The host's answer, id and UID first, into `answer` (reset by the caller). `digest` is positioned right after the
// digest's UID; the digest's fields are read from it where the answer needs them (missing ones read as 0). The caller
// holds the object's lock.
void writeObjectState(generic_object& object, BitStream& answer, BitStream& digest);
// The client applies an answer, positioned right after its UID, to the replica, part by part. A part the answer
// cannot hold ends the reading and leaves that part and all later ones as they were. False when the answer ended
// early. The caller holds the object's lock.
bool applyObjectState(generic_object& object, BitStream& in);

// What both ends compare of a planet's structures: a structure's level (its instance's, truncated; 0 without one)
// and the sum of them all (wrapping).
uint32_t structureLevel(const objHabitation& planet, size_t index);
uint32_t structureLevelTotal(const objHabitation& planet);
// What both ends compare of a ship's damage: the maximum minus the value of its state "Damage" (0 without one).
// The caller holds the object's lock.
float damageLeft(generic_object& object);

// Whether the host answers a check of the object from a player of `viewer`: the empire owns it, or sees the solar
// system it lies in. The caller holds the object's lock.
bool mayCheckObject(generic_object& object, const empire* viewer);

// The two rows of message 126 (the net library's registration).
void registerObjectCheckMessages();
