// Docking: bay space, the carrier's mass, the stored mover, and placing an undocked object beside its carrier.
#include "universe/docking.h"

#include <irrlicht/matrix4.h>

#include <algorithm>

#include "app/app_state.h"
#include "app/session_state.h"
#include "foundation/random.h"
#include "universe/empire_link.h"
#include "universe/generic_object.h"
#include "universe/network_link.h"
#include "universe/object_graphics.h"
#include "universe/object_ai.h"
#include "universe/object_registry.h"

namespace {
// A draw in [0, 1): the generator's 32 bits scaled without rounding up to 1.
double unitDraw() { return double(mtNext()) * (1.0 / 4294967296.0); }

// How far from the carrier's centre the object reappears: just clear of it when it can fly away, else a little
// way off, never farther than the radius sum + 30.
float placementDistance(const generic_object& carrier, const generic_object& object)
{
    const float sum = carrier.radius + object.radius;
    const MoveHandler* mover = object.getMover();
    if (mover && mover->canMove())
        return sum;
    // The draw gives 1.5 to just under 2.5 carrier radii. With radii 40 and 5 the cap is 75: a
    // draw of 0 gives 65, a draw of 0.5 would give 85 and is cut to 75.
    return std::min(sum + 30.f, carrier.radius * float(unitDraw() + 1.5) + object.radius);
}

// One random yaw sets the heading and also turns the forward offset, so the object faces straight
// away from the carrier, at the carrier's height.
void placeBesideCarrier(generic_object& carrier, generic_object& object)
{
    const float distance = placementDistance(carrier, object);
    object.rotation.set(0.f, float(unitDraw() * 360.0), 0.f);
    irr::core::matrix4 turn;
    turn.setRotationDegrees(object.rotation);
    irr::core::vector3df offset(0.f, 0.f, distance);
    turn.rotateVect(offset);
    object.position = carrier.position + offset;
    object.velocity = carrier.velocity;
    // Has to follow the new position, so that the object is bound for the place where it now
    // stands.
    object.setDestination(object.getPosition());
    if (MoveHandler* mover = object.getMover(); mover && mover->getKind() == MoveHandler::freeFlightKind)
        mover->autoPark(object);
}
} // namespace

bool dockObject(generic_object* carrier, generic_object* object)
{
    const bool client = networkLink->isClient();
    const float space = object->radius * object->radius;
    // With 25 free, radius 5 needs 25 and is refused, while radius 4 needs 16 and docks. Nothing
    // has been changed yet at this return.
    if (carrier->bayCapacity - carrier->bayUsed <= space && !client)
        return false;
    carrier->bayUsed += space;
    carrier->dockedMass += object->getTotalMass();

    // This reference stands for the object's container pointer; undockObjectAt releases it.
    carrier->addRef();
    object->storeContainer(carrier);
    object->setParent(nullptr);
    empireLink->onObjectDocked(carrier, object);
    if (object->graphics)
        object->graphics->setVisible(false);
    object->addRef();
    // The entry keeps the space that was charged, so undocking gives back the same amount even if
    // the radius has changed since.
    carrier->docked.push_back({object, std::move(object->mover), space});

    if (!client && appState.galaxyLive.load(std::memory_order_acquire) && object->ai)
        object->ai->clearOrders(false);
    if (networkLink->isServer())
        networkLink->sendDocked(object, carrier);
    if (object->graphics)
        object->graphics->deselect();
    return true;
}

void undockObjectAt(generic_object* carrier, size_t index)
{
    if (index >= carrier->docked.size())
        return;
    // Moved out before the erase, which would otherwise destroy the mover along with the entry.
    generic_object::StoredObject stored = std::move(carrier->docked[index]);
    carrier->docked.erase(carrier->docked.begin() + long(index));
    generic_object* object = stored.object;

    object->setParent(carrier->getParent());
    // The pointer is cleared before its reference goes. The carrier is still used below, so the
    // caller must keep it alive by other means.
    if (generic_object* held = object->container) {
        object->storeContainer(nullptr);
        releaseObject(held);
    }
    if (object->graphics)
        object->graphics->setVisible(true);
    // Has to come before placeBesideCarrier, which asks the mover for the distance and for
    // parking.
    object->mover = std::move(stored.mover);
    if (object->mover)
        object->mover->endCoasting(); // what it last left of the object's motion is gone
    object->time = carrier->time;
    if (generic_object* around = carrier->getParent(); around && around->graphics && object->graphics)
        object->graphics->attachToGroup(around->graphics);
    placeBesideCarrier(*carrier, *object);

    if (!networkLink->isClient()) {
        if (object->ai)
            object->ai->giveFuelTransfer(carrier, 0x82);
        else if (carrier->ai)
            carrier->ai->giveFuelTransfer(object, 2);
    }
    carrier->bayUsed -= stored.space;
    carrier->dockedMass -= object->getTotalMass();
    // Rounding can leave a tiny rest or a value just below zero; both become exactly zero.
    if (carrier->bayUsed < 0.0001f)
        carrier->bayUsed = 0;
    if (carrier->dockedMass < 0.0001)
        carrier->dockedMass = 0;
    if (networkLink->isServer())
        networkLink->sendUndocked(carrier, object);
    // The docked entry's reference goes last, since the object is used up to here.
    releaseObject(object);
}

// Compare the result with a count taken before the call: undocking the last of three returns 2,
// which is by then also the new count.
size_t undockObject(generic_object* carrier, generic_object* object)
{
    const auto& docked = carrier->getDockedObjects();
    for (size_t i = 0; i < docked.size(); ++i) {
        if (docked[i].object == object) {
            undockObjectAt(carrier, i);
            return i;
        }
    }
    return docked.size();
}

void undockAllObjects(generic_object* carrier, const std::function<bool(generic_object*)>& filter)
{
    // The size is read again each round because undocking shrinks the list; without a filter i
    // stays 0 until the bay is empty.
    for (size_t i = 0; i < carrier->getDockedObjects().size();) {
        if (!filter || filter(carrier->getDockedObjects()[i].object))
            undockObjectAt(carrier, i); // the next one moves into this index
        else
            ++i;
    }
}

MoveHandler* getDockedObjectMover(generic_object* carrier, generic_object* object)
{
    // The entry still owns the mover, so the pointer must not be kept past the undocking.
    for (const auto& stored : carrier->getDockedObjects())
        if (stored.object == object)
            return stored.mover.get();
    return nullptr;
}
