// An empire's list of fleets by name.
#include <algorithm>
#include <iterator>
#include <string>

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/fleet_link.h"
#include "foundation/localisation.h"
#include "universe/generic_object.h"
#include "universe/network_link.h"
#include "universe/object_flags.h"

void empire::addFleet(FleetAI* fleet)
{
    if (!fleet)
        return;
    RWLockGuard hold(memberLock(lockFleets), true);
    // The counter is raised before use: at 4, the next fleet gets the translated prefix followed
    // by 5.
    const std::wstring fleetName = translate(L"#Fleet") + std::to_wstring(++fleetCounter);
    fleetLink->setName(fleet, fleetName);
    // The list takes its own reference before dropping the one it replaces, so the fleet survives
    // even if both are the same.
    fleetLink->grab(fleet);
    FleetAI*& entry = fleets[fleetName];
    if (entry)
        fleetLink->drop(entry);
    entry = fleet;
}

// Searches by pointer, so the fleet's current name does not matter. A fleet that is not listed
// keeps its references untouched.
void empire::removeFleet(FleetAI* fleet)
{
    RWLockGuard hold(memberLock(lockFleets), true);
    for (auto at = fleets.begin(); at != fleets.end(); ++at) {
        if (at->second != fleet)
            continue;
        fleets.erase(at);
        fleetLink->drop(fleet);
        return;
    }
}

void empire::renameFleet(FleetAI* fleet, const std::wstring& newName)
{
    // The old entry is looked up by the fleet's present name, so `setName` has to come last.
    RWLockGuard hold(memberLock(lockFleets), true);
    // The list's reference moves with the entry; a fleet not listed yet gets one.
    const auto old = fleets.find(fleetLink->name(fleet));
    if (old != fleets.end() && old->second == fleet)
        fleets.erase(old);
    else
        fleetLink->grab(fleet);
    // Another fleet already listed under the new name is pushed out, and the list's reference to
    // it is dropped.
    FleetAI*& entry = fleets[newName];
    if (entry && entry != fleet)
        fleetLink->drop(entry);
    entry = fleet;
    fleetLink->setName(fleet, newName);
}

void empire::listLoadedFleet(FleetAI* fleet, const std::wstring& savedName)
{
    // `renameFleet` takes this lock again, so it must be re-entrant. Holding it throughout keeps
    // `addFleet` from numbering a fleet before the counter is raised.
    RWLockGuard hold(memberLock(lockFleets), true);
    renameFleet(fleet, savedName);
    const std::wstring prefix = translate(L"#Fleet");
    // At least one and at most nine characters may follow the prefix; 999999999 still fits the
    // 32-bit counter, and `stoul` cannot overflow.
    if (savedName.size() <= prefix.size() || savedName.size() - prefix.size() > 9 || !savedName.starts_with(prefix))
        return;
    const std::wstring number = savedName.substr(prefix.size());
    // With the counter at 5, a loaded number 12 raises it to 12 and the next new fleet gets 13; a
    // loaded 3 changes nothing.
    if (std::all_of(number.begin(), number.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
        fleetCounter = std::max(fleetCounter, uint32_t(std::stoul(number)));
}

// The index is a position in the map, reached by stepping from its start, so it holds only until
// the list changes. No reference is taken for the caller.
FleetAI* empire::getFleet(unsigned index) const
{
    RWLockGuard hold(memberLock(lockFleets), false);
    return index < fleets.size() ? std::next(fleets.begin(), index)->second : nullptr;
}

FleetAI* empire::findFleet(const std::wstring& fleetName) const
{
    RWLockGuard hold(memberLock(lockFleets), false);
    const auto at = fleets.find(fleetName);
    return at == fleets.end() ? nullptr : at->second;
}

unsigned empire::getFleetCount() const
{
    RWLockGuard hold(memberLock(lockFleets), false);
    return unsigned(fleets.size());
}

// Compares addresses only and does not follow `fleet`.
bool empire::listsFleet(const FleetAI* fleet) const
{
    RWLockGuard hold(memberLock(lockFleets), false);
    for (const auto& [fleetName, listed] : fleets)
        if (listed == fleet)
            return true;
    return false;
}

// Only the server (or a game without network) makes fleets; clients hear of them.
FleetAI* empire::createFleet(generic_object* commander)
{
    if (!commander || commander->getOwner() != this || commander->getKind() != kindHulled || networkLink->isClient())
        return nullptr;
    FleetAI* fleet = fleetLink->createFleet(commander);
    if (!fleet)
        return nullptr;
    // Listing gives the fleet its name, so it has to happen before the announcement.
    addFleet(fleet);
    fleetLink->announce(fleet);
    return fleet;
}
