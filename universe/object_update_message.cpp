// The client's side of message 138: which sub-code goes where.
#include "universe/internal/object_update_message.h"

#include <string>

#include "app/network_messages.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "universe/generic_object.h"
#include "universe/mover_messages.h"
#include "universe/object_lock_guard.h"
#include "universe/object_names.h"
#include "universe/object_registry.h"

namespace {

bool readNewName(BitStream& in, uint32_t objectUID)
{
    std::wstring name;
    if (!readWideString(in, name))
        return false;
    generic_object* object = objectUID ? getObjectByID(objectUID) : nullptr;
    if (!object)
        return false;
    {
        ObjectLockGuard hold(*object);
        storeObjectName(*object, std::move(name));
    }
    releaseObject(object);
    return true;
}

} // namespace

bool readObjectUpdate(BitStream& in, empire*)
{
    uint32_t objectUID = 0;
    uint8_t code = 0;
    if (!readCompactUint(in, objectUID) || !in.ReadBits(code, 8))
        return false;
    switch (code) {
    case orbitStartedCode:
    case orbitStoppedCode: {
        OrbitChange change;
        change.objectUID = objectUID;
        change.subCode = code;
        return readOrbitChangeFields(in, change) && applyOrbitChange(change);
    }
    case objectNameCode: return readNewName(in, objectUID);
    default: return false;
    }
}

void registerObjectUpdateMessage()
{
    // Mover changes and names go reliable and ordered on channel 0; owner and docking changes, once sent, go
    // reliable on channel 2.
    registerNetworkMessage({objectUpdateMessage, MessageSide::client, "ID_OBJECT_UPDATE", "universe",
                            MessageReliability::reliableOrdered, 0, MessagePriority::medium, MessageSender::host,
                            readObjectUpdate});
}
