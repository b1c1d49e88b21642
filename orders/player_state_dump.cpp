// The player's state as log lines, for the state-dump test hook: what a player made through the interface (designs,
// the research target, build queues, unit orders) in a form an end-to-end test can read back.
#include "orders/internal/player_state_dump.h"

#include <cstdio>
#include <map>
#include <string>

#include "app/session_state.h"
#include "design/hull_list.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/research/research_web.h"
#include "empire/research/web_item.h"
#include "empire/research/web_item_desc.h"
#include "foundation/log.h"
#include "foundation/text_convert.h"
#include "orders/construction/ship_constructible.h"
#include "orders/fleet_ai.h"
#include "orders/fleet_registry.h"
#include "orders/object_ai.h"
#include "universe/galaxy.h"
#include "universe/generic_object.h"
#include "universe/hulled.h"
#include "universe/object_flags.h"
#include "universe/object_names.h"
#include "universe/universe_state.h"

namespace {

// Writes game state as text in two forms. logPlayerState logs the local player's designs, research
// target, build queues and unit orders between a begin and an end line. appendOrderDigest instead
// appends to a string the busy planets and units of whatever owner, sorted by UID, and then the
// fleets. Both word an order through describeOrder, so a change there alters both outputs.
void logDesigns(const empire& player)
{
    RWLockGuard hold(player.memberLock(lockDesigns), false);
    // A design that another one supersedes is left out, while an obsolete one is still listed,
    // with a mark after its name.
    for (const hull_list* design : player.designs)
        if (design && !design->supercededBy)
            logPrint("State: design \"%s\"%s\n", toNarrow(design->name).c_str(), design->obsolete ? " obsolete" : "");
}

void logResearchTarget(const empire& player)
{
    RWLockGuard hold(player.memberLock(lockResearch), false);
    int32_t link = -1;
    const research::IWebItem* target = player.researchWeb ? player.researchWeb->getActiveTech(link) : nullptr;
    // No research web, no active item and an item without a descriptor all end in the same line,
    // so the dump has one research line in every case.
    if (!target || !target->getDescriptor()) {
        logPrint("State: research none\n");
        return;
    }
    logPrint("State: research \"%s\" link %d\n", toNarrow(target->getDescriptor()->getId()).c_str(), int(link));
}

void logQueue(const generic_object& planet)
{
    const std::string where = toNarrow(readObjectName(planet));
    // An empty queue gets a line of its own, which lets a reader tell it from a planet that was
    // not dumped at all.
    if (planet.getBuildQueue().empty())
        logPrint("State: queue %u \"%s\" empty\n", planet.getUID(), where.c_str());
    for (const constructible* item : planet.getBuildQueue()) {
        // Only a ship item has a design and a count here. Any other item, or a ship without a
        // design, is logged under its own name, and an item that is not a ship counts as 1.
        const auto* ship = dynamic_cast<const ShipConstructible*>(item);
        const std::wstring what = ship && ship->getDesign() ? ship->getDesign()->name : item->name();
        logPrint("State: queue %u \"%s\" item \"%s\" count %u\n", planet.getUID(), where.c_str(),
                 toNarrow(what).c_str(), ship ? ship->getCount() : 1u);
    }
}

// One order as the dump and the digest write it: "<kind>[ automation] target <none|object N|point x y z>".
std::string describeOrder(const Order& order)
{
    // A kind without a script name is written as "unnamed", since a std::string must not be built
    // from a null pointer.
    const char* kind = orderTypeScriptName(order.getType());
    std::string text = std::string(kind ? kind : "unnamed") + (order.isAutomation() ? " automation" : "") + " target ";
    // The object wins over the point: an order that has both a target object with UID 12 and a
    // destination reads "target object 12".
    if (const generic_object* object = order.getTargetObject())
        return text + "object " + std::to_string(object->getUID());
    if (!order.hasDestination())
        return text + "none";
    const irr::core::vector3df point = order.getTargetPoint();
    // Coordinates are rounded to whole units, so (10.4, -3.6, 0) gives "point 10 -4 0". Extremely
    // large values are cut at the buffer's end by snprintf instead of running past it.
    char place[96];
    std::snprintf(place, sizeof place, "point %.0f %.0f %.0f", point.X, point.Y, point.Z);
    return text + place;
}

void logOrders(const generic_object& unit)
{
    const auto* hulled = dynamic_cast<const objHulled*>(&unit);
    const hull_list* design = hulled ? hulled->getHull() : nullptr;
    const std::string designName = design ? toNarrow(design->name) : std::string();
    const irr::core::vector3df at = unit.getPosition();
    const ObjectAI* ai = unit.getAI();
    // A unit without a handler counts as having no orders and gets the same "order none" line as
    // one whose queue is empty.
    const unsigned count = ai ? ai->getOrderCount() : 0;
    if (count == 0)
        logPrint("State: unit %u \"%s\" at %.0f %.0f %.0f order none\n", unit.getUID(), designName.c_str(), at.X,
                 at.Y, at.Z);
    // Each order repeats the unit's UID, design and position, so every line can be read without
    // the ones before it.
    for (unsigned i = 0; i < count; ++i)
        if (const Order* order = ai->getOrder(i))
            logPrint("State: unit %u \"%s\" at %.0f %.0f %.0f order %s\n", unit.getUID(), designName.c_str(), at.X,
                     at.Y, at.Z, describeOrder(*order).c_str());
}

// The player's planets and units below `object`, depth first.
void logObjects(const generic_object& object, const empire* player)
{
    if (object.isValid() && object.getOwner() == player) {
        if (object.getKind() == kindPlanet)
            logQueue(object);
        else if (object.getKind() == kindHulled)
            logOrders(object);
    }
    // The walk goes on below objects that are invalid or belong to someone else, because the
    // player's own can lie beneath them. Docked objects are not entered here, unlike in
    // visitUnits.
    for (const generic_object* child : object.getChildren())
        if (child)
            logObjects(*child, player);
}

// Passes valid planets and hulled objects of any owner to `visit`, a parent before what is below
// it or docked in it.
template <class Visit>
void visitUnits(const generic_object& object, Visit& visit)
{
    if (object.isValid() && (object.getKind() == kindPlanet || object.getKind() == kindHulled))
        visit(object);
    for (const generic_object* child : object.getChildren())
        if (child)
            visitUnits(*child, visit);
    for (const auto& stored : object.getDockedObjects())
        if (stored.object)
            visitUnits(*stored.object, visit);
}

// "empire <owner> fleet <id> members <n> formation <type> stay <0|1> name <name>": the owner first, as the empires'
// own lines, so that a comparison of a host's and a client's digests keeps only the fleets of empires both know.
void appendFleetDigest(std::string& out)
{
    forEachFleet([&out](FleetAI& fleet) {
        // A fleet has its owner through its commander: without a commander, or with an unowned
        // one, it gets no line.
        const generic_object* lead = fleet.getCommander();
        const empire* owner = lead ? lead->getOwner() : nullptr;
        if (!owner)
            return;
        out += "empire " + std::to_string(owner->ID) + " fleet " + std::to_string(fleet.ID) + " members " +
               std::to_string(fleet.getMemberCount()) + " formation " + std::to_string(fleet.getFormationType()) +
               " stay " + (fleet.get_stayInFormation() ? "1" : "0") + " name " + toNarrow(fleet.getName()) + "\n";
    });
}

} // namespace

