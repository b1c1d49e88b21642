// Neighbour links: three references per object to nearby siblings, refined a little every tick, so that collision
// searches look at a handful of objects instead of the whole system.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "foundation/random.h"
#include "universe/deep_space.h"
#include "universe/galaxy.h"
#include "universe/generic_object.h"
#include "universe/internal/link_holders.h"
#include "universe/object_registry.h"

// Every change swaps two link slots, never creates or drops a reference: so each object always has exactly three
// link references held on it, and one that leaves its parent can take all of them back. Each object also records
// which slots point at it, so taking them back needs no search among the siblings.

static_assert(alignof(generic_object) >= 4, "link holder keys keep the slot in the two low address bits");

std::span<generic_object* const> generic_object::linkSiblings() const
{
    if (!parent)
        return {};
    if (parent->getKind() != kindGalaxy)
        return parent->children;
    const auto& galaxy = static_cast<const objGalaxy&>(*parent);
    if (getKind() == kindSystem)
        return galaxy.systemChildren();
    // In deep space the siblings are the object's cell mates: the cell's lock guards them all. An object that has
    // only just arrived in its cell is not a member yet and has no siblings until the cell's next tick.
    const DeepSpaceCell* cell = getDeepSpaceCell();
    if (!cell || cellMembership.arriving.load(std::memory_order_relaxed))
        return {};
    return cell->memberList();
}

bool generic_object::isLinkSibling(const generic_object* other) const
{
    if (other->parent != parent)
        return false;
    if (!parent || parent->getKind() != kindGalaxy)
        return true;
    if ((getKind() == kindSystem) != (other->getKind() == kindSystem))
        return false;
    return getKind() == kindSystem || other->getDeepSpaceCell() == getDeepSpaceCell();
}

generic_object* generic_object::getLinkHolder(int i, int& slot) const
{
    slot = linkSlotOf(linkHolders[i]);
    return linkHolderOf(linkHolders[i]);
}

void generic_object::dropLinkEntry(int slot)
{
    generic_object* held = neighbours[slot];
    std::uintptr_t& entry = held->linkHolders[linkEntry[slot]];
    assert(entry == linkHolderKey(this, slot) && "a link slot named a holder entry that did not name it");
    if (entry == linkHolderKey(this, slot))
        entry = 0;
}

// Each linked object learns its new holder through the entry the slot names: no search, and no read of the
// linked object (among many siblings a miss) before the store.
void generic_object::exchangeLinks(generic_object* a, int i, generic_object* b, int j)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof" // no virtual bases: the offsets are fixed
    static_assert(offsetof(generic_object, parent) % poolBlockAlignment == 0 &&
                      offsetof(generic_object, linkHolders) + sizeof(linkHolders) -
                              offsetof(generic_object, parent) <= poolBlockAlignment,
                  "what a sibling touches fills one cache line");
#pragma GCC diagnostic pop
    generic_object* x = a->neighbours[i];
    generic_object* y = b->neighbours[j];
    const unsigned char xEntry = a->linkEntry[i], yEntry = b->linkEntry[j];
    a->neighbours[i] = y;
    a->linkEntry[i] = yEntry;
    b->neighbours[j] = x;
    b->linkEntry[j] = xEntry;
    if (x)
        x->linkHolders[xEntry] = linkHolderKey(b, j);
    if (y)
        y->linkHolders[yEntry] = linkHolderKey(a, i);
}

bool generic_object::exchangeWithRandomSibling(int slot, unsigned r)
{
    const std::span<generic_object* const> siblings = linkSiblings();
    generic_object* sibling = siblings[r % siblings.size()];
    if (!sibling->isValid() || !sibling->neighbours[r % 3])
        return false;
    exchangeLinks(this, slot, sibling, int(r % 3));
    return true;
}

