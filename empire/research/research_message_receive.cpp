// Message 134, the receiving side: the host's reader of target requests, and a client's mirror following the
// server's state. A client reads a whole state before it changes anything, so a cut message changes nothing.
#include <optional>
#include <string>
#include <vector>

#include "empire/empire.h"
#include "empire/empire_player_commands.h"
#include "empire/empire_registry.h"
#include "empire/empire_wire.h"
#include "empire/research/internal/CNetworkedWeb.h"
#include "empire/research/CWebItem.h"
#include "empire/research/internal/research_message.h"
#include "empire/research/technology_registry.h"
#include "foundation/bit_stream.h"
#include "foundation/log.h"
#include "foundation/wire_encodings.h"

namespace research {

namespace {

// One item's state as read, before it is applied.
struct SyncRead {
    // Must be set before readSyncState, which takes the number of links from it.
    CWebItem* item = nullptr;
    float level = 0, progress = 0, cost = 0;
    std::vector<SWebLink> links;                  // cost and paid of each link
    // An empty optional means the state named no end, and the mirror keeps the one it has. An
    // optional holding null does overwrite the link's end.
    std::vector<std::optional<IWebItem*>> ends;   // a link end the state names (full form only)
    bool visible = false;
};

bool readSyncState(BitStream& stream, SyncRead& out)
{
    if (!stream.Read(out.level) || !stream.Read(out.progress) || !stream.Read(out.cost))
        return false;
    // The message carries no link count, so the mirror's own count decides how many cost and paid
    // pairs are read.
    out.links.resize(out.item->getLinkCount());
    for (SWebLink& link : out.links)
        if (!stream.Read(link.cost) || !stream.Read(link.paid))
            return false;
    return true;
}

bool readLinkEnds(BitStream& stream, const CNetworkedWeb& mirror, SyncRead& out)
{
    // Sized from the links, so readSyncState has to run first.
    out.ends.assign(out.links.size(), std::nullopt);
    for (std::optional<IWebItem*>& end : out.ends) {
        // ReadBit returns the bit itself and cannot report a short read, so the remaining bits are
        // checked beforehand, here and before the other single bits.
        if (stream.GetNumberOfUnreadBits() == 0)
            return false;
        if (!stream.ReadBit())
            continue;
        std::wstring id;
        if (!readWideString(stream, id))
            return false;
        end = mirror.getItem(findTechnology(id));
    }
    return true;
}

void applySyncState(const SyncRead& read, CNetworkedWeb& mirror, empire& owner)
{
    CWebItem& item = *read.item;
    float level = 0, progress = 0, cost = 0, maxLevel = 0;
    // The maximum level is not part of the message; it is fetched only to be handed back unchanged
    // to setLevels.
    item.getLevels(level, progress, cost, maxLevel);
    item.setLevels(read.level, read.progress, read.cost, maxLevel);
    for (uint32_t i = 0; i < read.links.size(); ++i) {
        SWebLink& link = item.getLink(i);
        link.cost = read.links[i].cost;
        link.paid = read.links[i].paid;
        // The short form leaves the ends empty, so the size test fails for each link and the known
        // ends stay.
        if (i < read.ends.size() && read.ends[i])
            link.end = *read.ends[i];
    }
    // Visibility is only ever added here: a clear bit does not hide a technology already shown.
    if (read.visible)
        mirror.markAsVisible(&item);
    // Level 3 is published as Level 3 and NextLevel 4. This takes the formula variables' lock
    // while the research lock is held, so code needing both must take them in that order.
    item.publishLevel(owner);
}

bool readFullState(BitStream& stream, const CNetworkedWeb& mirror, std::vector<SyncRead>& out)
{
    for (unsigned i = 0; const IWebItemDesc* technology = getTechnologyByName(i); ++i) {
        SyncRead read;
        read.item = mirror.mirrorItem(technology);
        // Nothing is consumed for a technology without an item, matching the writer, which skips
        // it too.
        if (!read.item)
            continue;
        if (!readSyncState(stream, read) || !readLinkEnds(stream, mirror, read) ||
            stream.GetNumberOfUnreadBits() == 0)
            return false;
        read.visible = stream.ReadBit();
        out.push_back(std::move(read));
    }
    return true;
}

bool receiveFullState(BitStream& stream, empire& owner)
{
    {
        // Held from finding the mirror to the last applied item, since the reads keep pointers to
        // its items. The inner block ends the hold before updateSubSystems runs.
        RWLockGuard hold(owner.memberLock(lockResearch), true);
        // Null when the empire's web is not a mirror; the state is then refused rather than
        // written over an authoritative web.
        auto* mirror = dynamic_cast<CNetworkedWeb*>(owner.researchWeb.get());
        std::vector<SyncRead> reads;
        if (!mirror || !readFullState(stream, *mirror, reads))
            return false;
        for (const SyncRead& read : reads)
            applySyncState(read, *mirror, owner);
    }
    // New levels can unlock subsystems; the table is worked out again once the web is let go.
    owner.updateSubSystems();
    return true;
}

bool receiveShortState(BitStream& stream, empire& owner)
{
    RWLockGuard hold(owner.memberLock(lockResearch), true);
    auto* mirror = dynamic_cast<CNetworkedWeb*>(owner.researchWeb.get());
    double rate = 0;
    if (!mirror || !stream.Read(rate) || stream.GetNumberOfUnreadBits() == 0)
        return false;
    SyncRead read;
    int32_t link = -1;
    if (stream.ReadBit()) {
        std::wstring id;
        if (!readWideString(stream, id) || !stream.Read(link))
            return false;
        // For a technology the mirror has no item of, the link count is unknown and its figures
        // are left unread; the rate is still taken and the message counts as accepted.
        read.item = mirror->mirrorItem(findTechnology(id));
        if (read.item && !readSyncState(stream, read))
            return false;
    }
    // Tested before the rate is set, so a refused message leaves the mirror as it was. With 3
    // links, -1 to 2 are accepted, -1 being the next level.
    if (read.item && (link < -1 || link >= int32_t(read.item->getLinkCount())))
        return false; // a link the technology does not have
    mirror->setResearchRate(rate);
    // Without a target only the rate changes; the target shown before remains.
    if (!read.item)
        return true;
    // The short form has no visible bit, so a level above 0 stands in for it; at level 0 the
    // visibility is left alone.
    read.visible = read.level > 0;
    applySyncState(read, *mirror, owner);
    mirror->showActiveTech(read.item, int16_t(link));
    return true;
}

bool receiveState(BitStream& stream)
{
    uint8_t code = 0;
    // The state does not name its empire: it goes to the active one, and readResearchState ignores
    // its empire argument.
    empire* owner = getActiveEmpire();
    if (!stream.Read(code) || code != researchStateCode || !owner || stream.GetNumberOfUnreadBits() == 0)
        return false;
    return stream.ReadBit() ? receiveFullState(stream, *owner) : receiveShortState(stream, *owner);
}

} // namespace

bool readResearchRequest(BitStream& stream, empire* senderEmpire)
{
    empire* requester = nullptr;
    uint8_t code = 0;
    std::wstring id;
    uint16_t link = 0;
    if (!readEmpireRef(stream, requester) || !requester || !stream.Read(code) || code != researchRequestCode ||
        !readWideString(stream, id))
        return false;
    const IWebItemDesc* technology = findTechnology(id);
    if (!technology || !stream.Read(link))
        return false;
    // Only the message's form has been checked so far; the rules on sender, visibility and link
    // range are in the command's senderMay and apply.
    return receiveCommand(ResearchTargetCommand(*requester, *technology, link), senderEmpire);
}

bool readResearchState(BitStream& stream, empire*) { return receiveState(stream); }

} // namespace research
