// The client's side of message 138: which sub-code goes where.
#include "universe/internal/object_update_message.h"

#include <cmath>
#include <string>

#include "app/network_messages.h"
#include "foundation/bit_stream.h"
#include "foundation/object_systems_lock.h"
#include "foundation/wire_encodings.h"
#include "universe/docking.h"
#include "universe/empire_link.h"
#include "universe/fake_mobile_mover.h"
#include "universe/generic_object.h"
#include "universe/internal/creation_record.h"
#include "universe/mover_messages.h"
#include "universe/object_lock_guard.h"
#include "universe/object_names.h"
#include "universe/object_registry.h"

namespace {

constexpr uint8_t objectDestroyedMessage = 124;
constexpr uint8_t ownerCode = 0, dockedCode = 1, undockedCode = 2;

// The no-owner id, and any id no empire has, give the object to the space empire. The object is looked up first: a
// joining player receives these while its game data still loads, and must not ask the empires about objects it
// does not have yet.
bool readOwner(BitStream& in, uint32_t objectUID)
{
    uint8_t id = 0;
    if (!in.ReadBits(id, 8))
        return false;
    HeldObjectByID object(objectUID);
    if (!object.get())
        return false;
    ObjectOwner* owner = id == noOwnerWireID ? nullptr : empireLink->empireByID(id);
    if (!owner)
        owner = empireLink->empireByID(255);
    if (!owner)
        return false;
    ObjectLockGuard hold(*object.get());
    object.get()->setOwner(owner->asEmpire());
    return true;
}

bool readDocked(BitStream& in, uint32_t objectUID)
{
    uint32_t carrierUID = 0;
    if (!readCompactUint(in, carrierUID))
        return false;
    HeldObjectByID object(objectUID), carrier(carrierUID);
    if (!object.get() || !carrier.get() || object.get() == carrier.get() || object.get()->getContainer())
        return false;
    // The object leaves the system it lies in for the carrier's bay: both systems are held.
    const ObjectSystemsGuard hold(object.get(), carrier.get());
    return dockObject(carrier.get(), object.get());
}

// The host placed the object beside the carrier: its place and heading come with the message, and a replica mover
// starts over from there.
bool readUndocked(BitStream& in, uint32_t carrierUID)
{
    uint32_t objectUID = 0;
    irr::core::vector3df position;
    float heading = 0;
    if (!readCompactUint(in, objectUID) || !in.ReadVector(position) || !in.Read(heading) ||
        !std::isfinite(heading) || !std::isfinite(position.X + position.Y + position.Z))
        return false;
    HeldObjectByID carrier(carrierUID), object(objectUID);
    if (!carrier.get() || !object.get() || object.get()->getContainer() != carrier.get())
        return false;
    ObjectLockGuard hold(*carrier.get());
    undockObject(carrier.get(), object.get());
    generic_object& undocked = *object.get();
    undocked.position = position;
    undocked.rotation.set(0.f, heading, 0.f);
    if (auto* replica = dynamic_cast<FakeMobileMover*>(undocked.getMover()))
        replica->snapshot(undocked);
    return true;
}

bool readObjectDestroyed(BitStream& in, empire*)
{
    uint32_t uid = 0;
    if (!in.Read(uid))
        return false;
    const bool silent = in.ReadBit();
    killObjectByID(uid, silent);
    return true;
}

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
    case ownerCode: return readOwner(in, objectUID);
    case dockedCode: return readDocked(in, objectUID);
    case undockedCode: return readUndocked(in, objectUID);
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
    registerNetworkMessage({objectDestroyedMessage, MessageSide::client, "ID_OBJECT_DESTROYED", "universe",
                            MessageReliability::reliableOrdered, 9, MessagePriority::medium, MessageSender::host,
                            readObjectDestroyed});
}
