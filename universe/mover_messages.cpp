// Writing, reading and applying the orbit changes of message 138.
#include "universe/mover_messages.h"

#include <array>
#include <cstring>

#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "universe/docking.h"
#include "universe/fake_mobile_mover.h"
#include "universe/generic_object.h"
#include "universe/network_link.h"
#include "universe/object_lock_guard.h"
#include "universe/object_registry.h"

void writeOrbitBlock(BitStream& out, const OrbitBlock& block) { out.WriteReversed(&block, sizeof block); }

bool readOrbitBlock(BitStream& in, OrbitBlock& block)
{
    // Read into a local image first, so that a failed read leaves the caller's block as it was.
    std::array<unsigned char, sizeof(OrbitBlock)> image;
    if (!in.ReadReversed(image.data(), image.size()))
        return false;
    std::memcpy(&block, image.data(), image.size());
    return true;
}

namespace {

void writeHeader(BitStream& out, uint32_t objectUID, uint8_t subCode)
{
    out.WriteBits(objectUpdateMessage, 8);
    writeCompactUint(out, objectUID);
    out.WriteBits(subCode, 8);
}

FakeMobileMover* replicaMoverOf(generic_object& object)
{
    MoveHandler* mover = object.getMover();
    // A docked object may have no mover of its own; its carrier's record then holds it.
    if (!mover && object.getContainer())
        mover = getDockedObjectMover(object.getContainer(), &object);
    // Null for a missing mover and for one that is no replica, which makes applyOrbitChange return
    // false.
    return dynamic_cast<FakeMobileMover*>(mover);
}

bool networkGameRunning()
{
    const NetworkLink& link = *networkLink;
    return link.isServer() || link.isClient();
}

} // namespace

void writeOrbitStarted(BitStream& out, uint32_t objectUID, const OrbitOtherMover& orbit)
{
    // The order of these writes is the wire format: readOrbitChange and readOrbitChangeFields take
    // the fields in the same order, so change both sides together.
    writeHeader(out, objectUID, orbitStartedCode);
    writeOrbitBlock(out, orbit.getBlock());
    out.Write(orbit.offset);
    const generic_object* centre = orbit.getCentre();
    // An orbit about no object sends 0, which the receiver looks up as no centre.
    writeCompactUint(out, centre ? centre->getUID() : 0);
}

void writeOrbitStopped(BitStream& out, uint32_t objectUID) { writeHeader(out, objectUID, orbitStoppedCode); }

bool readOrbitChangeFields(BitStream& in, OrbitChange& change)
{
    // A stop carries nothing after the sub-code, so the header alone is a whole message.
    if (change.subCode == orbitStoppedCode)
        return true;
    if (change.subCode != orbitStartedCode)
        return false;
    // Stops at the first field that fails, leaving the earlier ones already filled in: use the
    // change only when this returns true.
    return readOrbitBlock(in, change.block) && in.Read(change.offset) && readCompactUint(in, change.centreUID);
}

bool readOrbitChange(BitStream& in, OrbitChange& change)
{
    uint8_t id = 0;
    if (!in.ReadBits(id, 8) || id != objectUpdateMessage)
        return false;
    if (!readCompactUint(in, change.objectUID) || !in.ReadBits(change.subCode, 8))
        return false;
    return readOrbitChangeFields(in, change);
}

bool applyOrbitChange(const OrbitChange& change)
{
    HeldObjectByID object(change.objectUID);
    if (!object.get())
        return false;
    // Looked up before the lock: the registry lock is never taken inside a system lock here.
    HeldObjectByID centre(change.subCode == orbitStartedCode ? change.centreUID : 0);
    // Declared after both held objects, so the lock is released before either of them is let go.
    ObjectLockGuard hold(*object.get());
    FakeMobileMover* replica = replicaMoverOf(*object.get());
    // The centre may be null here, when the message sent 0 or the lookup found nothing; the orbit
    // is started all the same.
    if (replica && change.subCode == orbitStartedCode)
        replica->startOrbit(change.block, change.offset, centre.get());
    else if (replica && change.subCode == orbitStoppedCode)
        replica->stopOrbit();
    return replica != nullptr;
}

void broadcastOrbitStarted(const generic_object& object, const OrbitOtherMover& orbit)
{
    if (!networkGameRunning())
        return;
    // The scratch stream is reused by the calling thread, so it has to be emptied before writing,
    // and whatever it held before this call is lost.
    BitStream& out = scratchBitStream();
    out.Reset();
    writeOrbitStarted(out, object.getUID(), orbit);
    networkLink->sendToAllPeers(out);
}

void broadcastOrbitStopped(const generic_object& object)
{
    if (!networkGameRunning())
        return;
    BitStream& out = scratchBitStream();
    out.Reset();
    writeOrbitStopped(out, object.getUID());
    networkLink->sendToAllPeers(out);
}
