// The common part of every object's save record: what the tree loader reads before it builds the object.
#pragma once
#include <irrlicht/vector3d.h>

#include <cstdint>
#include <string>

class SaveFileReader;
class generic_object;

// Presence flags of a record: which optional fields follow and which object flags are set.
enum ObjectRecordFlag : uint16_t {
    recordStates = 0x1,
    recordBuildQueue = 0x2,
    recordAI = 0x4,
    recordMover = 0x8,
    recordImportant = 0x10,
    recordOwner = 0x20,
    recordRepeatQueue = 0x40,
    recordGlobalVisibility = 0x80,
    recordPauseQueue = 0x100,
    recordHighFlags = 0x200,
    recordTimedEffects = 0x400,
    recordRally = 0x800,
};

// The fields of a record up to and including the owner: the class needs the owner before it is built.
struct ObjectRecordHead {
    uint32_t uid = 0;
    std::wstring name;
    float radius = 1;
    double baseMass = 1;
    irr::core::vector3df position, rotation, velocity;
    float cargoUsed = 0, cargoCapacity = 0, bayCapacity = 0;
    uint16_t presence = 0;
    uint32_t highFlags = 0; // already shifted into the upper half
    uint8_t ownerID = 255;
};

// Reads the head after the kind. A position, rotation or velocity value that is not a finite number within
// +-1e32 becomes 0.1, so that a damaged file cannot put NaN into the simulation. Throws {4, "Unexpected EOF"}.
ObjectRecordHead readObjectRecordHead(SaveFileReader& in);

// Queues the fix-up that gives the object its rally object once the whole tree is read (nothing when no object
// has the UID then). The step holds a reference on the object.
void queueRallyStep(generic_object* object, uint32_t rallyUID);
