// The wire form of the effect-graphics queue.
#include "render/effects/effect_message.h"

#include <algorithm>

#include "design/effects/effector_def.h"
#include "design/effects/effector_registry.h"
#include "app/network_messages.h"
#include "foundation/bit_stream.h"
#include "foundation/log.h"
#include "foundation/mutex.h"
#include "foundation/wire_encodings.h"
#include "render/effects/effect_calls.h"
#include "universe/generic_object.h"
#include "universe/network_link.h"
#include "universe/object_registry.h"

namespace {

// How a record ends: a call to queue, a call to skip, or the end of the message.
enum class ReadResult { queued, skipped, stop };

// The objects a record names, each with one reference of ours while the call is built.
struct NamedObject {
    generic_object* object = nullptr;
    ~NamedObject()
    {
        if (object)
            releaseObject(object);
    }
    // False means only that the UID could not be read. UID 0 or an unknown one gives true with a
    // null object, so the caller can skip that record and still read the next.
    bool read(BitStream& in)
    {
        uint32_t uid = 0;
        if (!readCompactUint(in, uid))
            return false;
        object = uid ? getObjectByID(uid) : nullptr; // held while the call is built
        return true;
    }
};

bool readFloat(BitStream& in, float& value) { return in.Read(value); }

// A call whose objects lack graphics, or whose graphics are hidden here, is dropped.
template <class Call>
ReadResult keep(Call* call)
{
    if (call->ok() && call->endsShown()) {
        queueEffectGraphics(call);
        return ReadResult::queued;
    }
    delete call;
    return ReadResult::skipped;
}

// Records carry no length, so every field is read before the objects and effector are judged: a
// skipped record then leaves the stream at the next one. An unknown kind has an unknown size, so
// reading must stop there.
ReadResult readRecord(BitStream& in)
{
    uint8_t kind = 0;
    uint32_t effectorId = 0;
    NamedObject source, target;
    if (!in.Read(kind) || kind > EGK_AOE || !in.ReadCompressed(effectorId) || !source.read(in))
        return ReadResult::stop;
    if (kind != EGK_AOE && !target.read(in))
        return ReadResult::stop;
    float a = 0, b = 0;
    // The first float is a beam's duration, a blast's range or a bullet's travel time; only a
    // bullet has a second, its speed.
    if ((kind == EGK_Beam || kind == EGK_AOE || kind == EGK_Bullet) && !readFloat(in, a))
        return ReadResult::stop;
    if (kind == EGK_Bullet && !readFloat(in, b))
        return ReadResult::stop;
    const effector_def* def = findEffectorByID(int(effectorId));
    if (!def || !def->gfx || !source.object || (kind != EGK_AOE && !target.object))
        return ReadResult::skipped;
    generic_object* s = source.object;
    generic_object* t = target.object;
    const effector_gfx& gfx = *def->gfx;
    switch (kind) {
    case EGK_Instant: return keep(new EffGfxInstant(gfx, s, t));
    case EGK_Beam: return keep(new EffGfxBeam(gfx, s, t, a));
    case EGK_Bullet: return keep(new EffGfxBullet(gfx, s, t, b, a)); // travel time, then speed
    default: return keep(new EffGfxAOE(gfx, s, a));
    }
}

} // namespace

size_t writeEffectGraphics(BitStream& out, size_t first)
{
    const std::vector<EffGfxCall*>& calls = effectQueue();
    // The test on first keeps the unsigned subtraction from wrapping. With 600 calls queued,
    // starts of 0, 255 and 510 write 255, 255 and 90 records.
    const size_t count = first < calls.size() ? std::min(calls.size() - first, maxEffectCallsPerMessage) : 0;
    out.Write(uint8_t(count));
    for (size_t i = first; i < first + count; ++i)
        calls[i]->write(out);
    return count;
}

size_t readEffectGraphics(BitStream& in)
{
    // Held for the whole message, so its calls stay together and in order in the queue;
    // queueEffectGraphics takes the same lock again inside.
    MutexLock hold(effectQueueLock());
    uint8_t count = 0;
    if (!in.Read(count))
        return 0;
    size_t made = 0;
    // The count is only an upper bound: a message that runs out of bits ends the loop early.
    for (unsigned i = 0; i < count && in.GetNumberOfUnreadBits() > 0; ++i) {
        const ReadResult result = readRecord(in);
        if (result == ReadResult::stop)
            break;
        made += result == ReadResult::queued;
    }
    return made;
}

void sendEffectGraphics()
{
    if (!networkLink->isServer())
        return;
    // One hold covers the whole loop, so the total and the start positions stay valid while the
    // messages are built. This has to run before flushEffectGraphics, which empties the queue.
    MutexLock hold(effectQueueLock());
    const size_t total = effectQueue().size();
    for (size_t first = 0; first < total; first += maxEffectCallsPerMessage) {
        BitStream message;
        message.Write(effectGraphicsMessageId);
        message.Write(effectGraphicsSubId);
        writeEffectGraphics(message, first);
        networkLink->send(message, MessageReliability::reliableOrdered, 4);
    }
}

namespace {

bool receiveEffectGraphicsMessage(BitStream& in, empire*)
{
    uint8_t subId = 0;
    if (!in.Read(subId) || subId != effectGraphicsSubId)
        return false;
    // The number queued is ignored: a message with this sub-id counts as handled even when its
    // records were cut short or dropped.
    readEffectGraphics(in);
    return true;
}

} // namespace

void registerEffectGraphicsMessage()
{
    // Sent reliable and ordered on channel 4, with the creation records of the frame's objects on that channel.
    registerNetworkMessage({effectGraphicsMessageId, MessageSide::client, "ID_EFFECTS", "render",
                            MessageReliability::reliableOrdered, 4, MessagePriority::medium, MessageSender::host,
                            receiveEffectGraphicsMessage});
}

namespace {

uint32_t effectorIdOf(const effector_gfx& gfx) { return gfx.def ? uint32_t(gfx.def->id) : 0u; }

} // namespace

// The order here must match readRecord. Both object pointers are read unchecked, so only a call
// whose ok() is true may be queued.
void EffGfxPair::writeHead(BitStream& out, EffGfxKind kind) const
{
    out.Write(uint8_t(kind));
    out.WriteCompressed(effectorIdOf(*gfx));
    writeCompactUint(out, source.object->getUID());
    writeCompactUint(out, target.object->getUID());
}

void EffGfxInstant::write(BitStream& out) const { writeHead(out, EGK_Instant); }

void EffGfxBeam::write(BitStream& out) const
{
    writeHead(out, EGK_Beam);
    out.Write(duration);
}

void EffGfxBullet::write(BitStream& out) const
{
    writeHead(out, EGK_Bullet);
    // Travel time goes first, the reverse of the constructor's order; readRecord swaps them back.
    out.Write(travelTime);
    out.Write(speed);
}

void EffGfxAOE::write(BitStream& out) const
{
    // There is no target to write, so the head is written out here instead of through writeHead.
    out.Write(uint8_t(EGK_AOE));
    out.WriteCompressed(effectorIdOf(*gfx));
    writeCompactUint(out, source.object->getUID());
    out.Write(range);
}
