// The fleet tick: the commander's queue, dead members dropped, the formation's figures and the commander's pace.
#include <algorithm>

#include "orders/fleet_ai.h"
#include "orders/fleet_formation.h"
#include "orders/internal/unit_ai.h"
#include "universe/generic_object.h"
#include "universe/mobile_mover.h"
#include "universe/object_registry.h"

namespace {
// No member limits the commander: an acceleration nothing reaches.
constexpr float unlimitedAcceleration = 1e35f;
// The commander flies a little below what its slowest member can do, so that the members keep up.
constexpr float paceShare = 0.9f;
} // namespace

void FleetAI::tick(float dt) { tickFleet(dt); }

void FleetAI::tickFleet(float dt)
{
    if (commanderAI) {
        commanderAI->tick(dt);
        defending.store(commanderAI->hasOrderOfType(OrdT_Defend), std::memory_order_relaxed);
    }
    const generic_object* lead = getCommander();
    float slowest = unlimitedAcceleration;
    float largest = lead ? lead->radius : 0.f;
    unsigned count = 0;
    {
        RWLockGuard hold(lock, true);
        dropDeadMembers();
        for (size_t i = 0; i < members.size(); ++i) {
            generic_object* member = members[i];
            // A member that another thread ticks (in another system or deep-space cell) as it published itself; its
            // handler as it joined (that thread may replace the one it has, and drop the old one).
            if (member->tickedByThisThread()) {
                if (ObjectAI* ai = member->getAI())
                    ai->memberIndex = unsigned(i);
                const auto* mover = dynamic_cast<const MobileMover*>(member->getMover());
                if (mover && mover->getThrust() > 0)
                    slowest = std::min(slowest, float(mover->getThrust() / member->getTotalMass()));
                largest = std::max(largest, member->radius);
            } else {
                memberHandlers[i]->memberIndex = unsigned(i);
                const ShownMotion& seen = member->getShownMotion();
                if (const float pace = seen.getPace(); pace > 0)
                    slowest = std::min(slowest, pace);
                largest = std::max(largest, seen.getRadius());
            }
        }
        count = unsigned(members.size());
        if (formation) {
            formation->setMemberCount(count);
            formation->setMemberSize(largest);
        }
    }
    steerCommander(slowest);
}

void FleetAI::dropDeadMembers()
{
    for (size_t i = 0; i < members.size();) {
        generic_object* member = members[i];
        if (member->isValid()) {
            ++i;
            continue;
        }
        strength -= member->radius * member->radius;
        eraseMemberAt(i);
        releaseObject(member);
    }
}

namespace {
// Where the commander is flying: its target's place (plus the offset when it keeps station there), or its point.
// The target may lie in another system, ticked on another thread: its place as that thread published it.
irr::core::vector3df destinationOf(const MobileMover& mover)
{
    if (const generic_object* target = mover.getTarget()) {
        const irr::core::vector3df at = target->seenPosition();
        return mover.getOffsetMode() ? at + mover.getDestination() : at;
    }
    return mover.getDestination();
}

bool differs(const irr::core::vector3df& a, const irr::core::vector3df& b)
{
    constexpr float tolerance = 1e-6f;
    return std::abs(a.X - b.X) > tolerance || std::abs(a.Y - b.Y) > tolerance || std::abs(a.Z - b.Z) > tolerance;
}
} // namespace

void FleetAI::steerCommander(float smallestAcceleration)
{
    generic_object* lead = getCommander();
    auto* mover = lead ? dynamic_cast<MobileMover*>(lead->getMover()) : nullptr;
    if (!mover)
        return;
    mover->setAccelerationLimit(paceShare * smallestAcceleration);
    const irr::core::vector3df destination = destinationOf(*mover);
    RWLockGuard hold(lock, true);
    if (!differs(destination, lastDestination))
        return;
    lastDestination = destination;
    const irr::core::vector3df from = lead->getPosition();
    const float minimum = 3 * lead->radius;
    if (destination.getDistanceFromSQ(from) > minimum * minimum)
        facing = (destination - from).normalize();
}
