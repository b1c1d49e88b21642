// Ship weapons: the range test, target weights, target assignment and release, firing, and the per-tick work by
// the AI's stance.
#include <algorithm>

#include "universe/design_link.h"
#include "universe/hulled.h"
#include "universe/object_ai.h"
#include "universe/object_registry.h"

namespace {
constexpr int stanceHoldFire = 2;
constexpr float retargetInterval = 0.35f;
} // namespace

bool objHulled::entryHasTag(const weaponEntry& entry, const std::wstring& tag) const
{
    return designLink->hasTag(entryFacts(entry).definition, tag);
}

bool objHulled::entryProvidesWeapon(const weaponEntry& entry) const
{
    return entryFacts(entry).providesWeapon;
}

// Sums the estimates of all effectors of the entry's subsystem. The target search adds these sums
// up over the weapons sharing a target and compares the total with 1.5 times its remaining hit
// points.
float objHulled::subsystemPotential(const weaponEntry& entry) const
{
    DesignLink& design = *designLink;
    float potential = 0;
    for (unsigned i = 0, n = entryFacts(entry).effectorCount; i < n; ++i)
        potential += design.effectorPotential(entry.sysRef->system, i);
    return potential;
}

// The effector with the shortest reach decides: one that falls short makes the whole entry out of
// range. An active subsystem without effectors is in range of everything.
bool objHulled::inRange(const weaponEntry& entry, const generic_object* target) const
{
    if (!entry.sysRef->isActive())
        return false;
    // A target that another thread ticks (one in another deep-space cell) is where it last published itself.
    const bool local = target->tickedByThisThread();
    // The target's parent is read only when this thread ticks the target. The raw positions
    // compare only under a shared parent; otherwise both sides use the positions their accessors
    // give.
    const bool sameParent = local && target->getParent() == parent;
    const irr::core::vector3df from = sameParent ? position : getPosition();
    const irr::core::vector3df to = sameParent ? target->position : target->seenPosition();
    const float targetRadius = local ? target->radius : target->getShownMotion().getRadius();
    const float distanceSQ = (to - from).getLengthSQ();
    DesignLink& design = *designLink;
    for (unsigned i = 0, n = entryFacts(entry).effectorCount; i < n; ++i) {
        // Reach is measured from hull to hull: radii 5 and 3 with a range of 100 give 108, so the
        // squared distance may be up to 11664. Comparing squares saves the root.
        const float reach = radius + targetRadius + design.effectorRange(entry.sysRef->system, i);
        if (distanceSQ > reach * reach)
            return false;
    }
    return true;
}

float objHulled::targetWeight(const weaponEntry& entry, generic_object* target, bool requireWeights) const
{
    if (!entry.sysRef->isActive())
        return 0;
    // Without an AI the rating is the neutral factor 1, so the effectors alone decide.
    float weight = ai ? ai->rateTarget(target) : 1.f;
    DesignLink& design = *designLink;
    subSystem* instance = entry.sysRef->system;
    for (unsigned i = 0, n = entryFacts(entry).effectorCount; i < n; ++i) {
        // Stopping at the first product that is not positive keeps two negative effector factors
        // from cancelling out: 1 * -1 returns -1 at once, where a further factor of -2 would have
        // made it 2.
        weight *= design.evaluateTargetWeight(instance, i, const_cast<objHulled*>(this), target, requireWeights);
        if (weight <= 0)
            return weight;
    }
    return weight;
}

void objHulled::releaseTarget(weaponEntry& entry)
{
    // The entry forgets the target before its reference goes back, so it never points at an object
    // it no longer holds. An entry without a target is left as it is.
    if (generic_object* old = entry.target) {
        entry.target = nullptr;
        releaseObject(old);
    }
}

// The entry holds the new target (a reference of its own) in place of the old one.
void objHulled::assignTarget(weaponEntry& entry, generic_object* target, bool manual)
{
    // The new reference is taken before the old one is released: if both are the same object, the
    // count cannot reach zero in between.
    if (target)
        target->addRef();
    releaseTarget(entry);
    entry.target = target;
    entry.manual = manual;
}

// The assignment rule of setTarget and setToolTarget for one entry: a null target releases; out of range a
// target is taken as it is; in range an automatic one must not weigh below 0.
void objHulled::offerTarget(weaponEntry& entry, generic_object* target, bool manual)
{
    // An inactive entry ignores even a null target and keeps what it holds; ceaseFire clears those
    // too.
    if (!entry.sysRef->isActive() || (target && entry.target == target))
        return;
    if (!target) {
        releaseTarget(entry);
        return;
    }
    // Weight 0 passes here, but fire demands more than 0 of an automatic target and has it
    // released on a later tick if the weight has not risen.
    if (inRange(entry, target) && !manual && targetWeight(entry, target, true) < 0)
        return;
    assignTarget(entry, target, manual);
}

void objHulled::setTarget(generic_object* target, bool manual)
{
    for (weaponEntry& entry : weapons)
        if (entryProvidesWeapon(entry))
            offerTarget(entry, target, manual);
}

void objHulled::setToolTarget(generic_object* target, bool manual, const std::wstring& tag)
{
    for (weaponEntry& entry : weapons)
        if (entryHasTag(entry, tag))
            offerTarget(entry, target, manual);
}

void objHulled::clearToolTarget(generic_object* target, const std::wstring& tag)
{
    for (weaponEntry& entry : weapons)
        if (entry.target == target && entryHasTag(entry, tag))
            releaseTarget(entry);
}

