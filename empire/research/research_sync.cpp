// Writing research items for the wire, and the join data of a client's mirror.
#include "empire/research/internal/research_sync.h"

#include <string>

#include "empire/empire.h"
#include "empire/research/internal/CNetworkedWeb.h"
#include "empire/research/CWebItem.h"
#include "empire/research/technology_registry.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"

namespace research {

namespace {

// Link counts travel as one byte.
uint32_t wireLinkCount(const IWebItem& item) { return item.getLinkCount() & 0xFF; }

// A reference is one presence bit, followed by the technology's id only when there is an item.
// Null therefore costs a single 0 bit and still holds its place in a list that is read by index.
void writeItemRef(BitStream& stream, const IWebItem* item)
{
    if (!item) {
        stream.Write0();
        return;
    }
    stream.Write1();
    writeWideString(stream, item->getDescriptor()->getId());
}

// A named technology's item in the mirror; null for a technology it has no item of.
IWebItem* readItemRef(BitStream& stream, const CNetworkedWeb& mirror, bool& ok)
{
    // The presence bit is already consumed by readPossibleEnds, so reading starts at the id. A
    // null result has two meanings, and ok separates them: false for a failed read, true for an id
    // the mirror has no item for.
    std::wstring id;
    ok = readWideString(stream, id);
    return ok ? mirror.getItem(findTechnology(id)) : nullptr;
}

bool readLinkRecord(BitStream& stream, CWebItem& item, uint32_t i)
{
    float cost = 0, paid = 0;
    uint8_t position = 0;
    if (!stream.Read(cost) || !stream.Read(paid) || !stream.Read(position))
        return false;
    const IWebItemDesc& technology = *item.getDescriptor();
    // The position comes from the message, so it is checked before it indexes the technology's
    // links. A position out of range leaves the link unset but still returns true: the record was
    // read in full and the next one starts in the right place.
    if (position < technology.getLinkCount())
        item.getLink(i) = SWebLink{&technology.getLink(position), nullptr, paid, cost};
    return true;
}

void readPossibleEnds(BitStream& stream, CWebItem& item, const CNetworkedWeb& mirror)
{
    uint8_t count = 0;
    if (!stream.Read(count))
        return;
    for (uint32_t i = 0; i < count; ++i) {
        if (!stream.ReadBit())
            continue;
        bool ok = false;
        IWebItem* end = readItemRef(stream, mirror, ok);
        // After a failed id the start of the next reference is unknown, so the remaining ends are
        // given up.
        if (!ok)
            return;
        item.setPossibleLinkEnd(i, end);
    }
}

} // namespace

// No link count is sent, so the reader must already hold the same number of links. With two links
// the floats are level, progress, cost, then cost and paid for each link.
void writeSyncState(BitStream& stream, const IWebItem& item)
{
    float level = 0, progress = 0, cost = 0, maxLevel = 0;
    item.getLevels(level, progress, cost, maxLevel);
    stream.Write(level);
    stream.Write(progress);
    stream.Write(cost);
    for (uint32_t i = 0, n = wireLinkCount(item); i < n; ++i) {
        const SWebLink& link = item.getLink(i);
        stream.Write(link.cost);
        stream.Write(link.paid);
    }
}

void writeLinkEnds(BitStream& stream, const IWebItem& item)
{
    for (uint32_t i = 0, n = wireLinkCount(item); i < n; ++i) {
        const SWebLink& link = item.getLink(i);
        // An end is named only once its link is paid: 30 of 50 sends the 0 bit, 50 of 50 sends the
        // id. A paid link without an end also sends the 0 bit.
        writeItemRef(stream, link.paid >= link.cost ? link.end : nullptr);
    }
}

// The order here is level, maxLevel, progress, cost, unlike getLevels and writeSyncState;
// readJoinState must change together with it.
void writeJoinState(BitStream& stream, const IWebItem& item)
{
    float level = 0, progress = 0, cost = 0, maxLevel = 0;
    item.getLevels(level, progress, cost, maxLevel);
    for (float value : {level, maxLevel, progress, cost})
        stream.Write(value);
    const uint8_t count = uint8_t(wireLinkCount(item));
    stream.Write(count);
    for (uint8_t i = 0; i < count; ++i) {
        stream.Write(item.getLink(i).cost);
        stream.Write(item.getLink(i).paid);
        stream.Write(i);
    }
    // The count is repeated because readPossibleEnds reads its own before the references.
    stream.Write(count);
    for (uint8_t i = 0; i < count; ++i)
        writeItemRef(stream, item.getPossibleLinkEnd(i));
}

// A link record is 9 bytes: a peer's count cannot make the item hold more links than the message could describe.
void readJoinState(BitStream& stream, CWebItem& item, const CNetworkedWeb& mirror)
{
    float level = 0, maxLevel = 0, progress = 0, cost = 0;
    uint8_t count = 0;
    if (!stream.Read(level) || !stream.Read(maxLevel) || !stream.Read(progress) || !stream.Read(cost))
        return;
    // Reached only when all four floats arrived, so a message cut short here leaves the old levels
    // whole.
    item.setLevels(level, progress, cost, maxLevel);
    if (!stream.Read(count))
        return;
    constexpr size_t linkRecordBits = 9 * 8;
    // With 180 unread bits, 180 / 72 gives 2, so a count of 200 makes only two links.
    const size_t fits = stream.GetNumberOfUnreadBits() / linkRecordBits;
    item.resizeLinks(uint32_t(count < fits ? count : fits));
    for (uint32_t i = 0; i < item.getLinkCount(); ++i)
        if (!readLinkRecord(stream, item, i))
            return;
    if (count > item.getLinkCount()) {
        stream.SetReadOffset(stream.GetNumberOfBitsUsed()); // the rest of the records is missing
        return;
    }
    readPossibleEnds(stream, item, mirror);
}

// Items carry no id on the wire: their place in the by-name order identifies them, so both sides
// must have the same technologies. Each item's visibility bit follows its join state.
void writeWebItems(BitStream& stream, const IWeb& web)
{
    if (!dynamic_cast<const CWeb*>(&web))
        return;
    for (unsigned i = 0; const IWebItemDesc* technology = getTechnologyByName(i); ++i) {
        const IWebItem* item = web.getItem(technology);
        if (!item)
            continue; // every web has an item of every technology; a gap would shift the rest for the client
        writeJoinState(stream, *item);
        stream.WriteBit(web.isTechVisible(technology));
    }
}

void readWebItems(BitStream& stream, empire& owner)
{
    RWLockGuard hold(owner.memberLock(lockResearch), true);
    auto* mirror = dynamic_cast<CNetworkedWeb*>(owner.researchWeb.get());
    if (!mirror)
        return;
    for (unsigned i = 0; const IWebItemDesc* technology = getTechnologyByName(i); ++i) {
        CWebItem* item = mirror->mirrorItem(technology);
        if (!item)
            continue;
        readJoinState(stream, *item, *mirror);
        // A 1 bit adds the item to the visible ones; a 0 bit does not hide an item that is visible
        // already.
        if (stream.ReadBit())
            mirror->markAsVisible(item);
        item->publishLevel(owner);
    }
}

} // namespace research
