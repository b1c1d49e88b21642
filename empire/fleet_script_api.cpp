// The script side of fleets: the Fleet type, FleetFormation, and the fleet members of Empire and HulledObj.
#include <angelscript.h>

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/fleet_link.h"
#include "empire/internal/client_rule.h"
#include "empire/internal/empire_script_registrars.h"
#include "empire/internal/script_tables.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "universe/generic_object.h"

using namespace AngelScript;
using empscript::Behaviour;
using empscript::Method;

namespace {

// Reference counting for script handles: Fleet is registered as a counted reference type, so the
// engine calls this for each handle it copies and dropFleet for each one it lets go. Both go
// through fleetLink, which holds the actual count.
void grabFleet(FleetAI* fleet) { fleetLink->grab(fleet); }
void dropFleet(FleetAI* fleet) { fleetLink->drop(fleet); }

int fleetId(const FleetAI* fleet) { return fleetLink->id(fleet); }
float fleetStrength(const FleetAI* fleet) { return fleetLink->strength(fleet); }

// Declared to scripts as a plain "string@", so the script takes over the reference of the newly
// made string and nothing here releases it. A failure yields a null handle.
ScriptString* fleetName(const FleetAI* fleet)
{
    return guardNative<ScriptString*>(nullptr, [&] { return new ScriptString(fleetLink->name(fleet)); });
}

// The fleet's owner lists it by name: the list changes with the name.
void renameFleet(FleetAI* fleet, const ScriptString& text)
{
    guardNative([&] {
        // The owner is reached only through the commander. With no commander, or a commander
        // without an owner, there is no list to keep in step, so the name is set on the fleet
        // directly.
        const generic_object* commander = fleetLink->commander(fleet);
        if (empire* owner = commander ? commander->getOwner() : nullptr)
            owner->renameFleet(fleet, text.wide());
        else
            fleetLink->setName(fleet, text.wide());
    });
}

void addMember(FleetAI* fleet, generic_object* object)
{
    guardNative([&] { fleetLink->addMember(fleet, object); });
}

void removeMember(FleetAI* fleet, generic_object* object)
{
    guardNative([&] { fleetLink->removeMember(fleet, object); });
}

unsigned memberCount(const FleetAI* fleet) { return fleetLink->memberCount(fleet); }
generic_object* memberAt(const FleetAI* fleet, unsigned index) { return fleetLink->member(fleet, index); }

// The script's handle takes the reference added here.
generic_object* heldCommander(const FleetAI* fleet)
{
    // Null is accepted because commanderAt passes on whatever getFleet returned. A fleet without a
    // commander also gives null, and then no reference is added.
    generic_object* commander = fleet ? fleetLink->commander(fleet) : nullptr;
    if (commander)
        commander->addRef();
    return commander;
}

void giveUpCommand(FleetAI* fleet)
{
    guardNative([&] { fleetLink->giveUpCommand(fleet); });
}

bool stayInFormation(const FleetAI* fleet) { return fleetLink->stayInFormation(fleet); }
void setStayInFormation(FleetAI* fleet, bool stay) { fleetLink->setStayInFormation(fleet, stay); }
int formation(const FleetAI* fleet) { return fleetLink->formation(fleet); }

// The script enum arrives as a plain int, and its range is not checked here.
void setFormation(FleetAI* fleet, int kind)
{
    guardNative([&] { fleetLink->setFormation(fleet, kind); });
}

// The interface changes only the formations of its own empire's fleets.
void setFormationClient(FleetAI* fleet, int kind)
{
    // A fleet with no commander has no owner to compare, so the request is dropped like one for
    // another empire's fleet: silently, without a script exception.
    const generic_object* commander = fleetLink->commander(fleet);
    if (commander && isActiveEmpire(commander->getOwner()))
        setFormation(fleet, kind);
}

void registerFleetMembers(asIScriptEngine* engine, bool server)
{
    // The type name must already be registered. These natives are free functions called with the
    // object first, which is why each takes the fleet as its first parameter.
    empscript::behaviours(engine, "Fleet",
                          {
                              Behaviour{asBEHAVE_ADDREF, "void f()", asFUNCTION(grabFleet)},
                              Behaviour{asBEHAVE_RELEASE, "void f()", asFUNCTION(dropFleet)},
                          });
    // Even the changing methods are declared const, so scripts can call them through a const
    // handle. The server flag matters only for setFormation, where the client gets the variant
    // that checks the owner.
    empscript::methods(engine, "Fleet",
                       {
                           Method{"int get_ID() const", asFUNCTION(fleetId)},
                           Method{"float get_strength() const", asFUNCTION(fleetStrength)},
                           Method{"string@ getName() const", asFUNCTION(fleetName)},
                           Method{"void setName(const string &in) const", asFUNCTION(renameFleet)},
                           Method{"void giveUpCommand() const", asFUNCTION(giveUpCommand)},
                           Method{"bool get_stayInFormation() const", asFUNCTION(stayInFormation)},
                           Method{"void set_stayInFormation(bool) const", asFUNCTION(setStayInFormation)},
                           Method{"FleetFormation getFormation() const", asFUNCTION(formation)},
                           Method{"void setFormation(FleetFormation) const",
                                  server ? asFUNCTION(setFormation) : asFUNCTION(setFormationClient)},
                       });
    // The members are the universe interface's objects.
    if (!empscript::hasType(engine, "Object"))
        return;
    // "Object@+" lets the engine manage the argument's reference, so addMember and removeMember
    // release nothing. getCommander returns a plain "Object@", so heldCommander has to add the
    // reference itself.
    empscript::methods(engine, "Fleet",
                       {
                           Method{"void addMember(Object@+) const", asFUNCTION(addMember)},
                           Method{"void removeMember(Object@+) const", asFUNCTION(removeMember)},
                           Method{"uint getMemberCount() const", asFUNCTION(memberCount)},
                           Method{"Object@ getMember(uint) const", asFUNCTION(memberAt)},
                           Method{"Object@ getCommander() const", asFUNCTION(heldCommander)},
                       });
}

FleetAI* fleetAt(const empire* e, unsigned index) { return e->getFleet(index); }
unsigned fleetCount(const empire* e) { return e->getFleetCount(); }

FleetAI* createFleet(const empire* e, generic_object* object)
{
    // The script method is const and so hands over a const empire, but creating a fleet changes
    // the empire, hence the cast. A failure returns null.
    return guardNative<FleetAI*>(nullptr, [&] { return const_cast<empire*>(e)->createFleet(object); });
}

// The fleet of that ID among the listed empires' fleets, with a reference for the script; null when none.
FleetAI* fleetById(int id, bool activeOnly)
{
    for (int i = 0, n = getEmpireCount(); i < n; ++i) {
        empire* e = getEmpire(i);
        if (activeOnly && !isActiveEmpire(e))
            continue;
        // Locks one empire's list at a time and lets go before moving to the next, so no two fleet
        // locks are held together by this search.
        RWLockGuard hold(e->memberLock(lockFleets), false);
        for (const auto& [fleetName, fleet] : e->fleets) {
            if (fleetLink->id(fleet) != id)
                continue;
            // The reference is taken while the list is still locked; taken later, the fleet could
            // leave the list and be freed first. getFleetByID returns a plain "Fleet@", so the
            // script owns this reference.
            fleetLink->grab(fleet);
            return fleet;
        }
    }
    return nullptr;
}

FleetAI* fleetByIdServer(int id) { return fleetById(id, false); }
// The interface sees only its own empire's fleets.
FleetAI* fleetByIdClient(int id) { return fleetById(id, true); }

FleetAI* fleetOfObject(generic_object* object) { return fleetLink->fleetOf(object); }

void registerFleetAccess(asIScriptEngine* engine, bool server)
{
    // "Fleet@+" makes the engine add the reference to the returned handle, so fleetAt returns the
    // bare pointer. A grab there would count the fleet twice and leak it.
    empscript::methods(engine, "Empire",
                       {
                           Method{"Fleet@+ getFleet(uint) const", asFUNCTION(fleetAt)},
                           Method{"uint getFleetCount() const", asFUNCTION(fleetCount)},
                       });
    if (empscript::hasType(engine, "Object"))
        empscript::methods(engine, "Empire", {Method{"Fleet@+ createFleet(Object@+) const", asFUNCTION(createFleet)}});
    empscript::functions(engine, {{"Fleet@ getFleetByID(int)",
                                   server ? asFUNCTION(fleetByIdServer) : asFUNCTION(fleetByIdClient)}});
    // Ships are the universe interface's type.
    if (empscript::hasType(engine, "HulledObj"))
        empscript::methods(engine, "HulledObj", {Method{"Fleet@ getFleet() const", asFUNCTION(fleetOfObject)}});
}

// The commander of a listed fleet, with a reference for the script's handle.
generic_object* commanderByName(empire* e, const ScriptString& fleetName)
{
    return guardNative<generic_object*>(nullptr, [&]() -> generic_object* {
        // Held until heldCommander has added its reference, so the list cannot change between
        // finding the fleet and counting its commander. The name must match the list's key
        // exactly; an unknown name gives null.
        RWLockGuard hold(e->memberLock(lockFleets), false);
        const auto at = e->fleets.find(fleetName.wide());
        return at == e->fleets.end() ? nullptr : heldCommander(at->second);
    });
}

generic_object* commanderAt(empire* e, unsigned index)
{
    // Covers both the lookup and the added reference, as in commanderByName.
    RWLockGuard hold(e->memberLock(lockFleets), false);
    return heldCommander(e->getFleet(index));
}

} // namespace

void registerFleetType(asIScriptEngine* engine, bool server)
{
    // Fleets are the orders library's unit handlers, counted by every holder.
    engine->RegisterObjectType("Fleet", 0, asOBJ_REF);
    // Comes before the members, because the declarations of getFormation and setFormation name
    // this enum and the engine rejects unknown types.
    empscript::enumeration<FleetFormation>(
        engine, "FleetFormation", {{"FF_Wall", FF_Wall}, {"FF_Box", FF_Box}, {"FF_Escort", FF_Escort}, {"FF_Wedge", FF_Wedge}});
    registerFleetMembers(engine, server);
    registerFleetAccess(engine, server);
}

// Needs both Empire and Object registered beforehand: unlike the other registrars here, it does
// not test for Object. Each call locks the list separately, so a script that reads getFleetsCount
// and then walks the indices may see the list change in between.
void registerFleetCommanders(asIScriptEngine* engine)
{
    empscript::methods(engine, "Empire",
                       {
                           Method{"Object@ getFleetCommander(const string &in)", asFUNCTION(commanderByName)},
                           Method{"uint getFleetsCount()", asFUNCTION(fleetCount)},
                           Method{"Object@ getFleetCommander(uint)", asFUNCTION(commanderAt)},
                       });
}