void appendOrderDigest(std::string& out)
{
    // Without a galaxy nothing is appended, not even the fleets.
    if (!universeState.currentGalaxy)
        return;
    std::map<uint32_t, std::string> units; // by UID, so that two machines write their lines alike
    auto note = [&units](const generic_object& unit) {
        const ObjectAI* ai = unit.getAI();
        const unsigned orders = ai ? ai->getOrderCount() : 0;
        // Idle objects are left out, so a missing line means no orders and an empty build queue.
        if (orders == 0 && unit.getBuildQueue().empty())
            return;
        // An object with UID 12, two queued items and one untargeted order of an unnamed kind
        // gives "object 12 queue 2 orders 1, unnamed target none".
        std::string line = "object " + std::to_string(unit.getUID()) + " queue " +
                           std::to_string(unit.getBuildQueue().size()) + " orders " + std::to_string(orders);
        for (unsigned i = 0; i < orders; ++i)
            if (const Order* order = ai->getOrder(i))
                line += ", " + describeOrder(*order);
        // Assigning by UID keeps a single line even if the walk meets the same object twice.
        units[unit.getUID()] = line + "\n";
    };
    visitUnits(*universeState.currentGalaxy, note);
    for (const auto& [uid, line] : units)
        out += line;
    appendFleetDigest(out);
}

void logPlayerState(const char* reason)
{
    const empire* player = getPlayerEmpire();
    if (!player || !player->isValid()) {
        // Both markers are written here too, so a reader waiting for the end line gets it without
        // a player empire.
        logPrint("State dump: begin %s without a player empire\nState dump: end %s\n", reason, reason);
        return;
    }
    logPrint("State dump: begin %s empire \"%s\" game time %.1f\n", reason, toNarrow(player->name).c_str(),
             currentGameTime());
    logDesigns(*player);
    logResearchTarget(*player);
    // Without a galaxy the designs and the research line still appear, but no queue or unit lines.
    if (universeState.currentGalaxy)
        logObjects(*universeState.currentGalaxy, player);
    logPrint("State dump: end %s\n", reason);
}
