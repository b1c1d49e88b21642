// The native effect functions on objects: speed, cargo and bay space, research, repair, population, death; and Skip.
#include "design/effects/internal/object_changes.h"
#include "design/effects/internal/state_amounts.h"
#include "design/internal/effect_natives.h"
#include "universe/docking.h"
#include "universe/generic_object.h"
#include "universe/mobile_mover.h"

namespace {

// Adds x to the thrust of a free-flight mover; decSpeed passes its amount negated, so 5 turns a
// thrust of 20 into 15. An object without a mover, or with another kind of mover, is left as it
// is.
void changeSpeed(EffectEvent& e, float x)
{
    MoveHandler* mover = e.obj ? e.obj->getMover() : nullptr;
    if (mover && mover->getKind() == MoveHandler::freeFlightKind) {
        // The kind test above is what makes this cast valid, since static_cast checks nothing at
        // run time.
        auto* flight = static_cast<MobileMover*>(mover);
        flight->setThrust(flight->getThrust() + x);
    }
}

void changeResearch(EffectEvent& e, float x)
{
    if (e.obj && e.obj->getOwner())
        modResearchRate(e.obj->getOwner(), x);
}

} // namespace

namespace effect_natives {

void incSpeed(EffectEvent& e, const effect_data& d, const Args& a) { changeSpeed(e, resolve(a[0], e, d)); }
void decSpeed(EffectEvent& e, const effect_data& d, const Args& a) { changeSpeed(e, -resolve(a[0], e, d)); }

void addCargoSpace(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (e.obj)
        e.obj->cargoCapacity += resolve(a[0], e, d);
}

void subCargoSpace(EffectEvent& e, const effect_data& d, const Args& a)
{
    // The space comes off the target, but resolve still reads a state-named amount from e.obj.
    if (e.target)
        shrinkCargoSpace(*e.target, resolve(a[0], e, d));
}

void addShipSpace(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (e.obj)
        e.obj->bayCapacity += resolve(a[0], e, d);
}

void subShipSpace(EffectEvent& e, const effect_data& d, const Args& a)
{
    generic_object* carrier = e.target;
    if (!carrier)
        return;
    carrier->bayCapacity -= resolve(a[0], e, d);
    // Undocks from the front until the rest fits. With 90 used, cutting a capacity of 100 by 40
    // leaves 60, so two docked objects of 20 leave, taking the count to 70 and then 50. The empty
    // test ends the loop when nothing is left to undock.
    while (carrier->bayUsed > carrier->bayCapacity && !carrier->getDockedObjects().empty())
        undockObjectAt(carrier, 0);
}

void incResearch(EffectEvent& e, const effect_data& d, const Args& a) { changeResearch(e, resolve(a[0], e, d)); }
void decResearch(EffectEvent& e, const effect_data& d, const Args& a) { changeResearch(e, -resolve(a[0], e, d)); }

void repair(EffectEvent& e, const effect_data& d, const Args& a)
{
    // The amount is a rate: 10 with an e.time of 0.5 repairs 5, while the capacity functions above
    // apply theirs in full at each call.
    if (e.target)
        e.target->repair(resolve(a[0], e, d) * e.time);
}

void addMaxPop(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (e.target)
        changeMaxPopulation(*e.target, resolve(a[0], e, d));
}

void subMaxPop(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (e.target)
        changeMaxPopulation(*e.target, -resolve(a[0], e, d));
}

// Destroyed, with notice, at its next tick.
void death(EffectEvent& e, const effect_data&)
{
    if (e.obj) {
        e.obj->setFlag(objSilentDestroy, false);
        e.obj->setFlag(objQueueDestroy, true);
    }
}

void skip(EffectEvent& e, const effect_data&) { e.state = ESC_SKIP; }

}
