// What an empire plans and watches: defence needs, planets to colonise, systems to scout, its script flags and
// the presence query over a system.
#include <algorithm>

#include "empire/empire.h"
#include "foundation/system_lock.h"
#include "universe/generic_object.h"
#include "universe/object_ai.h"
#include "universe/solar_system.h"
#include "universe/system_stats.h"

namespace {
constexpr int defendStance = 3; // AIStance AIS_Defend
}

// Returns whether the system still needs defence. An enemy strength below 0.001 drops the entry;
// anything else replaces the whole record, so the strength that addDefenseResponse had gathered
// starts again at 0.
bool empire::setDefenseNeed(solarSystem* system, float enemyStrength, float ownStrength)
{
    RWLockGuard hold(memberLock(lockDefenseNeeds), true);
    if (enemyStrength < 0.001f) {
        defenseNeeds.erase(system);
        return false;
    }
    defenseNeeds[system] = {enemyStrength, ownStrength, 0.f};
    return true;
}

// Copies the record out under the read lock, so the caller's copy stays steady while others change
// the map. When it returns false, `out` is left as it was.
bool empire::getDefenseNeed(solarSystem* system, DefenseNeed& out) const
{
    RWLockGuard hold(memberLock(lockDefenseNeeds), false);
    auto it = defenseNeeds.find(system);
    if (it == defenseNeeds.end())
        return false;
    out = it->second;
    return true;
}

// Adds to what is already on its way; the sum lasts until setDefenseNeed next writes or removes
// the record. A system without an entry gets none here, and the caller learns so by false.
bool empire::addDefenseResponse(solarSystem* system, float strength)
{
    RWLockGuard hold(memberLock(lockDefenseNeeds), true);
    auto it = defenseNeeds.find(system);
    if (it == defenseNeeds.end())
        return false;
    it->second.responding += strength;
    return true;
}

// Urgency is the square of how far the enemy outweighs what is there and on its way; nearer systems weigh more.
// A defending unit looks only at systems where its empire owns planets.
solarSystem* empire::findDefenseNeed(const generic_object* object, float range) const
{
    // An object without an AI counts as not defending and may be sent to a need in any system.
    const ObjectAI* ai = object->getAI();
    const bool ownPlanetsOnly = ai && ai->stance == defendStance;
    // A range of 0.5 or less means no limit. Otherwise the limit is squared to match the squared
    // distances below: range 100 gives 10000.
    const float maxDistSq = range > 0.5f ? range * range : 1e35f;
    const irr::core::vector3df from = object->getPosition();
    RWLockGuard hold(memberLock(lockDefenseNeeds), false);
    solarSystem* best = nullptr;
    float bestScore = 0;
    for (const auto& [system, need] : defenseNeeds) {
        if (ownPlanetsOnly && !(system->getPlanetMask() & mask))
            continue;
        // With enemy 300, own 50 and responding 50 the ratio is 3 and the urgency 9; at distance
        // 10 the score is 9 / 100 = 0.09. Each added response lowers the ratio, which steers later
        // units to other systems.
        const float ratio = need.enemyStrength / (need.responding + need.ownStrength);
        const float urgency = ratio * ratio;
        // The distance divisor below is at least 1, so a score cannot exceed its urgency. An
        // urgency under the best score has therefore lost already and needs no distance.
        if (bestScore > urgency)
            continue;
        // The floor of 1 keeps an object at the system's very position from dividing by zero, and
        // keeps the shortcut above valid.
        const float distSq = std::max(1.0f, float(system->getPosition().getDistanceFromSQ(from)));
        if (distSq > maxDistSq)
            continue;
        const float score = urgency / distSq;
        // A tie goes to the entry visited later. The negated test also lets the first candidate in
        // when its score is 0.
        if (!(bestScore > score)) {
            bestScore = score;
            best = system;
        }
    }
    // Null when there are no needs, or when stance and range rule out all of them.
    return best;
}

// Planets are remembered by UID, not by pointer, so the set does not depend on the object staying
// alive. A null planet is answered with false.
bool empire::isColonizing(const generic_object* planet) const
{
    RWLockGuard hold(memberLock(lockColonizing), false);
    return planet && colonizing.count(planet->getUID()) != 0;
}

