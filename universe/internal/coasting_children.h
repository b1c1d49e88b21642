// The step a system takes itself for each of its coasting children: the whole of such a child's tick, in the
// system's own loop, without the call and the bookkeeping of a tick that would change nothing else.
#pragma once
#include <cstdint>

#include "universe/generic_object.h"
#include "universe/internal/collision_grid.h"
#include "universe/mobile_mover.h"
#include "universe/network_link.h"
#include "universe/object_flags.h"

// Made by the system's tick for one walk over its children, on the thread that ticks the system, under its lock,
// after the tick set the system's clock. A step touches only the child and its mover, and reads the table of where
// the children stood: nothing it does can change the children array, move, kill or free an object, or let another
// thread in, so a walk of steps may go over the children array itself, unheld, for as long as it does not hand the
// lock over.
class CoastingChildren {
public:
    CoastingChildren(generic_object& system, CollisionGrid& table, float step, double clock)
        : grid(table), parentTime(system.time), now(clock), dt(step), systemRadius(system.radius),
          mayLeave(system.getParent() != nullptr), client(networkLink->isClient())
    {
    }

    // When the child's own tick at this step would do nothing but take its coast on by one step, besides what the
    // walk does here too (the renewal of its links, its collision avoidance short of a push), and the system would
    // let it stay: takes that tick here, step by step as the tick would, and returns true. Otherwise changes nothing
    // and returns false: the child then needs its full tick.
    bool step(generic_object& child) const
    {
        // The mover allows it only while it coasts for an object whose tick is the base tick (see MoveHandler).
        MoveHandler* handler = child.mover.get();
        if (!handler || !handler->coastsInSystemLoop())
            return false;
        // Only a free-flight mover coasts.
        auto& m = static_cast<MobileMover&>(*handler);
        if (!quietTick(child) || !m.driftGoesOnCoasting(dt, child))
            return false;
        // Nothing below changes the motion before the coast's step: the step is worked out first, and after the
        // tick the system lets a child that moves freely go once it is beyond the system's reach (that child takes
        // its full tick instead).
        irr::core::vector3df position, velocity;
        MobileMover::coastMotion(dt, child, position, velocity);
        const float reach = child.radius + systemRadius;
        if (mayLeave && velocity.getLengthSQ() > 0.01f && position.getLengthSQ() > reach * reach)
            return false;
        // The tick's own steps, in its order: the clock, the links, collision avoidance, the mover's coast.
        child.time = parentTime;
        if (child.linkRenewalCountdown-- == 0) {
            child.linkRenewalCountdown = generic_object::linkRenewalPeriod - 1;
            if (!client)
                child.renewNeighbourLinks();
        }
        // Without a partner the search pushes nothing: at most it finds one, which the child's next tick (a full
        // one) pushes away.
        if (!grid.servesAloneWithoutReport(child, now))
            child.searchCollisions(dt, grid, now);
        m.goOnCoasting(dt, child, position, velocity);
        return true;
    }

private:
    // The base tick's test for rare work (as generic_object::tick makes it), and what else the walk leaves to the full
    // tick: a reparenting the system must act on, children, a collision partner to push.
    static bool quietTick(const generic_object& child)
    {
        const unsigned flagsNow = child.getFlags();
        const std::uintptr_t rareWork =
            reinterpret_cast<std::uintptr_t>(child.rally) | reinterpret_cast<std::uintptr_t>(child.ai) |
            std::uintptr_t(child.timedEffects.end() - child.timedEffects.begin()) |
            std::uintptr_t(child.buildQueue.end() - child.buildQueue.begin()) |
            ((flagsNow & (objValid | objQueueDestroy | objPendingHits | objForceReparent)) ^ objValid);
        return !rareWork && child.children.empty() && !child.collisionPartner && child.parentIsSystem;
    }

    CollisionGrid& grid;
    const double parentTime;
    const double now;
    const float dt;
    const float systemRadius;
    const bool mayLeave; // the system has a parent to let children go to
    const bool client;   // a network client renews no links (its host's records place the objects)
};
