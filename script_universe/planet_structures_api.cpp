// A planet's structures as scripts see them: counts, the structure limit, structures added at once or queued for
// building and repair, removal, and surface extensions. Building, repair and removal are players' commands
// (script_universe/queue_commands.h).
#include "script_universe/internal/object_api.h"

#include <algorithm>

#include "design/subsystem.h"
#include "design/subsystem_def.h"
#include "empire/empire.h"
#include "orders/construction_requests.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "script_universe/internal/object_natives.h"
#include "script_universe/internal/planet_api.h"
#include "script_universe/queue_commands.h"
#include "universe/graphics_link.h"
#include "universe/habitation.h"
#include "universe/object_graphics.h"

using namespace AngelScript;

namespace {

// Shared by both script forms of buildStructure, since the one without a count goes through
// buildStructures.
const char* const nullBuildDefinition = "Null subSystemDef@ when adding structure build order";

unsigned getStructureTotal(const objHabitation* planet) { return unsigned(planet->getStructureTotal()); }

// A null definition counts as zero and raises nothing, unlike addStructure and buildStructures,
// which raise a script exception for it.
unsigned getStructureCountOf(objHabitation* planet, const SubSystemDef* definition)
{
    if (!definition)
        return 0;
    HeldObjectLock hold(planet);
    // The clamp comes before the conversion: a count of -1 turned straight into unsigned would
    // reach the script as 4294967295.
    return unsigned(std::max(planet->getStructureCount(definition), 0));
}

// Scripts get the limit as a float, while queueStructureBuilds takes the same value as a whole
// number of slots.
float getMaxStructureCount(const objHabitation* planet) { return float(planet->getMaxStructureCount()); }
void setStructureSpace(objHabitation* planet, float space) { planet->setStructureSpace(space); }

bool hasStructureWithTag(const objHabitation* planet, const ScriptString& tag)
{
    return planet->hasStructureWithTag(tag.wide());
}

// Puts the structure on the planet at once, under its lock, without a command and without
// comparing the total with the structure limit. That is why it is registered for the server only.
void addStructure(objHabitation* planet, const SubSystemDef* definition)
{
    if (!definition) {
        setScriptException("Null subSystemDef@ when adding structure");
        return;
    }
    guardNative([&] {
        HeldObjectLock hold(planet);
        planet->addStructure(definition);
    });
}

// Changes nothing on the planet itself. The command names the planet by UID and the definition by
// ID instead of by pointer, because it may have to travel to the host as message 117.
void buildStructures(objHabitation* planet, const SubSystemDef* definition, unsigned count)
{
    if (!definition) {
        setScriptException(nullBuildDefinition);
        return;
    }
    guardNative([&] { submit(BuildStructuresCommand(planet->getUID(), definition->ID, count)); });
}

void buildStructure(objHabitation* planet, const SubSystemDef* definition) { buildStructures(planet, definition, 1); }

// A structure that needs no repair queues nothing and raises nothing; one that is not there raises.
void rebuildStructure(objHabitation* planet, unsigned index)
{
    guardNative([&] {
        {
            // The inner block ends the lock before submit runs, as QueueCommand::apply takes the
            // object's lock itself. The check is there for the script's exception; the structures
            // may change between it and the command.
            HeldObjectLock hold(planet);
            // With 3 structures, index 2 passes and index 3 raises. The return leaves the lambda,
            // so no command is submitted after the exception.
            if (index >= planet->getStructureTotal()) {
                setScriptException("Accessed structure out-of-range");
                return;
            }
        }
        submit(StructureCommand(planet->getUID(), ccRebuildStructure, index));
    });
}

// Makes no range check of its own, so unlike rebuildStructure an index past the end raises nothing
// in the script.
void removeStructure(objHabitation* planet, unsigned index)
{
    guardNative([&] { submit(StructureCommand(planet->getUID(), ccRemoveStructure, index)); });
}

// Works on the planet directly under one lock for the whole loop, not through one StructureCommand
// per structure.
void removeAllStructures(objHabitation* planet)
{
    guardNative([&] {
        HeldObjectLock hold(planet);
        while (planet->getStructureTotal() > 0) {
            const size_t before = planet->getStructureTotal();
            // The last structure goes first, so the index is valid on each pass: 3 structures go
            // as 2, 1, 0. The loop condition keeps the total above zero here, so the subtraction
            // cannot wrap.
            planet->removeStructure(unsigned(before - 1));
            if (planet->getStructureTotal() >= before)
                return; // a structure that refuses to go must not keep this loop alive
        }
    });
}

// A known extension widens the structure space by one; with graphics, its picture joins the planet's surface.
void addExtensionWith(objHabitation* planet, const ScriptString& name, float a, float b, float speed)
{
    // The name is resolved before the planet is locked, and a negative result means it is unknown:
    // neither the space nor the surface changes then, and the script gets no exception.
    const int extension = graphicsLink->findPlanetExtension(name.wide());
    if (extension < 0)
        return;
    guardNative([&] {
        HeldObjectLock hold(planet);
        // Done before the graphics are asked for, so the space grows even where the planet has no
        // graphics or the mesh does not accept the extension.
        planet->addStructureSpace(1.f);
        if (ObjectGraphics* mesh = planet->getGraphics()) {
            PlanetExtension resolved;
            // The planet records the extension only after the mesh has accepted it, so a failed
            // call leaves no entry behind.
            if (mesh->addPlanetExtension(extension, resolved, a, b, speed))
                planet->addExtension(resolved);
        }
    });
}

// The short form passes -1 for all three numbers, and they reach the mesh unchanged.
void addExtension(objHabitation* planet, const ScriptString& name) { addExtensionWith(planet, name, -1, -1, -1); }

} // namespace

