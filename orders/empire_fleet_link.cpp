// What empires and their scripts do with fleets: make one from a ship, read and change its members and formation.
#include "orders/internal/empire_fleet_link.h"

#include <atomic>

#include "empire/empire.h"
#include "empire/fleet_link.h"
#include "orders/fleet_ai.h"
#include "orders/unit_ai.h"
#include "universe/generic_object.h"
#include "universe/object_flags.h"

namespace {

// Fleet ids run from 0 for the whole process; a game's fleets are told apart by them.
std::atomic<int> nextFleetId{0};

class OrdersFleetLink : public FleetLink {
public:
    void grab(FleetAI* fleet) override { fleet->grab(); }
    void drop(FleetAI* fleet) override { fleet->drop(); }

    FleetAI* createFleet(generic_object* commander) override
    {
        auto* unit = dynamic_cast<UnitAI*>(commander->getAI());
        if (!unit || unit->fleet)
            return nullptr;
        auto* fleet = new FleetAI(unit);
        fleet->id = nextFleetId.fetch_add(1);
        fleet->members.push_back(commander);
        commander->setAI(fleet); // the ship's reference; the unit stays the fleet's queue
        commander->setFlag(objImportant, true);
        return fleet;
    }

    std::wstring name(const FleetAI* fleet) const override { return fleet->name; }
    void setName(FleetAI* fleet, const std::wstring& text) override { fleet->name = text; }
    int id(const FleetAI* fleet) const override { return fleet->id; }

    float strength(const FleetAI* fleet) const override
    {
        float sum = 0;
        for (const generic_object* member : fleet->members)
            sum += member->radius * member->radius;
        return sum;
    }

    generic_object* commander(const FleetAI* fleet) const override { return fleet->getCommander(); }
    unsigned memberCount(const FleetAI* fleet) const override { return unsigned(fleet->members.size()); }

    generic_object* member(const FleetAI* fleet, unsigned index) const override
    {
        if (index >= fleet->members.size())
            return nullptr;
        generic_object* object = fleet->members[index];
        object->addRef();
        return object;
    }

    // A ship of the commander's owner whose unit handler is in no fleet.
    void addMember(FleetAI* fleet, generic_object* object) override
    {
        const generic_object* lead = fleet->getCommander();
        auto* unit = object ? dynamic_cast<UnitAI*>(object->getAI()) : nullptr;
        if (!lead || !unit || unit->fleet || object->getOwner() != lead->getOwner())
            return;
        unit->fleet = fleet;
        fleet->members.push_back(object);
    }

    void removeMember(FleetAI* fleet, generic_object* object) override
    {
        if (object && object != fleet->getCommander())
            fleet->removeMember(object);
    }

    // No member takes over yet: the fleet dissolves, the ship gets its unit handler back, and the fleet leaves its
    // owner's list.
    bool giveUpCommand(FleetAI* fleet) override
    {
        generic_object* lead = fleet->getCommander();
        UnitAI* unit = fleet->getCommanderAI();
        empire* owner = lead ? lead->getOwner() : nullptr;
        fleet->grab(); // the ship's and the list's references may both go below
        fleet->disband();
        if (unit)
            unit->fleet = nullptr;
        if (lead && lead->getAI() == fleet)
            lead->setAI(unit);
        if (owner)
            owner->removeFleet(fleet);
        fleet->drop();
        return false;
    }

    bool stayInFormation(const FleetAI* fleet) const override { return fleet->stayInFormation; }
    void setStayInFormation(FleetAI* fleet, bool stay) override { fleet->stayInFormation = stay; }
    int formation(const FleetAI* fleet) const override { return fleet->getFormationType(); }
    void setFormation(FleetAI* fleet, int kind) override { fleet->setFormationType(kind); }

    FleetAI* fleetOf(generic_object* object) const override
    {
        object->lock();
        ObjectAI* ai = object->getAI();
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
    static OrdersFleetLink link;
    fleetLink.install(&link);
}
