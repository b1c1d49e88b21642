// The empire's command queue and its two commands.
#include "empire/empire_commands.h"

#include <stdexcept>

#include "empire/empire.h"
#include "empire/empire_orders_link.h"
#include "empire/resources.h"
#include "foundation/system_lock.h"
#include "universe/generic_object.h"
#include "universe/object_lock_guard.h"
#include "universe/object_flags.h"
#include "universe/object_state.h"
#include "universe/solar_system.h"

// The queue takes over the command, so the caller must not delete it. Nothing runs until
// runCommands.
void empire::addCommand(empCommand* command)
{
    RWLockGuard hold(memberLock(lockCommands), true);
    commands.emplace_back(command);
}

void empire::runCommands()
{
    // Held for the whole pass, so a command queued from another thread waits until the pass ends.
    RWLockGuard hold(memberLock(lockCommands), true);
    for (size_t i = 0; i < commands.size();) {
        // Erasing moves the next command into this index, so the index advances only past
        // unfinished ones. If the first of three finishes, the second becomes index 0 and runs
        // next. Unfinished commands keep their order and run again on the next call.
        if (commands[i]->execute(*this))
            commands.erase(commands.begin() + ptrdiff_t(i));
        else
            ++i;
    }
}

void empire::clearCommands()
{
    RWLockGuard hold(memberLock(lockCommands), true);
    commands.clear();
}

size_t empire::commandCount() const
{
    RWLockGuard hold(memberLock(lockCommands), false);
    return commands.size();
}

ColonizePlanetCommand::ColonizePlanetCommand(generic_object* destination) : planet(destination)
{
    const empire* owner = planet ? planet->getOwner() : nullptr;
    // An owner that is no longer valid counts as none. The check comes before addRef because a
    // throwing constructor never reaches the destructor, and the reference would not be given
    // back.
    if (!planet || planet->getKind() != kindPlanet || (owner && owner->isValid()))
        throw std::invalid_argument("Invalid colonization destination");
    planet->addRef();
}

ColonizePlanetCommand::~ColonizePlanetCommand() { releaseObject(planet); }

bool ColonizePlanetCommand::execute(empire& owner)
{
    // Asked at execution because the planet may have been claimed while the command waited. Either
    // way the command is finished after one try.
    if (!owner.isClaimed(planet))
        owner.addColonizing(planet);
    return true;
}

GiveSuppliesCommand::GiveSuppliesCommand(generic_object* supplied, const std::wstring& resourceName, bool move)
    : target(supplied), resource(resourceName), moveFirst(move)
{
    // The name is copied but the target is only pointed to, so the reference taken after this
    // check keeps it in memory while the command is queued.
    if (!target || !target->isValid())
        throw std::invalid_argument("Invalid target for Give Supplies Order");
    target->addRef();
}

GiveSuppliesCommand::~GiveSuppliesCommand() { releaseObject(target); }

namespace {

// What the object could bring: its free cargo space, plus what it holds of the resource and the room for more.
float supplyAmount(generic_object& object, const std::wstring& resource)
{
    const float freeCargo = object.cargoCapacity - object.cargoUsed;
    float amount = freeCargo;
    if (const State* state = object.findState(resource)) {
        amount += state->getAvailable() + state->getFreeSpace();
        // With capacity 100, 40 used, 30 available and 20 free in the state, the sum is 60 + 50 =
        // 110. A resource that can be cargo adds the 60 again, giving 170.
        if (state->resource && state->resource->canBeCargo)
            amount += freeCargo;
    }
    return amount;
}

// A cargo ship or station in a system, not busy carrying supplies already.
bool maySupply(const generic_object& object, const generic_object* target)
{
    if (&object == target || object.getKind() == kindPlanet || object.cargoCapacity <= 0 || !object.getAI())
        return false;
    const generic_object* parent = object.getParent();
    return parent && parent->getKind() == kindSystem && !empireOrders->isSupplying(object.getAI());
}

} // namespace

// Scores each owned object under its system's lock while the object list is held for reading. The
// locks are taken in that order, list first and then system.
generic_object* GiveSuppliesCommand::findSupplier(empire& owner) const
{
    const irr::core::vector3df to = target->getPosition();
    generic_object* best = nullptr;
    float bestScore = 0;
    RWLockGuard hold(owner.memberLock(lockObjects), false);
    for (generic_object* object : owner.ownedObjectsHeld()) {
        // This first look at the parent only tells which system to lock; the parent is compared
        // again once the lock is held. Objects not directly in a system are skipped.
        auto* system = dynamic_cast<solarSystem*>(object->getParent());
        if (!system)
            continue;
        SystemLockGuard systemHold(system);
        if (object->getParent() != system || !maySupply(*object, target))
            continue; // moved on meanwhile, or unfit
        const float amount = supplyAmount(*object, resource);
        if (amount <= 0)
            continue;
        const float distSq = float(object->getPosition().getDistanceFromSQ(to));
        // Distance counts squared and each queued order adds to the divisor. An amount of 100 at
        // distance 10 with no orders scores 100 / (100 * 1) = 1; 200 at the same distance with
        // three orders scores 200 / (100 * 4) = 0.5.
        const float score = amount / (distSq * float(empireOrders->queuedOrders(object->getAI()) + 1));
        // The first fit object is taken whatever its score, and on a tie the earlier one stays.
        if (!best || score > bestScore) {
            best = object;
            bestScore = score;
        }
    }
    return best;
}

bool GiveSuppliesCommand::execute(empire& owner)
{
    generic_object* supplier = findSupplier(owner);
    // Finding no supplier also finishes the command, so it is dropped rather than tried again on
    // the next update.
    if (!supplier)
        return true;
    ObjectLockGuard hold(*supplier); // giving orders allocates
    // The system lock from the search is gone by now, so the AI is tested again under the object's
    // own lock.
    if (supplier->getAI())
        empireOrders->giveSupplyOrders(supplier, target, resource, moveFirst);
    return true;
}
