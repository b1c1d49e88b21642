// Which names show: the most wanted first, each only where no name already shown stands.
#include "render/view/name_labels.h"

#include <algorithm>

namespace {

bool offeredBefore(const NameLabel& a, const NameLabel& b)
{
    if (a.rank != b.rank)
        return a.rank > b.rank;
    if (a.distance != b.distance)
        return a.distance < b.distance;
    return a.key < b.key;
}

// Two boxes meet when they share an area; `gap` keeps names from touching.
bool meet(const irr::core::recti& a, const irr::core::recti& b, int gap)
{
    return a.UpperLeftCorner.X - gap < b.LowerRightCorner.X && b.UpperLeftCorner.X < a.LowerRightCorner.X + gap &&
           a.UpperLeftCorner.Y - gap < b.LowerRightCorner.Y && b.UpperLeftCorner.Y < a.LowerRightCorner.Y + gap;
}

} // namespace

size_t thinOutLabels(NameLabel* labels, size_t count, int gap)
{
    if (!labels || count == 0)
        return 0;
    std::sort(labels, labels + count, offeredBefore); // in place, never a buffer
    size_t shown = 0;
    for (size_t i = 0; i < count; ++i) {
        NameLabel& label = labels[i];
        label.shown = false;
        if (label.box.getWidth() <= 0 || label.box.getHeight() <= 0)
            continue;
        bool free = true;
        for (size_t j = 0; j < i && free; ++j)
            free = !(labels[j].shown && meet(labels[j].box, label.box, gap));
        label.shown = free;
        shown += free;
    }
    return shown;
}
