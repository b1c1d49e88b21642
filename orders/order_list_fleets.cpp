// The order list's door to fleets: making, leaving, joining and disbanding them, each under the owner's fleet-list
// lock, which comes after the system lock the list holds.
#include "empire/empire.h"
#include "foundation/rwlock.h"
#include "orders/fleet_ai.h"
#include "orders/order_list.h"
#include "orders/internal/synced_fleet_ai.h"
#include "orders/internal/unit_ai.h"
#include "universe/generic_object.h"
#include "universe/object_flags.h"

namespace {

// The owner's fleet-list lock for the scope; holds nothing when the object has no owner.
class FleetListHold {
public:
    FleetListHold(const generic_object* object, bool write)
        : owner(object ? object->getOwner() : nullptr), writing(write)
    {
        if (owner)
            owner->memberLock(lockFleets).lock(writing);
    }
    ~FleetListHold()
    {
        if (owner)
            owner->memberLock(lockFleets).unlock(writing);
    }
    FleetListHold(const FleetListHold&) = delete;
    FleetListHold& operator=(const FleetListHold&) = delete;

    empire* const owner;

private:
    const bool writing;
};

} // namespace

bool OrderList::makeFleet()
{
    if (!refreshHandler())
        return true;
    const FleetListHold hold(prepared, true);
    if (!hold.owner)
        return true;
    if (handler->fleet) {
        if (asFleet(handler))
            return true; // leads one already
        handler->fleet->removeMember(prepared);
    }
    auto* unit = dynamic_cast<UnitAI*>(handler);
    if (!unit)
        return false;
    FleetAI* fleet = FleetAI::create(unit);
    prepared->setObjectAI(fleet);
    prepared->setFlag(objImportant, true);
    hold.owner->addFleet(fleet);
    refreshHandler();
    SyncedFleetAI::notifyIfSynced(fleet);
    return true;
}

void OrderList::giveUpCommand(unsigned times)
{
    FleetAI* fleet = asFleet(handler);
    generic_object* object = prepared;
    fleet->grab();
    object->addRef(); // the reference the new prepare takes over
    unprepare();
    for (unsigned i = 0; i < times; ++i)
        fleet->giveUpCommand();
    fleet->drop();
    prepare(object);
}

void OrderList::forfeitFleetCommand()
{
    if (refreshHandler() && asFleet(handler))
        giveUpCommand(1);
}

// Command passes from member to member until none is left to take it and the fleet dissolves.
void OrderList::disbandFleet()
{
    if (refreshHandler() && asFleet(handler))
        giveUpCommand(asFleet(handler)->getMemberCount() + 1);
}

void OrderList::leaveFleet()
{
    if (!refreshHandler())
        return;
    if (FleetAI* fleet = asFleet(handler))
        fleet->giveUpCommand();
    else if (handler->fleet)
        handler->fleet->removeMember(prepared);
}

bool OrderList::joinFleet(generic_object* commander)
{
    if (!refreshHandler() || !commander)
        return false;
    const FleetListHold hold(prepared, true);
    FleetAI* fleet = asFleet(commander->getAI());
    if (!hold.owner || !fleet || !dynamic_cast<UnitAI*>(handler))
        return false;
    fleet->addMember(prepared);
    return true;
}

unsigned OrderList::fleetSize()
{
    if (!refreshHandler())
        return 0;
    const FleetListHold hold(prepared, false);
    const FleetAI* fleet = asFleet(handler);
    return hold.owner && fleet ? fleet->getMemberCount() + 1 : 0;
}

bool OrderList::fleetName(std::wstring& out)
{
    if (!refreshHandler())
        return false;
    const FleetListHold hold(prepared, false);
    const FleetAI* fleet = asFleet(handler);
    if (!hold.owner || !fleet)
        return false;
    out = fleet->getName();
    return true;
}

bool OrderList::isInFleet() { return refreshHandler() && handler->fleet; }

bool OrderList::isFleetCommander() { return refreshHandler() && asFleet(handler) && handler->fleet == handler; }
