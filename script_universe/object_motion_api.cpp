// `Object`'s motion and AI settings: position, destination and target, thrust, orbits and parking, stance and
// defend range, with the client engine's forms of the two settings.
#include "script_universe/internal/object_api.h"

#include "orders/object_ai.h"
#include "script/script_exception.h"
#include "script_universe/internal/object_natives.h"
#include "script_universe/internal/object_operations.h"
#include "script_universe/object_commands.h"
#include "universe/fake_mobile_mover.h"
#include "universe/mobile_mover.h"
#include "universe/orbit_mover.h"

using namespace AngelScript;
using irr::core::vector3df;

namespace {

MobileMover* freeFlight(const generic_object* object) { return dynamic_cast<MobileMover*>(object->getMover()); }
FakeMobileMover* replicaMover(const generic_object* object)
{
    return dynamic_cast<FakeMobileMover*>(object->getMover());
}

// Under the object's lock: the empire AI and the GUI ask from their own threads while the object's processing
// thread moves it (on that thread the lock is already held, and taking it again costs a compare).
vector3df getPosition(generic_object* object)
{
    HeldObjectLock hold(object);
    return object->getPosition();
}

void setDestination(generic_object* object, const vector3df& point)
{
    HeldObjectLock hold(object);
    object->setDestination(point);
}

// The target's position now, read under its own lock, plus the offset when the mover keeps station at an offset.
vector3df aimAt(generic_object* target, bool offsetMode, const vector3df& pointOrOffset)
{
    HeldObjectLock hold(target);
    const vector3df at = target->getPosition();
    return offsetMode ? at + pointOrOffset : at;
}

template <class Mover>
vector3df destinationOf(const Mover& mover, const vector3df& fallback)
{
    generic_object* target = mover.getTarget();
    if (target && target->isValid())
        return aimAt(target, mover.getOffsetMode(), mover.getDestination());
    return fallback;
}

vector3df getDestination(generic_object* object)
{
    HeldObjectLock hold(object);
    if (const MobileMover* mover = freeFlight(object))
        return destinationOf(*mover, mover->getDestination());
    if (const FakeMobileMover* mover = replicaMover(object))
        return destinationOf(*mover, mover->getHasDestination() ? mover->getDestination() : object->getPosition());
    return {};
}

generic_object* getTarget(generic_object* object)
{
    HeldObjectLock hold(object);
    generic_object* target = nullptr;
    if (const MobileMover* mover = freeFlight(object))
        target = mover->getTarget();
    else if (const FakeMobileMover* replica = replicaMover(object))
        target = replica->getTarget();
    if (target)
        target->addRef();
    return target;
}

float getThrust(const generic_object* object)
{
    if (const MobileMover* mover = freeFlight(object))
        return mover->getThrust();
    if (const FakeMobileMover* mover = replicaMover(object))
        return mover->getThrust();
    return 0;
}

void setThrust(generic_object* object, float thrust)
{
    if (MobileMover* mover = freeFlight(object))
        mover->setThrust(thrust);
}

bool canMoveSelf(const generic_object* object) { return object->getMover() && object->getMover()->canMove(); }

// What the object circles while an orbit moves it.
generic_object* inOrbitAround(generic_object* object)
{
    HeldObjectLock hold(object);
    if (const MobileMover* mover = freeFlight(object))
        return mover->getOrbitTarget();
    if (const auto* orbit = dynamic_cast<const OrbitOtherMover*>(object->getMover()))
        return orbit->active ? orbit->getCentre() : nullptr;
    if (const FakeMobileMover* mover = replicaMover(object))
        return mover->getOrbit().active ? mover->getOrbit().getCentre() : nullptr;
    return nullptr;
}

void orbitAround(generic_object* object, generic_object* centre)
{
    guardNative([&] {
        HeldObjectLock hold(object);
        MobileMover* mover = freeFlight(object);
        if (mover && centre && canOrbitAround(centre, object))
            mover->orbitAround(centre, *object);
    });
}

bool isParked(const generic_object* object)
{
    const MobileMover* mover = freeFlight(object);
    return mover && mover->isParked();
}

// A command on either engine: a network client's goes to the host, which also lets a parked object pick what to
// orbit, and leaves its replica as it is.
void setParked(generic_object* object, bool parked)
{
    guardNative([&] { submit(ParkedCommand(object->getUID(), parked, false)); });
}

int getStance(generic_object* object)
{
    HeldObjectLock hold(object);
    const ObjectAI* ai = object->getAI();
    return ai ? int(ai->stance) : int(AIS_Engage);
}

void setStance(generic_object* object, int stance)
{
    HeldObjectLock hold(object);
    applyStance(*object, stance, true);
}

float getDefendRange(generic_object* object)
{
    HeldObjectLock hold(object);
    const ObjectAI* ai = object->getAI();
    return ai ? ai->defendRange : -1.f;
}

void setDefendRange(generic_object* object, float range)
{
    HeldObjectLock hold(object);
    if (ObjectAI* ai = object->getAI())
        ai->defendRange = range;
}

// The client engine's settings: commands, only for the active empire's objects.
void clientSetStance(generic_object* object, int stance)
{
    if (isOwnObject(object))
        guardNative([&] { submit(StanceCommand(object->getUID(), uint8_t(stance))); });
}

void clientSetDefendRange(generic_object* object, float range)
{
    if (isOwnObject(object))
        guardNative([&] { submit(DefendRangeCommand(object->getUID(), range)); });
}

} // namespace

void registerObjectMotion(const UniverseRegistrar& r)
{
    r.methods("Object", {
                            onBoth("vector getPosition() const", asFUNCTION(getPosition)),
                            onBoth("void setDestination(const vector&)", asFUNCTION(setDestination)),
                            onBoth("vector getDestination() const", asFUNCTION(getDestination)),
                            onBoth("Object@ getTarget() const", asFUNCTION(getTarget)),
                            onBoth("float get_thrust() const", asFUNCTION(getThrust)),
                            serverOnly("void set_thrust(float)", asFUNCTION(setThrust)),
                            onBoth("bool canMoveSelf() const", asFUNCTION(canMoveSelf)),
                            onBoth("Object@+ inOrbitAround() const", asFUNCTION(inOrbitAround)),
                            onBoth("void orbitAround(Object@+)", asFUNCTION(orbitAround)),
                            onBoth("bool isParked() const", asFUNCTION(isParked)),
                            onBoth("void setParked(bool) const", asFUNCTION(setParked)),
                        });
}

void registerObjectAISettings(const UniverseRegistrar& r)
{
    r.methods("Object", {
                            onBoth("AIStance getStance()", asFUNCTION(getStance)),
                            clientVariant("void setStance(AIStance)", asFUNCTION(setStance),
                                          asFUNCTION(clientSetStance)),
                            onBoth("float getDefendRange()", asFUNCTION(getDefendRange)),
                            clientVariant("void setDefendRange(float)", asFUNCTION(setDefendRange),
                                          asFUNCTION(clientSetDefendRange)),
                        });
}
