// The commands of scripts' natives, written field after field with no alignment gaps.
#include "script_universe/internal/outgoing_command.h"


#include "foundation/wire_encodings.h"
#include "script_universe/object_commands.h"
#include "universe/generic_object.h"
#include "universe/mover_messages.h"

// Resetting drops whatever the stream held, so starting a second command on the same stream
// discards the first.
OutgoingCommand::OutgoingCommand(BitStream* stream, bool owned) : out(stream), ownStream(owned) { out->Reset(); }

OutgoingCommand::OutgoingCommand(OutgoingCommand&& other) noexcept : out(other.out), ownStream(other.ownStream)
{
    // The moved-from command must give up ownership, or both destructors would delete the same
    // stream.
    other.out = nullptr;
    other.ownStream = false;
}

OutgoingCommand::~OutgoingCommand()
{
    if (ownStream)
        deleteBitStream(out);
}

OutgoingCommand OutgoingCommand::nameUpdate(const generic_object& target, const std::wstring& name)
{
    // Borrows the scratch stream, so the destructor leaves it alone; send the command before that
    // stream is used for another.
    OutgoingCommand command(&scratchBitStream(), false);
    command.byte(objectUpdateMessage).object(&target).byte(objectNameCode).text(name);
    return command;
}

OutgoingCommand& OutgoingCommand::byte(uint8_t value)
{
    out->WriteBits(value, 8);
    return *this;
}

OutgoingCommand& OutgoingCommand::object(const generic_object* target)
{
    // A null target is written as ID 0, which keeps the field in its place for the reader.
    writeCompactUint(*out, target ? target->getUID() : 0);
    return *this;
}

OutgoingCommand& OutgoingCommand::text(const std::wstring& value)
{
    writeWideString(*out, value, 255);
    return *this;
}

// Sending neither resets nor releases the stream.
void OutgoingCommand::send(MessageReliability delivery, uint8_t channel) { networkLink->send(*out, delivery, channel); }