void objHulled::clearTarget(generic_object* target)
{
    for (weaponEntry& entry : weapons)
        if (entry.target == target)
            releaseTarget(entry);
}

// Reaches every entry, whether active or not and whatever its subsystem provides. kill relies on
// this to hand the references back before it empties the weapon list.
void objHulled::ceaseFire()
{
    for (weaponEntry& entry : weapons)
        releaseTarget(entry);
}

unsigned objHulled::getTargetCount() const
{
    return unsigned(std::count_if(weapons.begin(), weapons.end(), [](const weaponEntry& e) { return e.target; }));
}

namespace {
template <class Accept>
float longestRange(const hullSystems& systems, const std::vector<objHulled::weaponEntry>& weapons, Accept accept)
{
    // Stays 0 when no active entry is accepted, so callers cannot tell that case from a range of
    // 0.
    float best = 0;
    for (const objHulled::weaponEntry& entry : weapons)
        if (entry.sysRef->isActive() && accept(entry))
            best = std::max(best, longestEffectorRange(entry.sysRef->system,
                                                       systems.facts(unsigned(entry.subsystemIndex))));
    return best;
}
} // namespace

float objHulled::getMaxRange(const std::wstring& tag) const
{
    return longestRange(systems, weapons, [&](const weaponEntry& e) { return entryHasTag(e, tag); });
}

float objHulled::getMaxRange() const
{
    return longestRange(systems, weapons, [&](const weaponEntry& e) { return entryProvidesWeapon(e); });
}

float objHulled::getToolWeight(generic_object* target, const std::wstring& tag, bool requireWeights) const
{
    // Negative weights count in full here: 3 and -1 give 2, while getAttackWeight would make 3 of
    // them.
    float sum = 0;
    for (const weaponEntry& entry : weapons)
        if (entryHasTag(entry, tag))
            sum += targetWeight(entry, target, requireWeights);
    return sum;
}

float objHulled::getAttackWeight(generic_object* target) const
{
    float sum = 0;
    for (const weaponEntry& entry : weapons)
        sum += std::max(targetWeight(entry, target, false), 0.f); // an entry cut off at a factor <= 0 counts 0
    return sum;
}

namespace {
bool passesConditions(const objHulled& ship, const SysRef& ref, generic_object* target)
{
    DesignLink& design = *designLink;
    const int slot = ship.subsystemSlot(&ref);
    // A negative slot leaves no effectors to check, and the record then passes.
    const unsigned n = slot < 0 ? 0 : ship.getSystems().facts(unsigned(slot)).effectorCount;
    for (unsigned i = 0; i < n; ++i)
        if (!design.checkTargetConditions(ref.system, i, const_cast<objHulled*>(&ship), target))
            return false;
    return true;
}
} // namespace

bool objHulled::canUseTool(generic_object* target, const std::wstring& tag) const
{
    // Every entry with the tag must be active and pass; `any` turns the answer to false when no
    // entry has the tag.
    bool any = false;
    for (const weaponEntry& entry : weapons) {
        if (!entryHasTag(entry, tag))
            continue;
        if (!entry.sysRef->isActive() || !passesConditions(*this, *entry.sysRef, target))
            return false;
        any = true;
    }
    return any;
}

bool objHulled::canAttack(generic_object* target) const
{
    // Without this test the loop below would have nothing to reject and an unarmed ship could
    // attack.
    if (weapons.empty())
        return false;
    for (const weaponEntry& entry : weapons)
        if (!entry.sysRef->isActive() || !passesConditions(*this, *entry.sysRef, target))
            return false;
    return true;
}

// True when the entry's target is to be released.
bool objHulled::fire(weaponEntry& entry)
{
    generic_object* target = entry.target;
    if (!target)
        return false;
    if (!entry.sysRef->isActive() || !inRange(entry, target))
        return true;
    // A manual target needs only the effectors' conditions, whatever its weight. An automatic one
    // must weigh more than 0; the negated comparison also drops a NaN weight.
    if (entry.manual ? !passesConditions(*this, *entry.sysRef, target) : !(targetWeight(entry, target, true) > 0))
        return true;
    // A warship outside every system gives itself away.
    if (entryProvidesWeapon(entry) && parent && parent->getKind() == kindGalaxy)
        setFlag(objGlobalVisibility, true);
    designLink->fireEffectors(this, target, entry.sysRef->system, *entry.sysRef);
    return false;
}

void objHulled::tickWeapons(float dt)
{
    const int stance = ai ? int(ai->stance) : 0;
    if (stance == stanceHoldFire) {
        for (weaponEntry& entry : weapons) {
            // On hold fire, automatic targets are released unfired, while manual ones still fire
            // and go only when fire says so. The return below also leaves the search countdown and
            // depth untouched.
            if (entry.target && (!entry.manual || fire(entry)))
                releaseTarget(entry);
        }
        return;
    }
    for (weaponEntry& entry : weapons)
        if (fire(entry))
            releaseTarget(entry);
    retargetTime -= dt;
    // Without a parent the countdown keeps falling below 0, so the search runs on the first tick
    // that has one. It comes after the firing loop, so a target found now is first fired at on a
    // later tick.
    if (retargetTime <= 0 && parent) {
        retargetTime = retargetInterval;
        automaticTargeting();
    }
    // Alternates on each tick that gets here, whether or not a search ran. With three links per
    // object, depth 1 looks at up to 3 + 9 = 12 links and depth 2 at up to 39.
    searchDepth = searchDepth == 1 ? 2 : 1;
}
