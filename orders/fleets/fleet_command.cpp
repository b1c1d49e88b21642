// Fleet membership and command: members joining and leaving, command handed on, the fleet dissolved.
#include <algorithm>

#include "empire/empire.h"
#include "foundation/log.h"
#include "orders/fleet_ai.h"
#include "orders/fleet_registry.h"
#include "orders/kinds/internal/movement.h"
#include "orders/internal/unit_ai.h"
#include "universe/galaxy_teardown.h"
#include "universe/generic_object.h"
#include "universe/object_lock_guard.h"
#include "universe/mobile_mover.h"
#include "universe/object_flags.h"
#include "universe/object_registry.h"

namespace {

// A ship that was keeping station on the commander stops where it is.
void stopIfFollowing(generic_object* object, const generic_object* commander)
{
    auto* mover = dynamic_cast<MobileMover*>(object->getMover());
    if (mover && commander && mover->getTarget() == commander)
        mover->setDestination(object->getPosition());
}

bool inSystemOrGalaxy(const generic_object* object)
{
    const generic_object* parent = object->getParent();
    return parent && (parent->getKind() == kindSystem || parent->getKind() == kindGalaxy);
}

} // namespace

void FleetAI::addMember(generic_object* object) { appendMember(object); }

void FleetAI::appendMember(generic_object* object)
{
    if (!object)
        return;
    ObjectAI* ai = object->getAI();
    if (ai == this) {
        logError("Error: Fleet attempted to add itself as member\n");
        return;
    }
    if (dynamic_cast<FleetAI*>(ai)) {
        logError("Error: Fleet attempted to add another fleet as a member\n");
        return;
    }
    const generic_object* lead = getCommander();
    if (!ai || ai->fleet || !lead || object == lead || object->getOwner() != lead->getOwner())
        return;
    {
        RWLockGuard hold(lock, true);
        object->addRef();
        ai->grab();
        members.push_back(object);
        memberHandlers.push_back(ai);
        strength += object->radius * object->radius;
    }
    ai->fleet = this;
}

void FleetAI::removeMember(generic_object* object)
{
    if (!object || !takeOut(object))
        return;
    if (ObjectAI* ai = object->getAI(); ai && ai->fleet == this)
        ai->fleet = nullptr;
    stopIfFollowing(object, getCommander());
    releaseObject(object);
}

void FleetAI::eraseMemberAt(size_t index)
{
    ObjectAI* handler = memberHandlers[index];
    members.erase(members.begin() + ptrdiff_t(index));
    memberHandlers.erase(memberHandlers.begin() + ptrdiff_t(index));
    handler->drop();
}

bool FleetAI::takeOut(generic_object* object)
{
    RWLockGuard hold(lock, true);
    const auto at = std::find(members.begin(), members.end(), object);
    if (at == members.end())
        return false;
    eraseMemberAt(size_t(at - members.begin()));
    strength -= object->radius * object->radius;
    return true; // the array's reference passes to the caller
}

bool FleetAI::giveUpCommand() { return giveUpCommandHere(); }

bool FleetAI::giveUpCommandHere()
{
    grab(); // the ship's and the owner's references may both go below
    generic_object* old = stepDown();
    if (!old) {
        drop();
        return false;
    }
    bool promoted = false;
    RWLockGuard hold(lock, true);
    for (size_t i = 0; i < members.size() && !promoted; ++i) {
        generic_object* member = members[i];
        if (!inSystemOrGalaxy(member))
            continue;
        member->addRef();
        hold.release();
        {
            ObjectLockGuard memberLock(*member); // a promotion makes the member's new handler
            promoted = promote(member);
        }
        releaseObject(member);
        hold.hold(lock, true);
    }
    hold.release();
    if (!promoted)
        dissolveMembers(old);
    releaseObject(old);
    drop();
    return promoted;
}

generic_object* FleetAI::stepDown()
{
    generic_object* old = nullptr;
    {
        RWLockGuard hold(lock, true);
        std::swap(old, commander);
    }
    if (!old)
        return nullptr;
    ObjectLockGuard hold(*old); // handing back the handler and a new destination may allocate
    if (commanderAI) {
        commanderAI->fleet = nullptr;
        if (old->getAI() == this)
            old->setObjectAI(commanderAI);
    }
    old->setFlag(objImportant, false);
    if (auto* mover = dynamic_cast<MobileMover*>(old->getMover())) {
        mover->setDestination(old->getPosition());
        mover->setAccelerationLimit(1e35f);
    }
    return old;
}

bool FleetAI::promote(generic_object* member)
{
    auto* unit = dynamic_cast<UnitAI*>(member->getAI());
    if (!member->isValid() || !unit)
        return false;
    const generic_object* old = commanderAI ? commanderAI->object : nullptr;
    unit->fleet = this;
    member->addRef();
    {
        RWLockGuard hold(lock, true);
        commander = member;
    }
    unit->grab(); // the fleet's hold on its new queue; the ship's moves to the fleet below
    member->setObjectAI(this);
    member->setFlag(objImportant, true);
    stopIfFollowing(member, old);
    RWLockGuard hold(lock, true);
    if (takeOut(member))
        releaseObject(member);
    UnitAI* previous = commanderAI;
    commanderAI = unit;
    hold.release();
    if (previous)
        previous->drop();
    return true;
}

void FleetAI::dissolveMembers(const generic_object* oldCommander)
{
    for (;;) {
        generic_object* member = nullptr;
        {
            RWLockGuard hold(lock, true);
            if (members.empty())
                break;
            member = members.front();
            eraseMemberAt(0);
        }
        if (member->isValid()) {
            ObjectLockGuard memberLock(*member); // stopping a follower may allocate
            if (ObjectAI* ai = member->getAI(); ai && ai->fleet == this)
                ai->fleet = nullptr;
            stopIfFollowing(member, oldCommander);
        }
        releaseObject(member);
    }
    UnitAI* previous = nullptr;
    {
        RWLockGuard hold(lock, true);
        strength = 0;
        std::swap(previous, commanderAI);
    }
    if (empire* owner = oldCommander ? oldCommander->getOwner() : nullptr)
        owner->removeFleet(this);
    if (previous)
        previous->drop();
    // A dissolved fleet leads nothing: it must not be found by its ID any more. The caller holds the fleet.
    unregisterFleet(this);
}

void FleetAI::release() { releaseHere(); }

void FleetAI::releaseHere()
{
    if (isGalaxyTearingDown()) {
        // Everything goes: no hand-over, only the references that would keep the ships alive. The disband
        // unregisters the fleet and may drop its last reference: nothing of this fleet may be touched after it.
        disband();
        return;
    }
    if (!getCommander() || !commanderAI)
        return;
    UnitAI* oldQueue = commanderAI;
    oldQueue->grab();
    grab();
    if (!giveUpCommandHere())
        unregisterFleet(this);
    // The dying ship got its unit AI back: the kill drops the handler it finds there.
    oldQueue->drop();
    drop();
}

void FleetAI::disband()
{
    grab();
    if (generic_object* old = stepDown()) {
        dissolveMembers(old);
        releaseObject(old);
    } else {
        dissolveMembers(nullptr);
    }
    unregisterFleet(this);
    drop();
}

void FleetAI::leaveFleet(generic_object* object)
{
    if (getCommander() == object)
        disband();
    else
        removeMember(object);
}

bool UnitAI::followsFleet(const generic_object* unit) const { return fleet && fleet->followsFleet(unit); }

void UnitAI::leaveFleet(generic_object* unit)
{
    if (fleet)
        fleet->leaveFleet(unit);
}
