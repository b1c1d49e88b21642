// Formations: sending a member to its slot, the shared frame and the spacing.
#include "orders/fleet_formation.h"

#include <algorithm>

#include "orders/fleet_ai.h"
#include "orders/internal/formation_kinds.h"
#include "universe/mobile_mover.h"

// Turns a member's place in the formation into movement. placeMember asks the concrete formation
// for a slot offset, and sendToSlot applies it relative to the commander; the frame supplies the
// sideways and layer steps for such offsets.
FormationFrame::FormationFrame(const irr::core::vector3df& f, float s)
    : facing(f), sideways(f.crossProduct({0, s, 0})), layer(f.crossProduct(sideways))
{
    // For a facing of (0, 1, 0) and spacing 10 both cross products vanish, and this gives a layer
    // step of (10, 0, 0).
    if (sideways.getLengthSQ() == 0)
        layer = f.crossProduct({0, 0, s});
}

irr::core::vector3df FormationFrame::lateral(unsigned column) const
{
    if (column == 0)
        return {};
    if (column % 2)
        return sideways * float((column + 1) / 2);
    // The minus comes after the conversion to float, since negating the unsigned column would
    // wrap: column 4 gives -2 steps.
    return sideways * -float(column / 2);
}

void fleet_formation::setMemberCount(unsigned count)
{
    if (count == memberCount)
        return;
    memberCount = count;
    arrange(count);
}

void fleet_formation::setMemberSize(float radius) { spacing = std::max(baseSpacing * radius, 10.f); }

void fleet_formation::placeMember(generic_object* member, unsigned memberIndex, FleetAI* fleet)
{
    irr::core::vector3df offset;
    if (fleet && offsetOf(memberIndex, fleet->getFacing(), offset))
        sendToSlot(member, fleet, offset);
}

void fleet_formation::sendToSlot(generic_object* member, FleetAI* fleet, const irr::core::vector3df& offset)
{
    heldPointer commander(fleet ? fleet->getCommander() : nullptr);
    if (!commander.get() || member == commander.get())
        return;
    // This mover gets the commander and the offset; others get a point computed from the
    // commander's position now, which ages as it flies.
    if (auto* mover = dynamic_cast<MobileMover*>(member->getMover())) {
        mover->setTargetOffset(commander.get(), offset);
        return;
    }
    member->setDestination(commander.get()->getPosition() + offset, commander.get()->velocity);
}

std::unique_ptr<fleet_formation> createFormation(int type)
{
    switch (type) {
    case FF_Box: return std::make_unique<box_formation>();
    case FF_Escort: return std::make_unique<escort_formation>();
    case FF_Wedge: return std::make_unique<wedge_formation>();
    default: return std::make_unique<wall_formation>();
    }
}
