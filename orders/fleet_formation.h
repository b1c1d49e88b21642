// Fleet formations: where each member flies relative to its commander.
#pragma once
#include <irrlicht/vector3d.h>

#include <memory>

#include "empire/fleet_link.h"

class generic_object;
class FleetAI;


// Owned by its fleet. The fleet tick tells it the member count and the largest radius; each member's handler asks
// it, at most every 250 ms, to place that member.
class fleet_formation {
public:
    virtual ~fleet_formation() = default;

    // Sends the member to the commander's position plus the offset of its slot.
    void placeMember(generic_object* member, unsigned memberIndex, FleetAI* fleet);
    // Sends the member to the commander's position plus that offset (the commander itself stays).
    static void sendToSlot(generic_object* member, FleetAI* fleet, const irr::core::vector3df& offset);
    // The number of members: a new count rearranges the slots.
    void setMemberCount(unsigned count);
    // The largest radius of the commander and the members: spacing = base spacing x radius, at least 10.
    void setMemberSize(float radius);
    virtual int getType() const = 0;

    // The offset of a member's slot from the commander, for the fleet's direction of travel; false when the
    // formation places nobody yet.
    virtual bool offsetOf(unsigned memberIndex, const irr::core::vector3df& facing,
                          irr::core::vector3df& offset) const = 0;

    float getSpacing() const { return spacing; }

protected:
    fleet_formation(float base, float initialSpacing) : baseSpacing(base), spacing(initialSpacing) {}
    // Lays the slots out for a new member count (the wedge has nothing to lay out).
    virtual void arrange(unsigned count) {}

    const float baseSpacing;
    float spacing;
    unsigned memberCount = 0;
    bool ready = false; // the slots are laid out: only then are members placed
};

// 1 box, 2 escort, 3 wedge, anything else a wall.
std::unique_ptr<fleet_formation> createFormation(int type);

// The two side steps of a facing F and spacing s: the sideways step A = F x (0, s, 0) and the layer step B,
// which is F x A (length s for a level facing), so that layers stay apart whichever way the fleet flies; only
// when F is vertical (A vanishes) does B fall back to F x (0, 0, s).
struct FormationFrame {
    FormationFrame(const irr::core::vector3df& facing, float spacing);
    // 0, +A, -A, +2A, -2A, ... for columns 0, 1, 2, 3, 4, ...
    irr::core::vector3df lateral(unsigned column) const;

    irr::core::vector3df facing, sideways, layer;
};
