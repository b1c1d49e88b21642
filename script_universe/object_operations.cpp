// The changes that a server native and the host's handling of a client's command share.
#include "script_universe/internal/object_operations.h"

#include "foundation/markup_text.h"
#include "orders/object_ai.h"
#include "script_universe/internal/object_natives.h"
#include "script_universe/internal/outgoing_command.h"
#include "universe/docking.h"
#include "universe/hulled.h"
#include "universe/mobile_mover.h"
#include "universe/object_names.h"

namespace {
void dropAutoDockOrders(generic_object* object)
{
    // An object without an AI has no orders to drop.
    if (ObjectAI* ai = object->getAI())
        ai->removeOrdersOfType(OrdT_AutoDock, true);
}
} // namespace

namespace {
std::wstring storeEscaped(generic_object& object, const std::wstring& name)
{
    // Escaped before the lock is taken, and returned so that the caller can send exactly the text
    // that was stored. The lock ends with this function, so renameObject sends without it.
    std::wstring stored = escapeHashes(name);
    HeldObjectLock hold(&object);
    storeObjectName(object, stored);
    return stored;
}
} // namespace

void renameObject(generic_object& object, const std::wstring& name)
{
    // Clients store the name as it arrives, so it must be escaped here, and only once.
    const std::wstring stored = storeEscaped(object, name);
    // The clients' copies follow the host's name (the notice of the object's updates, not a command).
    if (isNetworkHost())
        OutgoingCommand::nameUpdate(object, stored).send();
}

// The same change without the notice to the clients.
void storeEscapedName(generic_object& object, const std::wstring& name) { storeEscaped(object, name); }

void undockEverything(generic_object& carrier, bool dropAutoDock)
{
    undockAllObjects(&carrier, [dropAutoDock](generic_object* docked) {
        if (dropAutoDock)
            dropAutoDockOrders(docked);
        return true;
    });
}

bool undockOne(generic_object& carrier, generic_object& docked)
{
    // An object docked elsewhere, or nowhere, keeps its place and its orders.
    if (docked.getContainer() != &carrier)
        return false;
    undockObject(&carrier, &docked);
    // Always done here, while undockEverything leaves it to its caller.
    dropAutoDockOrders(&docked);
    return true;
}

void applyStance(generic_object& object, int stance, bool ceaseFire)
{
    if (ObjectAI* ai = object.getAI())
        ai->stance = AIStance(stance);
    // Independent of the AI: a ship without one still ceases fire, though no stance is stored.
    if (ceaseFire && stance == AIS_HoldFire)
        if (auto* ship = dynamic_cast<objHulled*>(&object))
            ship->ceaseFire();
}

void applyParked(generic_object& object, bool parked, bool autoPark)
{
    auto* mover = dynamic_cast<MobileMover*>(object.getMover());
    if (!mover)
        return;
    mover->setParked(parked);
    // Parking comes first. With parked false, autoPark has no effect.
    if (parked && autoPark)
        mover->autoPark(object);
}
