// The commands that universe natives send from scripts, and the handlers on the side that receives them: a client's
// object commands (139), queue settings (118) and construction requests (117) on the host, and the host's renames
// (138, sub-code 5) on clients.
#pragma once
#include <cstdint>

class BitStream;
class empire;

constexpr uint8_t constructionMessage = 117;
constexpr uint8_t queueSettingMessage = 118;
constexpr uint8_t planetToggleMessage = 136;
constexpr uint8_t objectCommandMessage = 139;
// Message 138 (`objectUpdateMessage`): the sub-code of a new name.
constexpr uint8_t objectNameCode = 5;

// Message 139: id, sub-code, object, then the sub-code's fields.
enum ObjectCommandCode : uint8_t {
    cmdUndockAll = 1,    // nothing
    cmdStance = 2,       // 8-bit stance
    cmdParked = 3,       // 1 bit
    cmdCeaseFire = 4,    // nothing
    cmdDefendRange = 5,  // 32-bit float
    cmdFlag = 6,         // 32-bit mask, 1 bit
    cmdStateVals = 7,    // text, then the floats val, max, required, inCargo
    cmdUndockOne = 8,    // the docked object
    cmdName = 9,         // text
};

// Message 118: id, object, sub-code, then the fields.
enum QueueSettingCode : uint8_t {
    qsUseGovernor = 1,  // 1 bit
    qsMove = 2,         // compressed from, compressed to
    qsRemove = 3,       // compressed index
    qsGovernorType = 4, // text
    qsRepeat = 5,       // 1 bit
    qsRally = 6,        // the rally object (0 for none)
    qsPause = 7,        // 1 bit
};

// Message 117: id, the object's UID as 32 bits, sub-code, then the fields.
enum ConstructionCode : uint8_t {
    ccBuildStructure = 1,   // 32-bit definition ID, 16-bit count
    ccRebuildStructure = 2, // 32-bit structure index
    ccRemoveStructure = 3,  // 32-bit structure index
    ccShips = 4,            // text design name, 16-bit count, 1 bit batch
    ccClearQueue = 5,       // nothing
};

// Message 136: id, sub-code, the planet's UID as 32 bits, then the fields.
enum PlanetToggleCode : uint8_t {
    planetToggleColonize = 1, // 1 bit: the sender's colonisation mark
};

// No request queues more items than this, whatever count it names.
constexpr unsigned maxRequestedItems = 512;

// The host's handling of a client's message, the stream positioned after the message id. A message is applied only
// while this process hosts a network game, and only to an object that exists and that `sender` (the sending
// player's empire) owns; a short message, an unknown sub-code or a value out of range is dropped whole. The object is
// locked around the change (a system with its own lock). False when the message was dropped.
bool applyObjectCommand(BitStream& in, empire* sender);
bool applyQueueSetting(BitStream& in, empire* sender);
bool applyConstructionRequest(BitStream& in, empire* sender);

// Message 136: changes the sender's own empire's mark on a planet that exists (any owner: marks are about taking it).
bool applyPlanetToggle(BitStream& in, empire* sender);

// A network client's handling of the host's rename: the fields of message 138 after the object and the sub-code.
// The name is stored as the host sent it, under the object's lock and the name lock. False when this process is not
// a network client, the object is unknown or the message is short.
bool applyObjectNameUpdate(BitStream& in, uint32_t objectUID);