// Returns how many items really joined the queue, which may be fewer than asked for. It takes no
// lock itself, unlike the natives above that change the planet. A null definition, or a planet
// without a valid owner, queues nothing.
unsigned queueStructureBuilds(objHabitation& planet, const SubSystemDef* definition, unsigned count)
{
    const empire* owner = planet.getOwner();
    if (!definition || !owner || !owner->isValid())
        return 0;
    const size_t limit = planet.getMaxStructureCount();
    const size_t built = planet.getStructureTotal();
    // Comparing first keeps the unsigned subtraction from wrapping when the planet is at or over
    // its limit: limit 5 with 7 built gives 0, limit 10 with 7 built gives 3. The cap is applied
    // in size_t, before the value is narrowed to unsigned.
    const unsigned free = built < limit ? unsigned(std::min<size_t>(limit - built, maxRequestedItems)) : 0;
    // A request for 5 with 3 slots free is cut to 3, not refused.
    const unsigned wanted = std::min(count, free);
    unsigned queued = 0;
    for (unsigned i = 0; i < wanted; ++i) {
        // A null item is skipped without being counted, and the loop still tries the remaining
        // ones.
        if (constructible* item = createStructureConstructible(definition, &planet)) {
            planet.addToQueue(item);
            ++queued;
        }
    }
    return queued;
}

void registerPlanetStructures(const UniverseRegistrar& r)
{
    const char* fourValues = "void addExtension(const string &, float, float, float)";
    // The serverOnly rows change the planet directly. The onBoth rows either read or submit a
    // command, so a client may call them too.
    r.methods("Planet", {
                            onBoth("uint getStructureCount() const", asFUNCTION(getStructureTotal)),
                            onBoth("uint getStructureCount(const subSystemDef@) const", asFUNCTION(getStructureCountOf)),
                            onBoth("float getMaxStructureCount() const", asFUNCTION(getMaxStructureCount)),
                            serverOnly("void setStructureSpace(float)", asFUNCTION(setStructureSpace)),
                            onBoth("bool hasStructureWithTag(const string &) const", asFUNCTION(hasStructureWithTag)),
                            serverOnly("void addStructure(const subSystemDef@)", asFUNCTION(addStructure)),
                            onBoth("void buildStructure(const subSystemDef@)", asFUNCTION(buildStructure)),
                            onBoth("void buildStructure(const subSystemDef@, uint)", asFUNCTION(buildStructures)),
                            onBoth("void rebuildStructure(uint)", asFUNCTION(rebuildStructure)),
                            onBoth("void removeStructure(uint)", asFUNCTION(removeStructure)),
                            serverOnly("void removeAllStructures()", asFUNCTION(removeAllStructures)),
                            serverOnly("void addExtension(const string &)", asFUNCTION(addExtension)),
                            serverOnly(fourValues, asFUNCTION(addExtensionWith)),
                        });
}