void empire::addColonizing(const generic_object* planet)
{
    if (!planet)
        return;
    RWLockGuard hold(memberLock(lockColonizing), true);
    colonizing.insert(planet->getUID());
}

void empire::removeColonizing(const generic_object* planet)
{
    if (!planet)
        return;
    RWLockGuard hold(memberLock(lockColonizing), true);
    colonizing.erase(planet->getUID());
}

// Moves the planet from the colonising set to the claimed one under a single hold of the lock, so
// no other thread gets in between the two steps. The planet is claimed even if it was not in the
// first set.
void empire::claimColonizeTarget(const generic_object* planet)
{
    if (!planet)
        return;
    RWLockGuard hold(memberLock(lockColonizing), true);
    colonizing.erase(planet->getUID());
    claimedColonizeTargets.insert(planet->getUID());
}

// Ends the claim only; the planet does not go back to the colonising set.
void empire::releaseColonizeTarget(const generic_object* planet)
{
    if (!planet)
        return;
    RWLockGuard hold(memberLock(lockColonizing), true);
    claimedColonizeTargets.erase(planet->getUID());
}

bool empire::isClaimed(const generic_object* planet) const
{
    RWLockGuard hold(memberLock(lockColonizing), false);
    return planet && claimedColonizeTargets.count(planet->getUID()) != 0;
}

bool empire::isScouting(solarSystem* system) const
{
    RWLockGuard hold(memberLock(lockScouting), false);
    return scouting.count(system) != 0;
}

// The set and the system's own mark change under the same lock, so two threads adding and removing
// one system cannot leave them disagreeing. A null system enters the set but has no mark to
// change.
void empire::addScouting(solarSystem* system)
{
    RWLockGuard hold(memberLock(lockScouting), true);
    scouting.insert(system);
    if (system)
        system->markScouting(mask, true);
}

void empire::removeScouting(solarSystem* system)
{
    RWLockGuard hold(memberLock(lockScouting), true);
    scouting.erase(system);
    if (system)
        system->markScouting(mask, false);
}

// Each change is one atomic operation, so threads setting different bits do not lose each other's
// work and no lock is needed. With flags 5, turning on bits 3 gives 7; turning bits 3 off gives 4.
void empire::setFlag(uint32_t bits, bool on)
{
    if (on)
        empireFlags.fetch_or(bits);
    else
        empireFlags.fetch_and(~bits);
}

// All the bits asked for must be set: with flags 5, asking for 3 gives 5 & 3 = 1, which is false.
// Asking for 0 is true.
bool empire::getFlag(uint32_t bits) const { return (empireFlags.load() & bits) == bits; }

namespace {

// Which of the other side's figures a unit count and strength go to: allies, enemies at war, or neutrals.
void addOthers(SysPresence& out, const EmpireRelation& relation, float count, float strength)
{
    // An alliance is tested first, so a relation marked both allied and at war counts as allied.
    float& units = relation.allied ? out.allies : relation.atWar ? out.enemies : out.neutrals;
    float& power = relation.allied ? out.alliesStr : relation.atWar ? out.enemiesStr : out.neutralsStr;
    if (count > 0)
        units += count;
    if (strength > 0)
        power += strength;
}

} // namespace

void empire::getSystemPresence(solarSystem* system, SysPresence& out)
{
    // Cleared before anything can return, so a system without a stats table reports zeros rather
    // than the caller's old figures.
    out = SysPresence{};
    SystemLockGuard systemHold(system); // before the relations lock, as everywhere
    StatsTable* table = system->getStats();
    if (!table)
        return;
    RWLockGuard hold(memberLock(lockRelations), true); // a missing record is made
    for (size_t i = 0; i < table->size(); ++i) {
        const Stats& entry = table->at(i);
        if (!entry.emp || !entry.emp->isValid())
            continue;
        if (entry.emp == this) {
            // The empire's own figures are set directly, while those of the others are summed,
            // since several empires can fall into one group.
            out.us = float(entry.presenceCount);
            out.usStr = entry.militaryStrength;
        } else {
            addOthers(out, relations[entry.emp], float(entry.presenceCount), entry.militaryStrength);
        }
    }
}
