// The commands that universe natives send from scripts, and the handlers on the side that receives them: a client's
// object commands (139) on the host, and the host's renames (138, sub-code 5) on clients. The queue settings and
// construction requests are script_universe/queue_commands.h.
#pragma once
#include <cstdint>

class BitStream;
class empire;

constexpr uint8_t designUpdateMessage = 135;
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

// Message 135: id, sub-code, the design's name, then the fields.
enum DesignUpdateCode : uint8_t {
    duSettings = 1, // 32-bit float update threshold, 1 bit obsolete
    duFighter = 2,  // text fighter design's name (empty for none)
};

// The host's handling of a client's message, the stream positioned after the message id. A message is applied only
// while this process hosts a network game, and only to an object that exists and that `sender` (the sending
// player's empire) owns; a short message, an unknown sub-code or a value out of range is dropped whole. The object is
// locked around the change (a system with its own lock). False when the message was dropped.
bool applyObjectCommand(BitStream& in, empire* sender);
// Message 135: applied only to designs of the sender's own empire (a fighter only of the same empire).
bool applyDesignUpdate(BitStream& in, empire* sender);

// A network client's handling of the host's rename: the fields of message 138 after the object and the sub-code.
// The name is stored as the host sent it, under the object's lock and the name lock. False when this process is not
// a network client, the object is unknown or the message is short.
bool applyObjectNameUpdate(BitStream& in, uint32_t objectUID);
