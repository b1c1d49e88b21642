// An empire's racial traits: gaining and losing them with their hooks, their tick, and message 136.
#include "empire/empire.h"
#include "empire/empire_network.h"
#include "empire/empire_registry.h"
#include "empire/empire_wire.h"
#include "empire/internal/trait_message.h"
#include "empire/traits.h"
#include "foundation/bit_stream.h"
#include "foundation/log.h"
#include "foundation/wire_encodings.h"
#include "universe/network_link.h"

// Gives, takes and ticks an empire's traits, and keeps the players' copies in step. A change
// alters the map and runs the trait's hook under the write hold of lockTraits; that hold ends
// before updateTraitValues, which takes the lock itself, and a server then sends the change to the
// players. The receiving side alters only the map and the derived values, without running a hook.
bool empire::addTrait(const std::wstring& traitId)
{
    {
        RWLockGuard hold(memberLock(lockTraits), true);
        // A trait already held gives null just as an unknown id does, so onApply runs once for
        // each gain.
        ITrait* trait = traits.count(traitId) ? nullptr : findTrait(traitId);
        if (!trait)
            return false;
        traits[trait->id] = trait;
        trait->onApply(*this);
    }
    updateTraitValues();
    if (networkLink->isServer())
        sendTraitChange(*this, traitId, traitAdded);
    return true;
}

bool empire::removeTrait(const std::wstring& traitId)
{
    {
        RWLockGuard hold(memberLock(lockTraits), true);
        auto at = traits.find(traitId);
        if (at == traits.end())
            return false;
        // The hook runs while the trait is still in the map.
        at->second->onRemove(*this);
        traits.erase(traitId); // by id: the hook may have changed the map
    }
    updateTraitValues();
    if (networkLink->isServer())
        sendTraitChange(*this, traitId, traitRemoved);
    return true;
}

void empire::tickTraits(float seconds)
{
    // A hook may add or remove traits: the walk goes over a copy, kept per thread so that no frame allocates.
    thread_local std::vector<ITrait*> ticking;
    ticking.clear();
    {
        RWLockGuard hold(memberLock(lockTraits), false);
        for (const auto& [id, trait] : traits)
            ticking.push_back(trait);
    }
    // The hooks run without the lock. A trait that an earlier hook removed still gets its tick in
    // this walk, and one just added waits for the next.
    for (ITrait* trait : ticking)
        trait->onTick(*this, seconds);
}

// The field order must match readTraitMessage: the change, the empire, then the trait's id.
void sendTraitChange(const empire& e, const std::wstring& traitId, TraitChange change)
{
    BitStream& out = scratchBitStream();
    out.Reset();
    out.Write(traitMessageId);
    out.WriteBits(change, 8);
    writeEmpireRef(out, &e);
    writeWideString(out, traitId, 255);
    empireNetwork->sendToAllPlayers(out, traitMessageChannel, MessageReliability::reliableOrdered);
}

bool readTraitMessage(BitStream& stream, empire*)
{
    unsigned char change = 0;
    empire* e = nullptr;
    std::wstring traitId;
    // Everything is read and checked before the empire is touched, so a short message or one with
    // an unknown change alters nothing.
    if (!stream.ReadBits(change, 8) || !readEmpireRef(stream, e) || !readWideString(stream, traitId) || !e ||
        e == invalidEmpire() || (change != traitAdded && change != traitRemoved)) {
        logError("Dropped a damaged trait message\n");
        return false;
    }
    {
        RWLockGuard hold(e->memberLock(lockTraits), true);
        ITrait* trait = findTrait(traitId);
        // A repeated gain or an id without a definition is passed over; a loss needs no
        // definition, only the id.
        if (change == traitAdded && trait && !e->traits.count(traitId))
            e->traits[traitId] = trait;
        else if (change == traitRemoved)
            e->traits.erase(traitId);
    }
    e->updateTraitValues();
    return true;
}
