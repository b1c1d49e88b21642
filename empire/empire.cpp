// The empire record: construction, member locks, relations and masks.
#include "empire/empire.h"

#include <angelscript.h>

#include "app/session_state.h"
#include "empire/diplomacy/ITreaty.h"
#include "empire/diplomacy/internal/diplomacy_types.h"
#include "empire/empire_commands.h"
#include "empire/internal/empire_jobs.h"
#include "empire/empire_orders_link.h"
#include "empire/internal/empire_pools.h"
#include "empire/empire_registry.h"
#include "empire/fleet_link.h"
#include "empire/research/research_web.h"
#include "universe/design_link.h"

// Sets up and tears down an empire's record, and answers and changes how it stands with others.
// Relation records and the player name are reached under their member locks, while the masks are
// atomics that are read and changed without one. Newly met empires take a third way: they are
// queued as a job, so the met mask changes only in the empire's own update.
empire::empire()
    : ObjectOwner(this), ID(takeNextEmpireID()), lastDesignUpdate(currentGameTime()), lastStatRoll(currentGameTime())
{
    emperor.name = randomEmperorName();
    metMask.store(getSpecialEmpireMask());
    researchWeb = research::createResearchWeb();
    name = pickRandomName();
    color = pickRandomColor();
    formulaSpaces.setSpace(&techVariables, L"Techs");
    formulaSpaces.setSpace(&traitVariables, L"Traits");
}

// The mask stays 0, so isEnemy, hasMet and hasVisibility give false when asked about the
// placeholder.
empire::empire(PlaceholderTag) : ObjectOwner(this), ID(noEmpireID), name(L"INVALID"), valid(false)
{
    researchWeb = research::createResearchWeb();
    formulaSpaces.setSpace(&techVariables, L"Techs");
    formulaSpaces.setSpace(&traitVariables, L"Traits");
}

// Gives back the one reference each table entry holds. No member lock is taken for these walks, so
// no other thread may still be using the empire.
empire::~empire()
{
    releaseAI();
    for (auto& [fleetName, fleet] : fleets)
        fleetLink->drop(fleet);
    for (hull_list* design : designs)
        designLink->drop(design);
    for (ITreaty* treaty : treaties)
        treaty->drop();
    for (auto& [other, treaty] : proposals)
        if (treaty)
            treaty->drop();
}

// Two empires with equal IDs count as one key, and an ID must not change while a map ordered this
// way holds the empire.
bool ByEmpireID::operator()(const empire* a, const empire* b) const { return a->ID < b->ID; }

void empire::lockMember(RWLockGuard& guard, EmpireLock id, bool write) const
{
    // Another thread may change the collection between the release and the new hold, so whatever
    // was read before must be looked up again.
    guard.release();
    guard.hold(memberLocks[id], write);
}

EmpireRelation& empire::getRelation(const empire* other)
{
    RWLockGuard hold(memberLock(lockRelations), false);
    auto at = relations.find(other);
    if (at != relations.end())
        return at->second;
    // Map nodes never move, so the record stays valid after the lock goes.
    lockMember(hold, lockRelations, true);
    // The lookup is repeated by operator[], which returns the record if another thread made it
    // while no lock was held.
    return relations[other];
}

EmpireRelation& empire::lockRelation(empire* owner, const empire* other)
{
    // The lock is still held on return, so each call needs unlockRelations for the same owner.
    // Changing both sides one after the other, as changeRecord does, avoids two empires waiting
    // for each other's lock.
    owner->memberLock(lockRelations).lock(true);
    return owner->relations[other];
}

void empire::unlockRelations(empire* owner) { owner->memberLock(lockRelations).unlock(true); }

bool empire::isAllied(const empire* other) const
{
    if (other == this)
        return true;
    // A record never made reads as the zeroed one it would be, so the query creates nothing.
    RWLockGuard hold(memberLock(lockRelations), false);
    auto at = relations.find(other);
    return at != relations.end() && at->second.allied;
}

// With enemyMask 6, another empire's mask 4 gives 4, thus true, and mask 1 gives 0. An empire with
// mask 0 never tests as an enemy, whatever its relation record says.
bool empire::isEnemy(const empire* other) const { return other && (enemyMask.load() & other->mask); }
bool empire::hasMet(const empire* other) const { return other && (getMetMask() & other->mask); }
bool empire::hasVisibility(const empire* other) const { return other && (visibilityMask.load() & other->mask); }

void empire::addMet(const empire* other)
{
    if (other)
        addMet(other->mask);
}

void empire::addMet(uint32_t bits)
{
    // With met bits 3 and bits 6 the overlap is 2, not 6, so a job is queued with all of 6, the
    // known bit included.
    if ((getMetMask() & bits) != bits)
        addJob(new meetMask(bits));
}

namespace {
// Other threads read the masks without a lock, so bits change only by one atomic OR or AND-NOT.
void changeBits(std::atomic<uint32_t>& mask, const empire* other, bool on)
{
    if (!other)
        return;
    if (on)
        mask.fetch_or(other->mask);
    else
        mask.fetch_and(~other->mask);
}
} // namespace

void empire::addVisibility(const empire* other) { changeBits(visibilityMask, other, true); }
void empire::removeVisibility(const empire* other) { changeBits(visibilityMask, other, false); }
// Only this empire's mask changes here; setEnemy is what keeps both masks and both records in
// step.
void empire::addEnemy(const empire* other) { changeBits(enemyMask, other, true); }
void empire::removeEnemy(const empire* other) { changeBits(enemyMask, other, false); }

void empire::setPlayerName(const std::wstring& text)
{
    RWLockGuard hold(memberLock(lockPlayerName), true);
    playerName = text;
}

std::wstring empire::getPlayerName() const
{
    // The copy is made while the lock is held, so the caller's text is unaffected by a later
    // setPlayerName.
    RWLockGuard hold(memberLock(lockPlayerName), false);
    return playerName;
}
