// The action list's requests to the host, field by field in the layouts the host's handlers read.
#include "controls/internal/action_wire.h"

#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "universe/generic_object.h"
#include "universe/network_link.h"

namespace {

// Builds each request in one shared scratch stream and sends it reliably and in order: message id,
// command code, the object's id in compact form, then any extra field. The field order is the
// format itself, so changing it breaks the reader on the host.
constexpr uint8_t objectCommandId = 139;

BitStream& start(uint8_t id)
{
    // The stream is shared, so a message must be sent before the next is started; Reset drops what
    // the last one left.
    BitStream& out = scratchBitStream();
    out.Reset();
    out.Write(id);
    return out;
}

void writeObject(BitStream& out, const generic_object* object) { writeCompactUint(out, object ? object->getUID() : 0); }

void writeFlag(BitStream& out, bool on)
{
    if (on)
        out.Write1();
    else
        out.Write0();
}

void send(BitStream& out) { networkLink->send(out, MessageDelivery::reliableOrdered, 0); }

BitStream& objectCommand(uint8_t code, const generic_object& object)
{
    BitStream& out = start(objectCommandId);
    out.Write(code);
    writeObject(out, &object);
    return out;
}

} // namespace

void sendUndockAll(const generic_object& carrier) { send(objectCommand(1, carrier)); }

void sendParked(const generic_object& object, bool parked)
{
    BitStream& out = objectCommand(3, object);
    writeFlag(out, parked);
    send(out);
}

void sendUndockOne(const generic_object& carrier, const generic_object& docked)
{
    BitStream& out = objectCommand(8, carrier);
    writeObject(out, &docked);
    send(out);
}
