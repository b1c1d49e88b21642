// The slots of the four formations.
#include <cmath>

#include "orders/internal/formation_kinds.h"

namespace {
// Rounds up, so 31 by 12 gives 3; `a` may be 0 and gives 0, but `b` must not be 0.
unsigned ceilDivide(unsigned a, unsigned b) { return (a + b - 1) / b; }

// The smallest root r with r^power >= value (at least 1): ceil of the square or cube root, exactly.
unsigned ceilRoot(unsigned long long value, int power)
{
    unsigned long long root = 1;
    while ((power == 2 ? root * root : root * root * root) < value)
        ++root;
    return unsigned(root);
}
} // namespace

void wall_formation::arrange(unsigned count)
{
    // One place more than the members, for the commander: 7 members need 8 places, hence 3
    // columns.
    columns = ceilRoot(count + 1ull, 2);
    ready = true;
}

bool wall_formation::offsetOf(unsigned memberIndex, const irr::core::vector3df& facing,
                              irr::core::vector3df& offset) const
{
    if (!ready)
        return false;
    const FormationFrame frame(facing, spacing);
    const unsigned slot = memberIndex + 1; // slot 0 is the commander's
    offset = frame.lateral(slot % columns) - facing * (spacing * float(slot / columns));
    return true;
}

void box_formation::arrange(unsigned count)
{
    side = ceilRoot(count + 1ull, 3);
    ready = true;
}

bool box_formation::offsetOf(unsigned memberIndex, const irr::core::vector3df& facing,
                             irr::core::vector3df& offset) const
{
    if (!ready)
        return false;
    const FormationFrame frame(facing, spacing);
    // With side 3, slot 14 falls in layer 1 (14 / 9), row 1 (remainder 5, / 3) and column 2 (14 %
    // 3).
    const unsigned slot = memberIndex + 1, square = side * side;
    const unsigned layer = slot / square, row = (slot % square) / side, column = slot % side;
    offset = frame.layer * float(layer) + frame.lateral(column) - facing * (spacing * float(row));
    return true;
}

// One ring for every member: the widest step at which the ring still holds them all.
void escort_formation::useOneRing(unsigned count)
{
    perRing = count;
    angleStep = ceilDivide(360, count);
    // Rounding up can cost a place: for 7 members the step 52 leaves room for 6, so it drops to
    // 51, which holds 7.
    if (360 / angleStep < count)
        angleStep = 360 / count;
}

void escort_formation::arrange(unsigned count)
{
    angleStep = 30;
    perRing = 360 / angleStep;
    // Up to 30 members share one ring. From 31 on the rings keep the 30 degree step with 12 places
    // each, so 31 members take 3 rings and a grid of 2. No members gives 0 rings, which bypasses
    // the division by `count` in `useOneRing`.
    unsigned rings = ceilDivide(count, 30);
    if (rings == 1)
        useOneRing(count);
    else
        rings = ceilDivide(count, perRing);
    grid = rings ? ceilRoot(rings, 2) : 0;
    // `offsetOf` divides by both values, so a zero in either must leave the formation not ready.
    ready = perRing > 0 && grid != 0;
}

bool escort_formation::offsetOf(unsigned memberIndex, const irr::core::vector3df& facing,
                                irr::core::vector3df& offset) const
{
    if (!ready)
        return false;
    const unsigned ring = memberIndex / perRing;
    const float radius = float(ring % grid + 1) * ringStep;
    const double angle = double((memberIndex % perRing) * angleStep) * (M_PI / 180.0);
    // Rings widen `grid` times before the next layer starts: with a grid of 2, ring 2 is back at
    // the innermost radius, in layer 1. Odd layers go below the commander, even ones above.
    const unsigned layer = ring / grid % grid;
    float height = float((layer + 1) / 2) * spacing;
    if (layer % 2)
        height = -height;
    offset = facing + irr::core::vector3df(float(-radius * std::sin(angle)), height, float(radius * std::cos(angle)));
    return true;
}

bool wedge_formation::offsetOf(unsigned memberIndex, const irr::core::vector3df& facing,
                               irr::core::vector3df& offset) const
{
    unsigned group = 0, place = memberIndex;
    for (;;) {
        // Skips whole groups of 6, 15, 28 and so on: member 10 ends at place 4 of group 1.
        const unsigned places = (group + 2) * (2 * group + 3);
        if (place < places)
            break;
        place -= places;
        ++group;
    }
    const unsigned rows = group + 2, columns = 2 * group + 3;
    const unsigned row = place / columns, column = place % columns;
    const FormationFrame frame(facing, spacing);
    // Columns fill from the middle outward: 0, -1, 1, -2, 2.
    irr::core::vector3df side = frame.sideways * float((column + 1) / 2);
    if (column % 2)
        side = -side;
    float level = float((row + 1) / 2);
    if (row % 2)
        level = -level;
    // An even number of rows has no middle one; the half step turns levels 0 and -1 into 0.5 and
    // -0.5.
    if (rows % 2 == 0)
        level += 0.5f;
    offset = side + frame.layer * level - facing * (spacing * float(group + 1));
    return true;
}
