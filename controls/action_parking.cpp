// The action list's park entry: the item shows the acting object's park state; choosing it flips that state on the
// target and on every selected object. Main thread.
#include <irrlicht/irrlicht.h>

#include "controls/internal/action_pickers.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/localisation.h"
#include "orders/order_selection.h"
#include "script_universe/object_commands.h"
#include "universe/fake_mobile_mover.h"
#include "universe/generic_object.h"
#include "universe/mobile_mover.h"
#include "universe/object_lock_guard.h"

using namespace irr;

namespace {

constexpr float leastThrust = 0.0001f;

// The server's mover of the object when it can fly (enough thrust), else null.
MobileMover* flyingMover(generic_object& object)
{
    auto* mover = dynamic_cast<MobileMover*>(object.getMover());
    return mover && mover->getThrust() >= leastThrust ? mover : nullptr;
}

// The park state the item shows; false when the object cannot park.
bool readParked(generic_object& object, bool& parked)
{
    if (MobileMover* mover = flyingMover(object)) {
        parked = mover->isParked();
        return true;
    }
    // A network replica's predicted mover keeps no flag of its own: orbiting is what parking shows.
    auto* replica = dynamic_cast<FakeMobileMover*>(object.getMover());
    if (replica && replica->getThrust() >= leastThrust) {
        parked = replica->isOrbiting();
        return true;
    }
    return false;
}

} // namespace

void CGUIToggleParked::addItems(generic_object* object, generic_object* target, gui::IGUIContextMenu*& menu)
{
    empire* player = getPlayerEmpire();
    if (!target || !object || !object->isValid() || !player || object->getOwner() != player)
        return;
    ObjectLockGuard hold(*object);
    parked = false;
    if (!readParked(*object, parked))
        return;
    ensureActionMenu(menu);
    if (menu)
        menu->addItem(translate(L"#RM_Park").c_str(), commandId, true, false, parked);
}

void CGUIToggleParked::run(generic_object* object, generic_object* target)
{
    if (!target || !object)
        return;
    ObjectLockGuard hold(*object);
    const bool park = !parked;
    if (target->getGraphics())
        SetParked(target, park);
    orderSelection->forEachSelected([park](generic_object* selected) { SetParked(selected, park); });
}

void CGUIToggleParked::SetParked(generic_object* object, bool park)
{
    empire* player = getPlayerEmpire();
    if (!object || !player || object->getOwner() != player)
        return;
    bool shown = false;
    {
        ObjectLockGuard hold(*object);
        if (!readParked(*object, shown))
            return; // it cannot fly
    }
    // A network client's replica waits for the host's state.
    submit(ParkedCommand(object->getUID(), park, false));
}
