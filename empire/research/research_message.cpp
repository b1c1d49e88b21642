// Message 134, the sending side: a client's target request and the server's research state.
#include "empire/research/research_message.h"

#include "empire/empire.h"
#include "empire/internal/empire_network.h"
#include "empire/empire_registry.h"
#include "empire/empire_wire.h"
#include "empire/research/research_sync.h"
#include "empire/research/research_web.h"
#include "empire/research/technology_registry.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"

namespace research {

namespace {

void writeShortState(BitStream& stream, const IWeb& web)
{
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

void writeResearchRequest(BitStream& stream, const empire* requester, const IWebItemDesc& technology, uint16_t link)
{
    stream.Write(researchMessageId);
    writeEmpireRef(stream, requester);
    stream.Write(researchRequestCode);
    writeWideString(stream, technology.getId());
    stream.Write(link);
}

void sendResearchRequest(const IWebItemDesc& technology, uint16_t link)
{
    BitStream& out = scratchBitStream();
    out.Reset();
    writeResearchRequest(out, getActiveEmpire(), technology, link);
    empireNetwork->sendToServer(out, researchRequestChannel);
}

void writeResearchState(BitStream& stream, empire& e, bool full)
{
    stream.Write(researchMessageId);
    stream.Write(researchStateCode);
    RWLockGuard hold(e.memberLock(lockResearch), false);
    if (full)
        writeFullState(stream, *e.researchWeb);
    else
        writeShortState(stream, *e.researchWeb);
}

void sendResearchState(empire& e)
{
    const bool full = e.researchChanged.exchange(false);
    BitStream& out = scratchBitStream();
    out.Reset();
    writeResearchState(out, e, full);
    empireNetwork->sendToPlayer(e, out, full ? researchFullChannel : researchShortChannel);
}

} // namespace research
