// The queue settings (message 118): the construction queue's order and flags, the rally point and a planet's
// governor, and the host's reader of a client's setting.
#include "script_universe/queue_commands.h"

#include "foundation/wire_encodings.h"
#include "script_universe/internal/incoming_command.h"
#include "script_universe/internal/queue_command_readers.h"
#include "universe/habitation.h"

namespace {

// Null for an object that is not a planet. The two governor commands rely on this to refuse ships,
// systems and the like.
objHabitation* planetOf(generic_object& object) { return dynamic_cast<objHabitation*>(&object); }

// Every 118 message begins so: the object, then the sub-code.
void writeHeader(BitStream& out, uint32_t object, QueueSettingCode code)
{
    // The UID goes in compact form and the sub-code as a full 8 bits. readQueueSetting reads them
    // in the same order and encoding, so a change here needs the same change there.
    writeCompactUint(out, object);
    out.WriteBits(uint8_t(code), 8);
}

// A flag takes a single bit, which readFlagged takes back with readFlag.
void writeFlag(BitStream& out, bool on)
{
    if (on)
        out.Write1();
    else
        out.Write0();
}

} // namespace

// The catalogue sends the governor switch reliable but unordered, the rally point on channel 0 with the
// construction requests, everything else reliable and in order on channel 2.
const CommandKind UseGovernorCommand::kind_{"use governor", "script_universe", 118, MessageReliability::reliable, 2};
const CommandKind MoveQueueItemCommand::kind_{"move queue item", "script_universe", 118,
                                              MessageReliability::reliableOrdered, 2};
const CommandKind RemoveQueueItemCommand::kind_{"remove queue item", "script_universe", 118,
                                                MessageReliability::reliableOrdered, 2};
const CommandKind GovernorTypeCommand::kind_{"governor type", "script_universe", 118,
                                             MessageReliability::reliableOrdered, 2};
// One class has two kinds, and kind() chooses between them by the sub-code, so both must be
// defined and registered.
const CommandKind QueueFlagCommand::repeatKind{"repeat queue", "script_universe", 118,
                                               MessageReliability::reliableOrdered, 2};
const CommandKind QueueFlagCommand::pauseKind{"pause queue", "script_universe", 118,
                                              MessageReliability::reliableOrdered, 2};
// Ordering holds within a channel only: a rally point keeps its place among the construction
// requests, but may overtake or trail a queue setting sent on channel 2.
const CommandKind RallyPointCommand::kind_{"rally point", "script_universe", 118, MessageReliability::reliableOrdered,
                                           0};

void UseGovernorCommand::write(BitStream& out) const
{
    writeHeader(out, object, qsUseGovernor);
    writeFlag(out, on);
}

// Called by QueueCommand::apply, which already holds the object and its lock, so neither this nor
// the other change methods lock the target again.
bool UseGovernorCommand::change(generic_object& target) const
{
    objHabitation* planet = planetOf(target);
    if (!planet)
        return false;
    planet->setUseGovernor(on);
    return true;
}

void GovernorTypeCommand::write(BitStream& out) const
{
    writeHeader(out, object, qsGovernorType);
    writeWideString(out, type, 255);
}

bool GovernorTypeCommand::change(generic_object& target) const
{
    objHabitation* planet = planetOf(target);
    if (!planet)
        return false;
    planet->setGovernorType(type);
    return true;
}

// The positions are written as from, then to. The reader takes them back in that order, and
// swapping them would move the wrong item.
void MoveQueueItemCommand::write(BitStream& out) const
{
    writeHeader(out, object, qsMove);
    out.WriteCompressed(from);
    out.WriteCompressed(to);
}

// Answers true whether or not anything moved, while RemoveQueueItemCommand refuses an index past
// the end.
bool MoveQueueItemCommand::change(generic_object& target) const
{
    target.moveInQueue(from, to);
    return true;
}

void RemoveQueueItemCommand::write(BitStream& out) const
{
    writeHeader(out, object, qsRemove);
    out.WriteCompressed(index);
}

bool RemoveQueueItemCommand::change(generic_object& target) const
{
    const auto& queue = target.getBuildQueue();
    // With 3 items, index 3 is refused; on an empty queue every index is. The check must come
    // first, since the next step reads the entry.
    if (index >= queue.size())
        return false;
    // The queue removes by item, not by position, so the index is turned into its entry here,
    // under the lock that apply holds.
    target.removeFromQueue(queue[index]);
    return true;
}

void QueueFlagCommand::write(BitStream& out) const
{
    // The command's own code becomes the sub-code, so repeat and pause share this writer.
    writeHeader(out, object, code);
    writeFlag(out, on);
}

bool QueueFlagCommand::change(generic_object& target) const
{
    // Any code other than qsRepeat sets the pause flag, so the constructor's rule on the code must
    // be kept.
    if (code == qsRepeat)
        target.setRepeatQueue(on);
    else
        target.setPauseQueue(on);
    return true;
}

void RallyPointCommand::write(BitStream& out) const
{
    writeHeader(out, object, qsRally);
    writeCompactUint(out, rally);
}

// The rally point may be any object that exists (none clears it).
bool RallyPointCommand::change(generic_object& target) const
{
    // Holds a reference to the rally object until setRally has returned.
    const HeldObject point(rally);
    // Zero passes with a null object, which clears the rally point. A UID that is not zero but
    // finds nothing is refused, and the old rally point stays.
    if (rally && !point.get())
        return false;
    target.setRally(point.get());
    return true;
}

namespace {

// Reads the one flag that three sub-codes share. No command is made if the bit is missing.
bool readFlagged(BitStream& in, uint32_t object, QueueSettingCode code, empire* sender)
{
    bool on = false;
    if (!readFlag(in, on))
        return false;
    if (code == qsUseGovernor)
        return receiveAs<UseGovernorCommand>(sender, object, on);
    // The caller's switch lets only the governor switch, repeat and pause in here, so the code is
    // now one that QueueFlagCommand accepts.
    return receiveAs<QueueFlagCommand>(sender, object, code, on);
}

} // namespace

// Starts at the object's UID, so the message id must already have been read. False means that the
// message was too short, its sub-code is unknown or the command was not accepted.
bool readQueueSetting(BitStream& in, empire* sender)
{
    uint32_t object = 0, first = 0, second = 0;
    uint8_t code = 0;
    if (!readCompactUint(in, object) || !readByte(in, code))
        return false;
    switch (code) {
    case qsUseGovernor:
    case qsRepeat:
    case qsPause: return readFlagged(in, object, QueueSettingCode(code), sender);
    case qsMove: // nothing moves without both positions
        // The && chain stops at the first field that cannot be read, so no command is built from a
        // half-read message.
        return in.ReadCompressed(first) && in.ReadCompressed(second) &&
               receiveAs<MoveQueueItemCommand>(sender, object, first, second);
    case qsRemove: return in.ReadCompressed(first) && receiveAs<RemoveQueueItemCommand>(sender, object, first);
    // The braces give the string its own scope; without them the later case labels would jump past
    // its initialisation, which C++ forbids.
    case qsGovernorType: {
        std::wstring type;
        return readText(in, type) && receiveAs<GovernorTypeCommand>(sender, object, std::move(type));
    }
    // The rally UID is read in the compact form that RallyPointCommand::write uses, not with
    // ReadCompressed as the queue positions are.
    case qsRally: return readCompactUint(in, first) && receiveAs<RallyPointCommand>(sender, object, first);
    default: return false;
    }
}
