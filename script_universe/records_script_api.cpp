// The resource and achievement records of the universe interface: `Resource` with the registry's lookups, and the
// achievements' enumeration with the switch that lets a game award them.
#include "empire/empire_state.h"
#include "script_universe/internal/object_api.h"

#include "empire/achievements.h"
#include "empire/resources.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "script_universe/internal/object_natives.h"
#include "script_universe/internal/universe_enums.h"

using namespace AngelScript;

namespace {

ScriptString* resourceName(const cargoData* resource)
{
    return guardNative<ScriptString*>(nullptr, [&] { return newScriptString(resource->name); });
}

ScriptString* resourceLocaleName(const cargoData* resource)
{
    return guardNative<ScriptString*>(nullptr, [&] { return newScriptString(resource->displayName); });
}

ScriptString* resourceNameAt(unsigned index)
{
    const cargoData* resource = getResource(index);
    return resource ? resourceName(resource) : nullptr;
}

const cargoData* resourceAt(unsigned index) { return getResource(index); }

// A name the registry does not hold finds nothing (the lookup's stand-in descriptor is not a resource).
const cargoData* resourceNamed(const ScriptString* name)
{
    if (!name)
        return nullptr;
    return guardNative<const cargoData*>(nullptr, [&] {
        const cargoData* found = getResourceDescriptor(lookupName(*name));
        return found == defaultResourceDescriptor() ? nullptr : found;
    });
}

const cargoData* resourceByLocaleName(const ScriptString* text)
{
    if (!text)
        return nullptr;
    return guardNative<const cargoData*>(nullptr, [&] { return findResourceByDisplayName(lookupName(*text)); });
}

void registerResourceMembers(const UniverseRegistrar& r)
{
    const struct {
        const char* decl;
        int offset;
    } flags[] = {
        {"bool canBeCargo", asOFFSET(cargoData, canBeCargo)},
        {"bool canTransfer", asOFFSET(cargoData, canTransfer)},
        {"bool planetsRequire", asOFFSET(cargoData, planetsRequire)},
        {"bool alwaysVisible", asOFFSET(cargoData, alwaysVisible)},
        {"bool isEssential", asOFFSET(cargoData, isEssential)},
    };
    for (const auto& flag : flags)
        r.engine->RegisterObjectProperty("Resource", flag.decl, flag.offset);
    r.methods("Resource", {
                              onBoth("string@ getName() const", asFUNCTION(resourceName)),
                              onBoth("string@ getLocaleName() const", asFUNCTION(resourceLocaleName)),
                          });
}

} // namespace

// Handles point at records of the registry and keep nothing alive.
void registerResourceType(const UniverseRegistrar& r)
{
    r.type("Resource", asOBJ_REF | asOBJ_NOCOUNT);
    registerResourceMembers(r);
    r.functions({
        onBoth("uint getResourceCount()", asFUNCTION(getResourceCount)),
        onBoth("string@ getResourceName(uint)", asFUNCTION(resourceNameAt)),
        onBoth("const Resource@ getResource(uint)", asFUNCTION(resourceAt)),
        onBoth("const Resource@ getResource(string@)", asFUNCTION(resourceNamed)),
        onBoth("const Resource@ getLocalizedResource(string@)", asFUNCTION(resourceByLocaleName)),
    });
}

// The empire library declares `Achievement` with its members; the universe adds the switch and the enumeration.
void registerAchievements(const UniverseRegistrar& r)
{
    r.engine->RegisterGlobalProperty("bool canAchieve", &empireState.canAchieve);
    registerAchievementEnum(r);
}
