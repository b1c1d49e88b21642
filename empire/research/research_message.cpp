// Message 134, the sending side: a player's target request and the server's research state.
#include "empire/research/internal/research_message.h"

#include "empire/empire.h"
#include "empire/empire_player_commands.h"
#include "empire/empire_network.h"
#include "empire/empire_registry.h"
#include "empire/empire_wire.h"
#include "empire/research/internal/research_sync.h"
#include "empire/research/research_web.h"
#include "empire/research/technology_registry.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"

namespace research {

namespace {

void writeShortState(BitStream& stream, const IWeb& web)
{
    // The leading bit tells the receiver which form follows: 0 for the short one, 1 for the full
    // one.
    stream.Write0();
    stream.Write(web.getResearchRate());
    int32_t link = -1;
    const IWebItem* target = web.getActiveTech(link);
    if (!target) {
        stream.Write0();
        return;
    }
    stream.Write1();
    writeWideString(stream, target->getDescriptor()->getId());
    stream.Write(link);
    writeSyncState(stream, *target);
}

void writeFullState(BitStream& stream, const IWeb& web)
{
    stream.Write1();
    // No technology id goes into the full form. The receiver walks getTechnologyByName in the same
    // order and skips technologies without an item in the same way; if the two sides differed by
    // one item, everything after it would be misread.
    for (unsigned i = 0; const IWebItemDesc* technology = getTechnologyByName(i); ++i) {
        const IWebItem* item = web.getItem(technology);
        if (!item)
            continue;
        writeSyncState(stream, *item);
        writeLinkEnds(stream, *item);
        stream.WriteBit(web.isTechVisible(technology));
    }
}

} // namespace

void writeResearchState(BitStream& stream, empire& e, bool full)
{
    stream.Write(researchMessageId);
    stream.Write(researchStateCode);
    // Held for the whole write, so levels, links and visibility in one message belong to the same
    // moment.
    RWLockGuard hold(e.memberLock(lockResearch), false);
    if (full)
        writeFullState(stream, *e.researchWeb);
    else
        writeShortState(stream, *e.researchWeb);
}

void sendResearchState(empire& e)
{
    // Cleared before the state is read: a change flagged while the message is being written stays
    // flagged and brings another full state next time. Clearing it afterwards could lose that
    // change.
    const bool full = e.researchChanged.exchange(false);
    BitStream& out = scratchBitStream();
    out.Reset();
    writeResearchState(out, e, full);
    // Sequenced delivery discards a message that arrives after a newer one on its channel. With a
    // channel for each form, a later short state cannot push out a full state still on its way,
    // which would not be repeated until the research changed again.
    empireNetwork->sendToPlayer(e, out, full ? researchFullChannel : researchShortChannel,
                                MessageReliability::reliableSequenced);
}

} // namespace research

using namespace research;

const CommandKind researchTargetKind{"research target", "empire", researchMessageId,
                                     MessageReliability::reliableOrdered, researchRequestChannel};

void ResearchTargetCommand::write(BitStream& out) const
{
    // The empire comes before the sub-code here, unlike in the server's state, where the sub-code
    // directly follows the message id. readResearchRequest depends on this order.
    writeEmpireRef(out, owner);
    out.Write(researchRequestCode);
    writeWideString(out, technology->getId());
    out.Write(link);
}

bool ResearchTargetCommand::senderMay(const empire& sender) const
{
    return owner == &sender && isListedValidEmpire(owner);
}

// Only a technology the empire sees; a link only one the technology has (a peer names only its own links).
bool ResearchTargetCommand::apply() const
{
    // One exclusive hold covers the checks and the change, so the technology's visibility and
    // links cannot alter in between.
    RWLockGuard hold(owner->memberLock(lockResearch), true);
    IWeb& web = *owner->researchWeb;
    if (!web.isTechVisible(technology))
        return false;
    // Any link with the high bit set, levelTargetLink included, means the next level. Otherwise
    // the link must exist: for a technology with 3 links, 0 to 2 pass and 3 is refused.
    if (link & 0x8000) {
        web.setActiveTech(technology);
        return true;
    }
    const IWebItem* item = web.getItem(technology);
    if (!item || link >= item->getLinkCount())
        return false;
    web.setActiveTech(technology, link);
    return true;
}

void ResearchTargetCommand::predict() const
{
    // Picks the overload as apply does but leaves out its checks: a client's mirror only stores
    // the target to show, and the server's next short state with a target replaces it.
    RWLockGuard hold(owner->memberLock(lockResearch), true);
    IWeb& web = *owner->researchWeb;
    if (link & 0x8000)
        web.setActiveTech(technology);
    else
        web.setActiveTech(technology, link);
}
