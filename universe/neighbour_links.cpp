// Neighbour links: three references per object to nearby siblings, refined a little every tick, so that collision
// searches look at a handful of objects instead of the whole system.
#include <utility>

#include "foundation/random.h"
#include "universe/generic_object.h"
#include "universe/object_registry.h"

// Every change swaps two link slots, never creates or drops a reference: so each object always has exactly three
// link references held on it, and one that leaves its parent can take all of them back.

bool generic_object::exchangeWithRandomSibling(int slot, unsigned r)
{
    const std::vector<generic_object*>& siblings = parent->children;
    generic_object* sibling = siblings[r % siblings.size()];
    generic_object*& theirs = sibling->neighbours[r % 3];
    if (!sibling->isValid() || !theirs)
        return false;
    std::swap(neighbours[slot], theirs);
    return true;
}

void generic_object::renewNeighbourLinks()
{
    if (!parent || parent->children.empty())
        return;
    for (int i = 0; i < 3; ++i) {
        const unsigned r = mtNext() / 4;
        generic_object* linked = neighbours[i];
        if (linked == this || !linked || r % 100 == 0) {
            exchangeWithRandomSibling(i, r);
            continue;
        }
        generic_object*& theirs = linked->neighbours[r % 3];
        generic_object* further = theirs;
        if (further == this) {
            exchangeWithRandomSibling(i, r);
            continue;
        }
        // Move one step along the chain when that brings the link nearer; the neighbour's slot becomes empty.
        if (further && (further->position - position).getLengthSQ() < (linked->position - position).getLengthSQ())
            std::swap(neighbours[i], theirs);
    }
}

void generic_object::handBackNeighbourLinks()
{
    if (!parent)
        return;
    int own = 0;
    auto nextOwnLink = [&] {
        while (own < 3 && (neighbours[own] == this || !neighbours[own]))
            ++own;
        return own < 3;
    };
    for (generic_object* sibling : parent->children) {
        if (sibling == this)
            continue;
        for (generic_object*& link : sibling->neighbours) {
            if (link != this)
                continue;
            if (!nextOwnLink())
                return;
            std::swap(link, neighbours[own]);
        }
    }
}

void generic_object::releaseNeighbourLinks()
{
    for (generic_object*& link : neighbours) {
        generic_object* held = link;
        link = nullptr;
        if (held)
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
