// Drawing a technology's links for one empire, and the item's save record.
#include <algorithm>

#include "empire/empire.h"
#include "empire/research/CWebItem.h"
#include "empire/research/technology_registry.h"
#include "foundation/random.h"
#include "foundation/rwlock.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"

namespace research {

// Draws link j's end by weight and works out its cost. False means that the link was erased and
// another may now stand at j, so the caller must not step on.
bool CWebItem::drawLink(uint32_t j, empire& owner, const SWebItemSearch& finder, bool noDeadEnds)
{
    SWebLink& link = links[j];
    if (!link.desc || link.desc->ends.empty())
        return true;
    const auto& ends = link.desc->ends;
    float sum = 0;
    for (const auto& [end, weight] : ends)
        sum += weight;
    const float drawn = scaledDraw(sum, mtNext());
    // Walks the running total until it reaches the drawn value. With weights 1 and 3 the sum is 4:
    // a draw of 0.5 picks the first end, 2.5 passes 1 and picks the second. The last end stands if
    // no total reaches the draw.
    size_t pick = ends.size() - 1;
    float running = 0;
    for (size_t i = 0; i < ends.size(); ++i) {
        running += ends[i].second;
        if (running >= drawn) {
            pick = i;
            break;
        }
    }
    {
        // The formula reads the empire's variables, so their lock is held for the calculation
        // alone and given back before the lookups.
        RWLockGuard hold(owner.memberLock(lockFormulaVars), true);
        link.cost = calculateFormula(&ends[pick].first.cost, owner.formulaSpaces);
    }
    const IWebItemDesc* target = findTechnology(ends[pick].first.id);
    // A null end is a dead end: either no technology has that id or the finder knows no item for
    // it.
    link.end = target ? finder.find(target) : nullptr;
    if (noDeadEnds && !link.end) {
        // After this erase the reference `link` must not be used again.
        links.erase(links.begin() + j);
        return false;
    }
    return true;
}

// Every link is drawn from the descriptor it was made from, so removing a dead end never makes a later link
// follow its neighbour's descriptor.
void CWebItem::buildLinks(empire& owner, const SWebItemSearch& finder, const SLinkOptions& options)
{
    // The index moves on only when the link stayed. If the second of three links is erased, the
    // third slides to index 1 and is drawn there next.
    for (uint32_t j = 0; j < links.size();) {
        if (!drawLink(j, owner, finder, options.noDeadEnds))
            continue;
        // Copied before the shuffle below, so the possible ends keep the drawing order and index j
        // there need not match links[j] afterwards.
        if (j < possibleEnds.size())
            possibleEnds[j].end = links[j].end;
        ++j;
    }
    if (!options.randomizeLinks || links.empty())
        return;
    // The early return for an empty list matters here too: count - 1 would wrap round at zero.
    const uint32_t count = uint32_t(links.size());
    for (uint32_t j = 0; j < count; ++j) {
        const uint32_t b = mtRandomMax(count - 1);
        if (b != j)
            std::swap(links[j], links[b]);
    }
}

namespace {

void writeEnd(const IWebItem* end, SaveFileWriter& out)
{
    // The marker tells load whether an id follows: 1 is followed by one, 0xFF by nothing. Both
    // sides must change together.
    if (!end) {
        out.write<uint8_t>(0xFF);
        return;
    }
    out.write<uint8_t>(1);
    writeSaveString(end->getDescriptor()->getId(), out);
}

} // namespace

void CWebItem::save(SaveFileWriter& out) const
{
    // The id leads the record but load does not read it: the caller has to take it off the stream
    // first, to know which item to load.
    writeSaveString(desc.getId(), out);
    out.write<float>(level);
    out.write<float>(cost);
    out.write<float>(progress);
    out.write<float>(maxLevel);
    // The count is stored in one byte, so an item must not have more than 255 links.
    const uint8_t count = uint8_t(links.size());
    out.write<uint8_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        out.write<float>(links[i].cost);
        out.write<float>(links[i].paid);
        writeEnd(links[i].end, out);
    }
}

void CWebItem::load(SaveFileReader& in, const SWebItemSearch& finder)
{
    level = in.read<float>();
    cost = in.read<float>();
    progress = in.read<float>();
    maxLevel = in.read<float>();
    const uint8_t count = in.read<uint8_t>();
    // The old links are dropped, and the new ones get only cost, paid points and end from the
    // record.
    links.assign(count, SWebLink{});
    possibleEnds.assign(count, SWebLink{});
    for (uint32_t i = 0; i < count; ++i) {
        SWebLink& link = links[i];
        link.cost = in.read<float>();
        link.paid = in.read<float>();
        if (in.read<uint8_t>() == 1) {
            std::wstring id;
            readSaveString(id, in);
            const IWebItemDesc* target = findTechnology(id);
            // Ends are saved as ids, so the technologies must be registered and the finder must
            // know the web's items before loading. An id that is no longer known becomes a dead
            // end.
            link.end = target ? finder.find(target) : nullptr;
        }
        // The record holds only the links' own order, so after a load the possible ends follow
        // that order.
        possibleEnds[i].end = link.end;
    }
}

} // namespace research