// The objects a renewal with these draws will look at, asked for ahead: among many siblings each is a cache miss,
// and fetched together they cost little more than one.
void generic_object::prefetchRenewal(std::span<generic_object* const> siblings, const unsigned (&draws)[3]) const
{
    for (int i = 0; i < 3; ++i) {
        const generic_object* linked = neighbours[i];
        const bool random = linked == this || !linked || draws[i] % 100 == 0;
        const generic_object* looked = random ? siblings[draws[i] % siblings.size()] : linked;
        __builtin_prefetch(&looked->neighbours[0]);
        __builtin_prefetch(&looked->flags);
        __builtin_prefetch(&looked->position); // a step along the chain compares the two positions
    }
    for (int i = 0; i < 3; ++i) {
        const generic_object* linked = neighbours[i];
        const bool random = linked == this || !linked || draws[i] % 100 == 0;
        const generic_object* looked = random ? siblings[draws[i] % siblings.size()] : linked;
        if (const generic_object* next = looked->neighbours[draws[i] % 3]) {
            __builtin_prefetch(&next->linkHolders[0], 1);
            __builtin_prefetch(&next->position);
        }
    }
}

void generic_object::renewNeighbourLinks()
{
    const std::span<generic_object* const> siblings = linkSiblings();
    if (siblings.empty())
        return;
    // One draw from the thread's generator, spread into one number per link by an integer hash (a draw from the
    // generator costs as much as the rest of a renewal that finds nothing to change).
    const std::uint32_t drawn = mtNext(threadRandom());
    unsigned draws[3];
    for (unsigned i = 0; i < 3; ++i) {
        std::uint32_t h = drawn + i * 0x9E3779B9u;
        h ^= h >> 16;
        h *= 0x7FEB352Du;
        h ^= h >> 15;
        h *= 0x846CA68Bu;
        h ^= h >> 16;
        draws[i] = h / 4;
    }
    prefetchRenewal(siblings, draws);
    for (int i = 0; i < 3; ++i) {
        const unsigned r = draws[i];
        generic_object* linked = neighbours[i];
        if (linked == this || !linked || r % 100 == 0) {
            exchangeWithRandomSibling(i, r);
            continue;
        }
        generic_object* further = linked->neighbours[r % 3];
        if (further == this) {
            exchangeWithRandomSibling(i, r);
            continue;
        }
        // Move one step along the chain when that brings the link nearer; the neighbour's slot becomes empty.
        if (further && (further->position - position).getLengthSQ() < (linked->position - position).getLengthSQ())
            exchangeLinks(this, i, linked, int(r % 3));
    }
}

// The slots that point at the object and the objects its own links hold: a hand-back touches all of them.
void generic_object::prefetchHandBack() const
{
    for (int i = 0; i < 3; ++i) {
        if (const generic_object* holder = linkHolderOf(linkHolders[i]))
            __builtin_prefetch(&holder->neighbours[0], 1);
        if (neighbours[i] && neighbours[i] != this)
            __builtin_prefetch(&neighbours[i]->linkHolders[0], 1);
    }
}

void generic_object::handBackNeighbourLinks()
{
    if (!parent)
        return;
    prefetchHandBack();
    // A copy: each exchange below rewrites one of these entries.
    const std::uintptr_t holders[3] = {linkHolders[0], linkHolders[1], linkHolders[2]};
    int own = 0;
    for (const std::uintptr_t key : holders) {
        generic_object* holder = linkHolderOf(key);
        if (!holder || holder == this || !isLinkSibling(holder))
            continue;
        while (own < 3 && (neighbours[own] == this || !neighbours[own]))
            ++own;
        if (own == 3)
            return;
        exchangeLinks(holder, linkSlotOf(key), this, own);
    }
}

void generic_object::releaseNeighbourLinks()
{
    for (int i = 0; i < 3; ++i) {
        generic_object* held = neighbours[i];
        if (!held)
            continue;
        dropLinkEntry(i);
        neighbours[i] = nullptr;
        releaseObject(held);
    }
}

bool generic_object::visitNeighbours(NeighbourCallback& callback, int depth)
{
    for (generic_object* linked : neighbours) {
        if (linked == this || !linked)
            continue;
        if (callback.accept(linked))
            return true;
        if (depth > 0 && linked->visitNeighbours(callback, depth - 1))
            return true;
    }
    return false;
}
