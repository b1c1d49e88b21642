// What empires and their scripts do with fleets: make one from a ship, read and change its members and formation.
#include "orders/internal/empire_fleet_link.h"

#include "empire/empire.h"
#include "empire/fleet_link.h"
#include "orders/fleet_ai.h"
#include "orders/internal/synced_fleet_ai.h"
#include "orders/internal/unit_ai.h"
#include "universe/generic_object.h"
#include "universe/object_flags.h"

namespace {

// Gives empire code access to fleets through an interface, mostly by passing each call to the
// FleetAI it is handed. Creating a fleet also swaps the ship's handler, while announcing it is a
// separate call for the caller to make. Fleets and members returned by fleetOf and member carry a
// reference the caller must give back; commander adds none.
class OrdersFleetLink : public FleetLink {
public:
    void grab(FleetAI* fleet) override { fleet->grab(); }
    void drop(FleetAI* fleet) override { fleet->drop(); }

    FleetAI* createFleet(generic_object* commander) override
    {
        // Only a ship run by a unit AI outside a fleet can lead. A missing handler or a fleet
        // handler fails the cast, and both cases return null.
        auto* unit = dynamic_cast<UnitAI*>(commander->getAI());
        if (!unit || unit->fleet)
            return nullptr;
        FleetAI* fleet = FleetAI::create(unit);
        commander->setObjectAI(fleet); // the ship's reference; the unit stays the fleet's queue
        commander->setFlag(objImportant, true);
        return fleet;
    }
    void announce(FleetAI* fleet) override { SyncedFleetAI::notifyIfSynced(fleet); }

    std::wstring name(const FleetAI* fleet) const override { return fleet->getName(); }
    void setName(FleetAI* fleet, const std::wstring& text) override { fleet->setName(text); }
    int id(const FleetAI* fleet) const override { return fleet->ID; }
    float strength(const FleetAI* fleet) const override { return fleet->getStrength(); }
    generic_object* commander(const FleetAI* fleet) const override { return fleet->getCommander(); }
    unsigned memberCount(const FleetAI* fleet) const override { return fleet->getMemberCount(); }

    generic_object* member(const FleetAI* fleet, unsigned index) const override
    {
        generic_object* object = fleet->getMember(index);
        // An index past the end gives null, and then there is no reference to give back.
        if (object)
            object->addRef();
        return object;
    }

    void addMember(FleetAI* fleet, generic_object* object) override { fleet->addMember(object); }
    void removeMember(FleetAI* fleet, generic_object* object) override { fleet->removeMember(object); }
    bool giveUpCommand(FleetAI* fleet) override { return fleet->giveUpCommand(); }

    bool stayInFormation(const FleetAI* fleet) const override { return fleet->get_stayInFormation(); }
    void setStayInFormation(FleetAI* fleet, bool stay) override { fleet->set_stayInFormation(stay); }
    int formation(const FleetAI* fleet) const override { return fleet->getFormationType(); }
    void setFormation(FleetAI* fleet, int kind) override { fleet->setFormationType(kind); }

    FleetAI* fleetOf(generic_object* object) const override
    {
        // The object stays locked until the fleet has its reference, so a handler change made
        // under the same lock cannot drop the fleet in between.
        object->lock();
        ObjectAI* ai = object->getAI();
        // A fleet handler's `fleet` is itself, so commanders and members are answered alike.
        FleetAI* fleet = ai ? ai->fleet : nullptr;
        if (fleet)
            fleet->grab();
        object->unlock();
        return fleet;
    }
};

} // namespace

void installEmpireFleetLink()
{
    // Built on the first call and kept until the program ends, so the installed pointer stays
    // valid.
    static OrdersFleetLink link;
    fleetLink.install(&link);
}
