// What empires and their scripts ask of fleets: the orders library keeps them (`FleetAI`, the handler of a
// commander ship) and installs its side at start-up.
#pragma once
#include <string>

#include "foundation/upward_link.h"

class FleetAI;
class generic_object;

// A fleet's formation kinds (script enumeration "FleetFormation"); the orders library makes the formations.
enum FleetFormation : int { FF_Wall = 0, FF_Box = 1, FF_Escort = 2, FF_Wedge = 3 };

// The default knows no fleets: none can be made, and every query answers as for an empty fleet. Any thread; a
// fleet guards its own fields, and the operations that change ships take their objects' locks.
class FleetLink {
public:
    virtual ~FleetLink() = default;

    // Fleets are counted with interlocked operations; the last drop deletes one.
    virtual void grab(FleetAI* fleet) {}
    virtual void drop(FleetAI* fleet) {}

    // Makes the ship a fleet's commander: a new fleet keeps the ship's unit handler as the fleet's queue, becomes
    // the ship's handler and marks the ship important. Null (nothing changed) when the ship's handler is not a
    // unit's. The fleet is held by the ship alone; the caller lists it with the owner.
    virtual FleetAI* createFleet(generic_object* commander) { return nullptr; }
    // A made fleet's full state goes to the owner's player in a network game.
    virtual void announce(FleetAI* fleet) {}

    virtual std::wstring name(const FleetAI* fleet) const { return {}; }
    // The fleet's own name only: the owner's list is the caller's.
    virtual void setName(FleetAI* fleet, const std::wstring& name) {}
    virtual int id(const FleetAI* fleet) const { return -1; }
    // The sum of the members' squared radii.
    virtual float strength(const FleetAI* fleet) const { return 0; }
    // The commander ship, or null; no reference added.
    virtual generic_object* commander(const FleetAI* fleet) const { return nullptr; }

    virtual unsigned memberCount(const FleetAI* fleet) const { return 0; }
    // The member at the index with one reference added, or null past the end.
    virtual generic_object* member(const FleetAI* fleet, unsigned index) const { return nullptr; }
    // A ship of the commander's owner that is in no fleet joins; anything else is refused (logged for fleets).
    virtual void addMember(FleetAI* fleet, generic_object* object) {}
    virtual void removeMember(FleetAI* fleet, generic_object* object) {}
    // The commander leaves; the first member that can lead takes over, else the fleet dissolves and leaves its
    // owner's list. True when a member took command.
    virtual bool giveUpCommand(FleetAI* fleet) { return false; }

    virtual bool stayInFormation(const FleetAI* fleet) const { return true; }
    virtual void setStayInFormation(FleetAI* fleet, bool stay) {}
    virtual int formation(const FleetAI* fleet) const { return FF_Wall; }
    virtual void setFormation(FleetAI* fleet, int kind) {}

    // The fleet an object leads or belongs to, with one reference added; null when none. Takes the object's lock.
    virtual FleetAI* fleetOf(generic_object* object) const { return nullptr; }
};

// Installed by the orders library's registration; until then the default above.
extern UpwardLink<FleetLink> fleetLink;
