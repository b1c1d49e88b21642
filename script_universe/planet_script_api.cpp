// The planet types of the universe interface: `Planet` with its casts, who owns it, its population and orbit, and
// its governor (each governor change a player's command, script_universe/queue_commands.h).
#include "script_universe/internal/object_api.h"

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/localisation.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "script_universe/internal/object_natives.h"
#include "script_universe/internal/object_types.h"
#include "script_universe/internal/planet_api.h"
#include "script_universe/queue_commands.h"
#include "universe/habitation.h"
#include "universe/mobile_mover.h"
#include "universe/orbit_mover.h"

using namespace AngelScript;

namespace {

// The special empire of unowned objects has this ID; without it, the placeholder.
constexpr int noOwnerID = 255;

bool ownedByValidEmpire(const objHabitation* planet)
{
    const empire* owner = planet->getOwner();
    return owner && owner->isValid();
}

// "#link:o<uid>#<name><colonised text>#link#": a link to the planet in the new owner's log.
void announceColonisation(objHabitation* planet, empire* newOwner)
{
    std::wstring text = L"#link:o" + std::to_wstring(planet->getUID()) + L"#" + planet->name;
    text += translate(L"#EM_Colonize");
    text += L"#link#";
    newOwner->addMessage(text, "misc", 0, -1.0);
}

// Only a planet nobody validly owns can be taken; the handle to the empire is not counted.
void conquer(objHabitation* planet, empire* newOwner)
{
    guardNative([&] {
        if (ownedByValidEmpire(planet))
            return;
        empire* taker = newOwner ? newOwner : getEmpireByID(noOwnerID);
        HeldObjectLock hold(planet);
        planet->setOwner(taker);
        announceColonisation(planet, taker);
    });
}

// The planet goes at its system's next tick, which holds the system's lock: destroying it here, without that lock,
// would pull it out of a tree other threads walk.
void eradicate(objHabitation* planet) { planet->queueDestroy(false); }

float getPopulation(objHabitation* planet)
{
    HeldObjectLock hold(planet);
    return ownedByValidEmpire(planet) ? planet->getPopulation() : 0.f;
}

float getMaxPopulation(objHabitation* planet)
{
    HeldObjectLock hold(planet);
    return ownedByValidEmpire(planet) ? planet->getMaxPopulation() : 0.f;
}

void modPopulation(objHabitation* planet, float amount)
{
    HeldObjectLock hold(planet);
    if (ownedByValidEmpire(planet))
        planet->modPopulation(planet->getOwnerLink(), amount);
}

// The sum in double precision; a population above the new maximum comes down to it.
void modMaxPopulation(objHabitation* planet, float amount)
{
    HeldObjectLock hold(planet);
    if (!ownedByValidEmpire(planet))
        return;
    planet->setMaxPopulation(float(double(planet->getMaxPopulation()) + double(amount)));
    if (planet->getPopulation() > planet->getMaxPopulation())
        planet->modPopulation(planet->getOwnerLink(), planet->getMaxPopulation() - planet->getPopulation());
}

float getOrbitRadius(const objHabitation* planet)
{
    MoveHandler* mover = planet->getMover();
    if (auto* mobile = dynamic_cast<MobileMover*>(mover))
        return mobile->isOrbiting() ? mobile->getOrbit()->radius : 0.f;
    if (auto* orbit = dynamic_cast<OrbitMoverBase*>(mover))
        return orbit->radius;
    return 0.f;
}

bool usesGovernor(const objHabitation* planet) { return planet->usesGovernor(); }
void setUseGovernor(objHabitation* planet, bool on)
{
    guardNative([&] { submit(UseGovernorCommand(planet->getUID(), on)); });
}

void setGovernorType(objHabitation* planet, const ScriptString& type)
{
    guardNative([&] { submit(GovernorTypeCommand(planet->getUID(), type.wide())); });
}

ScriptString* getGovernorType(const objHabitation* planet)
{
    const std::wstring* type = planet->getGovernorType();
    return newScriptString(type && !type->empty() ? *type : L"default");
}

// The client engine: only the active empire's planets.
void clientSetUseGovernor(objHabitation* planet, bool on)
{
    if (isOwnObject(planet))
        setUseGovernor(planet, on);
}

void clientSetGovernorType(objHabitation* planet, const ScriptString& type)
{
    if (isOwnObject(planet))
        setGovernorType(planet, type);
}

ScriptString* clientGetGovernorType(const objHabitation* planet)
{
    return isOwnObject(planet) ? getGovernorType(planet) : newScriptString(L"default");
}

} // namespace

void registerPlanetType(const UniverseRegistrar& r) { registerObjectSubtype<objHabitation>(r, "Planet", "toPlanet"); }

void registerPlanetMembers(const UniverseRegistrar& r)
{
    r.methods("Planet", {
                            serverOnly("void Conquer(Empire@)", asFUNCTION(conquer)),
                            serverOnly("void eradicate()", asFUNCTION(eradicate)),
                            onBoth("float getPopulation() const", asFUNCTION(getPopulation)),
                            onBoth("float getMaxPopulation() const", asFUNCTION(getMaxPopulation)),
                            serverOnly("void modPopulation(float)", asFUNCTION(modPopulation)),
                            serverOnly("void modMaxPopulation(float)", asFUNCTION(modMaxPopulation)),
                            onBoth("float getOrbitRadius() const", asFUNCTION(getOrbitRadius)),
                            onBoth("bool usesGovernor() const", asFUNCTION(usesGovernor)),
                            clientVariant("void setUseGovernor(bool)", asFUNCTION(setUseGovernor),
                                          asFUNCTION(clientSetUseGovernor)),
                            clientVariant("void setGovernorType(const string &)", asFUNCTION(setGovernorType),
                                          asFUNCTION(clientSetGovernorType)),
                            clientVariant("string@ getGovernorType() const", asFUNCTION(getGovernorType),
                                          asFUNCTION(clientGetGovernorType)),
                        });
    registerPlanetConditions(r);
    registerPlanetStructures(r);
}
