// The galaxy as the whole-game test hooks see it: every object reachable from the galaxy (its systems, what lies in
// them and in deep space, and what is docked in any of them).
#include "universe/internal/state_digest.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <vector>

#include "foundation/log.h"
#include "foundation/text_convert.h"
#include "universe/design_link.h"
#include "universe/design_record.h"
#include "universe/empire_link.h"
#include "universe/generic_object.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/network_link.h"
#include "universe/object_flags.h"
#include "universe/object_owner.h"

namespace {

template <class Visit>
void visitTree(const generic_object* object, Visit& visit)
{
    visit(object);
    for (const generic_object* child : object->getChildren())
        visitTree(child, visit);
    for (const auto& stored : object->getDockedObjects())
        visitTree(stored.object, visit);
}

// Every object below the galaxy, in UID order.
std::vector<const generic_object*> objectsOf(const generic_object* galaxy)
{
    std::vector<const generic_object*> objects;
    if (!galaxy)
        return objects;
    auto collect = [&objects](const generic_object* o) { objects.push_back(o); };
    visitTree(galaxy, collect);
    std::sort(objects.begin(), objects.end(),
              [](const generic_object* a, const generic_object* b) { return a->getUID() < b->getUID(); });
    return objects;
}

unsigned ownerIdOf(const generic_object& object)
{
    const ObjectOwner* owner = object.getObjectOwner();
    return owner ? owner->ownerID() : 131u;
}

} // namespace

void appendObjectDigest(const generic_object* galaxy, std::string& out)
{
    char line[160];
    std::map<unsigned, std::pair<unsigned, unsigned>> owned; // per owner: planets, ships
    for (const generic_object* object : objectsOf(galaxy)) {
        if (object->getKind() == kindPlanet)
            ++owned[ownerIdOf(*object)].first;
        else if (object->getKind() == kindHulled)
            ++owned[ownerIdOf(*object)].second;
        const generic_object* container = object->getContainer() ? object->getContainer() : object->getParent();
        std::snprintf(line, sizeof line, "%u kind %d owner %u in %u", object->getUID(), object->getKind(),
                      ownerIdOf(*object), container ? container->getUID() : 0u);
        out += line;
        if (object->getKind() == kindHulled) {
            const DesignRecord& design = designLink->designRecord(static_cast<const objHulled*>(object)->getHull());
            out += " design ";
            out += design.name ? toNarrow(*design.name) : std::string("-");
        } else if (object->getKind() == kindPlanet) {
            const auto* planet = static_cast<const objHabitation*>(object);
            // The level total as the object checks compare it: each level cut to a whole number.
            uint64_t levels = 0;
            for (size_t i = 0, n = planet->getStructureTotal(); i < n; ++i) {
                const float level = designLink->levelValue(planet->getStructure(i).instance);
                levels += level > 0 && level < 4294967040.f ? uint64_t(level) : 0;
            }
            std::snprintf(line, sizeof line, " structures %zu levels %" PRIu64, planet->getStructureTotal(), levels);
            out += line;
        }
        out += '\n';
    }
    for (const auto& [owner, counts] : owned) {
        std::snprintf(line, sizeof line, "empire %u planets %u ships %u\n", owner, counts.first, counts.second);
        out += line;
    }
}

void logShipFlight(const generic_object* galaxy, double gameTime)
{
    const bool everyShip = networkLink->isClient();
    for (const generic_object* object : objectsOf(galaxy)) {
        if (object->getKind() != kindHulled || object->getContainer())
            continue;
        const irr::core::vector3df& v = object->velocity;
        if (!everyShip && v.getLengthSQ() <= 0.01f)
            continue;
        const irr::core::vector3df p = object->getPosition();
        // The place is the one of the object's own clock, which trails the game's while its system waits to tick.
        logPrint("Flight: %.3f %.3f %u %.3f %.3f %.3f %.3f %.3f %.3f\n", gameTime, object->time, object->getUID(), p.X,
                 p.Y, p.Z, v.X, v.Y, v.Z);
    }
}

unsigned requestObjectChecks(const generic_object* galaxy)
{
    unsigned queued = 0;
    const ObjectOwner* mine = empireLink->playerEmpire();
    for (const generic_object* object : objectsOf(galaxy)) {
        if (object->getKind() != kindPlanet && object->getKind() != kindHulled)
            continue;
        // The host answers for others' objects only inside a solar system
        const generic_object* enclosing = getEnclosingSystem(object);
        if (object->getObjectOwner() != mine && (!enclosing || enclosing->getKind() != kindSystem))
            continue;
        networkLink->requestObjectSync(const_cast<generic_object*>(object));
        ++queued;
    }
    return queued;
}
