// The methods the universe adds to `Empire`: presence in a system, scouting and colonisation marks, and the supply
// commands; the client engine's forms act for the active empire only.
#include "script_universe/internal/object_api.h"

#include <memory>

#include "empire/empire.h"
#include "empire/empire_commands.h"
#include "empire/empire_registry.h"
#include "empire/resources.h"
#include "foundation/system_lock.h"
#include "orders/construction/constructible.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "script_universe/internal/object_natives.h"
#include "script_universe/queue_commands.h"
#include "universe/habitation.h"
#include "universe/object_state.h"
#include "universe/solar_system.h"

using namespace AngelScript;

namespace {

// The script calls const methods on an empire whose sets it changes: the sets carry their own locks.
empire* changeable(const empire* e) { return const_cast<empire*>(e); }

bool isActive(const empire* e) { return e && e == getActiveEmpire(); }

void getSystemPresence(const empire* e, solarSystem* system, SysPresence& out)
{
    out = SysPresence{};
    if (!system) {
        setScriptException("Null solarSystem@ when getting system presence");
        return;
    }
    guardNative([&] { changeable(e)->getSystemPresence(system, out); });
}

bool isFreePlanet(const generic_object* object)
{
    const empire* owner = object->getOwner();
    return object->getKind() == kindPlanet && !(owner && owner->isValid());
}

// Marks every free planet of the system that no colony ship of the empire has claimed yet.
void autoColonize(empire* e, solarSystem* system)
{
    if (!system)
        return;
    guardNative([&] {
        SystemLockGuard hold(system);
        for (generic_object* child : system->getChildren()) {
            if (!isFreePlanet(child) || e->isClaimed(child))
                continue;
            submit(ColonizeMarkCommand(*e, child->getUID(), true));
        }
    });
}

bool isScouting(const empire* e, solarSystem* system) { return e->isScouting(system); }
void addScouting(const empire* e, solarSystem* system)
{
    guardNative([&] { changeable(e)->addScouting(system); });
}
void removeScouting(const empire* e, solarSystem* system)
{
    guardNative([&] { changeable(e)->removeScouting(system); });
}

bool isColonizing(const empire* e, objHabitation* planet) { return planet && e->isColonizing(planet); }
bool clientIsColonizing(const empire* e, objHabitation* planet) { return isActive(e) && isColonizing(e, planet); }

void setColonizing(empire* e, objHabitation* planet, bool on)
{
    if (!planet)
        return;
    guardNative([&] { submit(ColonizeMarkCommand(*e, planet->getUID(), on)); });
}

void clientSetColonizing(empire* e, objHabitation* planet, bool on)
{
    if (isActive(e))
        setColonizing(e, planet, on);
}

// The empire's update carries the command out later; a target that is gone is refused as a script exception.
void queueSupplies(empire* e, generic_object* target, const std::wstring& resource, bool moveFirst)
{
    auto command = std::make_unique<GiveSuppliesCommand>(target, resource, moveFirst);
    e->addCommand(command.release());
}

// Only where the target's state of the resource has room left (no state is made).
void supplyResource(empire* e, generic_object* target, const ScriptString& resource, bool moveFirst)
{
    if (!target)
        return;
    guardNative([&] {
        const std::wstring& name = lookupName(resource);
        bool room = false;
        {
            HeldStateLock hold(target);
            const State* state = target->findState(name);
            room = state && state->max > state->val;
        }
        if (room)
            queueSupplies(e, target, name, moveFirst);
    });
}

// The transferable resources that the first queued item still lacks.
std::vector<std::wstring> unpaidTransferable(generic_object* target)
{
    std::vector<std::wstring> resources;
    HeldObjectLock hold(target); // the simulation pays and pops queue items under this lock
    const std::vector<constructible*>& queue = target->getBuildQueue();
    if (queue.empty())
        return resources;
    for (const ItemCost& cost : queue.front()->costs)
        if (cost.value - cost.paid > 0 && getResourceDescriptor(cost.resource)->canTransfer)
            resources.push_back(cost.resource);
    return resources;
}

void supplyConstruction(empire* e, generic_object* target, bool moveFirst)
{
    if (!target)
        return;
    guardNative([&] {
        for (const std::wstring& resource : unpaidTransferable(target))
            queueSupplies(e, target, resource, moveFirst);
    });
}

void clientSupplyResource(empire* e, generic_object* target, const ScriptString& resource, bool moveFirst)
{
    if (isActive(e))
        supplyResource(e, target, resource, moveFirst);
}

void clientSupplyConstruction(empire* e, generic_object* target, bool moveFirst)
{
    if (isActive(e))
        supplyConstruction(e, target, moveFirst);
}

} // namespace

void registerEmpireAdditions(const UniverseRegistrar& r)
{
    r.methods("Empire",
              {
                  onBoth("void getSystemPresence(System@+, SysPresence &out) const", asFUNCTION(getSystemPresence)),
                  onBoth("void autoColonize(System@+)", asFUNCTION(autoColonize)),
                  serverOnly("bool isScouting(System@+) const", asFUNCTION(isScouting)),
                  serverOnly("void addScouting(System@+) const", asFUNCTION(addScouting)),
                  serverOnly("void removeScouting(System@+) const", asFUNCTION(removeScouting)),
                  clientVariant("bool isColonizing(Planet@+) const", asFUNCTION(isColonizing),
                                asFUNCTION(clientIsColonizing)),
                  clientVariant("void setColonizing(Planet@+,bool)", asFUNCTION(setColonizing),
                                asFUNCTION(clientSetColonizing)),
                  clientVariant("void supplyResource(Object@+, const string&, bool)", asFUNCTION(supplyResource),
                                asFUNCTION(clientSupplyResource)),
                  clientVariant("void supplyConstruction(Object@+, bool)", asFUNCTION(supplyConstruction),
                                asFUNCTION(clientSupplyConstruction)),
              });
}
