// The native target conditions and weights of effectors: who may be attacked, and what a target is.
#include <algorithm>

#include "design/internal/effector_natives.h"
#include "empire/empire.h"
#include "universe/generic_object.h"
#include "universe/object_flags.h"
#include "universe/object_state.h"

namespace effector_natives {

namespace {
float yes(bool b) { return b ? 1.f : 0.f; }
bool hasValidOwner(const generic_object* object)
{
    return object->getOwner() && object->getOwner()->isValid();
}
// The source's room for the named state: max - val, plus its free cargo space for a cargo resource.
float roomFor(generic_object* object, const Args& args)
{
    State* state = object->findState(*args[0].text);
    return state ? state->getTotalFreeSpace(object) : 0.f;
}
} // namespace

float canAttack(generic_object* source, generic_object* target, const effector*)
{
    const empire* mine = source->getOwner();
    const empire* theirs = target->getOwner();
    if (!mine)
        return 0;
    return yes(!theirs || theirs == mine || !theirs->isValid() || mine->isEnemy(theirs));
}

float enemy(generic_object* source, generic_object* target, const effector*)
{
    const empire* mine = source->getOwner();
    const empire* theirs = target->getOwner();
    return yes(mine && theirs && mine->isEnemy(theirs));
}

float friendly(generic_object* source, generic_object* target, const effector*)
{
    const empire* mine = source->getOwner();
    const empire* theirs = target->getOwner();
    return yes(mine && theirs && (mine == theirs || mine->isAllied(theirs)));
}

float notFriendly(generic_object* source, generic_object* target, const effector*)
{
    const empire* mine = source->getOwner();
    const empire* theirs = target->getOwner();
    return yes(mine && theirs && mine != theirs && !mine->isAllied(theirs));
}

float unowned(generic_object*, generic_object* target, const effector*) { return yes(!hasValidOwner(target)); }
float any(generic_object*, generic_object*, const effector*) { return 1; }
float isPlanet(generic_object*, generic_object* target, const effector*)
{
    return yes(target->getKind() == kindPlanet);
}
float isShip(generic_object*, generic_object* target, const effector*) { return yes(target->getKind() == kindHulled); }
float emptyPlanet(generic_object*, generic_object* target, const effector*)
{
    return yes(target->getKind() == kindPlanet && !hasValidOwner(target));
}
float disabledShip(generic_object*, generic_object* target, const effector*)
{
    return yes(target->getKind() == kindHulled && !hasValidOwner(target));
}

float canStore(generic_object* source, generic_object*, const effector*, const Args& args)
{
    return yes(roomFor(source, args) > 0);
}

// A target that another thread ticks may be changing its state list meanwhile: only the source's room counts then
// (the transfer, made on the target's own thread, moves what it finds there).
float canTransfer(generic_object* source, generic_object* target, const effector*, const Args& args)
{
    if (!target->tickedByThisThread())
        return yes(roomFor(source, args) > 0);
    const State* offered = target->findState(*args[0].text);
    const float available = offered ? offered->getAvailable() : 0.f;
    return yes(std::min(roomFor(source, args), available) > 0);
}

} // namespace effector_natives
