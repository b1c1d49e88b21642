// What universe reads of a design and of a subsystem instance, as plain data the design library fills.
#pragma once
#include <irrlicht/vector2d.h>

#include <array>
#include <string>
#include <vector>

class SubSystemDef;
class empire;
class subSystem;

// Tick-rate codes of subsystem definitions: 0 every tick, then 10, 4, 2 and 1 times per second.
enum SubSystemTickRate : int { TR_Always = 0, TR_10 = 1, TR_4 = 2, TR_2 = 3, TR_1 = 4 };
// One bit per code (1 << code): every code a subsystem may tick at. A code outside them never ticks.
constexpr unsigned allTickRates = (1u << (TR_1 + 1)) - 1;

// The subsystem indices of one damage list, in the order damage reaches them.
struct DamageList {
    const int* indices = nullptr;
    unsigned count = 0;
};

// The facts of one subsystem instance that never change once it is built: its definition's, and how many effectors
// it carries. Values that scripts may set (hit points, size, an effector's range) are not here: ask the design link.
struct SubSystemFacts {
    const SubSystemDef* definition = nullptr;
    unsigned effectorCount = 0;
    int tickRate = TR_10;
    bool providesWeapon = false;        // one of its effectors is a weapon
    bool hasDamageReactions = false;    // an effect reacts to damage (OnDamage)
    bool hasPreDamageReactions = false; // an effect reacts before damage is dealt (OnGlobalDamage)
};

// One placed subsystem: the instance (owned by the design), its place on the hull and its facts.
struct DesignSlotRecord {
    subSystem* instance = nullptr;
    irr::core::vector2df position;
    SubSystemFacts facts;
};

// What ships read of their design on each use, filled by the design library when a layout is made, copied,
// revised or loaded, and read-only from then on: a revision is a new layout with a record of its own. Owned by the
// layout, so it lives as long as a ship holds its reference. Reading it costs a load, never a call.
struct DesignRecord {
    std::vector<DesignSlotRecord> slots; // in the design's slot order, which ships' records follow
    unsigned effectorSubsystems = 0;     // slots with at least one effector
    // Two lists per impact point in the order (4, 0), (0, -4), (-4, 0), (0, 4): the full list by damage order,
    // then the pre-damage list (subsystems with global-damage reactions) by pre-damage order. They point into the
    // layout's own lists.
    std::array<DamageList, 8> damageLists{};
    // The tick-rate codes no slot uses, bit 1 << code: a ship's tick in which only these rates are due has no
    // subsystem to tick and skips the walk over its subsystem states, a cache miss per ship. 0, which a record
    // filled by hand keeps, walks them on every tick.
    unsigned idleTickRates = 0;
    bool mayTargetShips = true;
    bool mayTargetPlanets = true;
    bool multiTarget = true;
    double mass = 0;        // a ship built from it starts with it
    float scale = 0;        // the hull scale: a ship's strength is its square
    float linearSize = 1;   // the square root of the scale: a new ship's radius
    int roleCode = 0;       // 0 civilian to 7 armed station; 5 and above count as military
    empire* owner = nullptr;
    // The design's name, which its owner may change after the record is made (renames of revisions and copies):
    // points at the layout's own text. Null in the empty record.
    const std::wstring* name = nullptr;

    // Sets `idleTickRates` from the slots' facts; the maker of a record calls it once its slots are final.
    void findIdleTickRates()
    {
        unsigned used = 0;
        for (const DesignSlotRecord& slot : slots)
            if (slot.facts.tickRate >= TR_Always && slot.facts.tickRate <= TR_1)
                used |= 1u << unsigned(slot.facts.tickRate);
        idleTickRates = allTickRates & ~used;
    }

    // The list of the side hit at `impactPoint` (one of (4, 0), (0, 4), (-4, 0), (0, -4) in layout coordinates);
    // empty for any other point.
    DamageList damageList(irr::core::vector2df impactPoint, bool preDamage) const
    {
        const irr::core::vector2df points[4] = {{4, 0}, {0, -4}, {-4, 0}, {0, 4}};
        for (unsigned side = 0; side < 4; ++side)
            if (points[side] == impactPoint)
                return damageLists[side * 2 + (preDamage ? 1 : 0)];
        return {};
    }
};

// The record of no design: no slots, nothing to read. What a ship without a design sees.
extern const DesignRecord noDesignRecord;
