// Finding objects and asking whether they exist: by UID (the client engine only what the active empire sees), and
// the system an object is in.
#include "script_universe/internal/object_api.h"

#include "script_universe/internal/object_natives.h"
#include "universe/solar_system.h"

using namespace AngelScript;

namespace {

generic_object* findByID(unsigned uid) { return getObjectByID(uid); }

generic_object* clientFindByID(unsigned uid)
{
    generic_object* object = getObjectByID(uid);
    if (object && !isVisibleToActiveEmpire(object)) {
        releaseObject(object);
        return nullptr;
    }
    return object;
}

bool objectExists(unsigned uid) { return findObjectByID(uid) != nullptr; }

// The client knows of what its empire sees: the reference keeps the object alive while it is asked.
bool clientObjectExists(unsigned uid)
{
    generic_object* object = clientFindByID(uid);
    if (object)
        releaseObject(object);
    return object != nullptr;
}

// Through the carriers of a docked object to the outermost one, then up to the first system or the galaxy.
solarSystem* getCurrentSystem(const generic_object* object)
{
    auto* system = static_cast<solarSystem*>(getEnclosingSystem(object));
    if (system)
        system->addRef();
    return system;
}

} // namespace

void registerObjectCurrentSystem(const UniverseRegistrar& r)
{
    r.methods("Object", {
                            onBoth("const System@ getCurrentSystem() const", asFUNCTION(getCurrentSystem)),
                            onBoth("System@ getCurrentSystem()", asFUNCTION(getCurrentSystem)),
                        });
}

void registerObjectLookup(const UniverseRegistrar& r)
{
    r.functions({
        clientVariant("bool objectExists(uint)", asFUNCTION(objectExists), asFUNCTION(clientObjectExists)),
        clientVariant("Object@ getObjectByID(uint)", asFUNCTION(findByID), asFUNCTION(clientFindByID)),
    });
}
