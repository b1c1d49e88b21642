// The explore order: its target, the search over the galaxy's systems, the scouting set, and its records.
#include "orders/kinds/internal/autoexplore_order.h"

#include <algorithm>
#include <set>

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/bit_stream.h"
#include "foundation/post_object_tree.h"
#include "foundation/random.h"
#include "foundation/save_file.h"
#include "orders/kinds/internal/movement.h"
#include "orders/internal/order_names.h"
#include "orders/internal/unit_ai.h"
#include "universe/mover.h"
#include "universe/galaxy.h"
#include "universe/object_flags.h"
#include "universe/object_registry.h"
#include "universe/solar_system.h"
#include "universe/universe_state.h"

namespace {
constexpr uint16_t newInterval = 1500;
// A loaded order checks at least this often (older files kept a longer interval).
constexpr uint16_t loadedIntervalCap = 500;
constexpr float farAway = 1e35f;

unsigned randomStart(unsigned interval) { return unsigned(rand15() >> 2) % interval; }

objGalaxy* galaxyOf(const generic_object& unit)
{
    for (generic_object* at = unit.getParent(); at; at = at->getParent()) {
        if (at->getKind() == kindGalaxy)
            return static_cast<objGalaxy*>(at);
    }
    return universeState.currentGalaxy;
}

void addScouting(empire* owner, solarSystem* system)
{
    RWLockGuard hold(owner->memberLock(lockScouting), true);
    owner->scouting.insert(system);
    if (system)
        system->markScouting(owner->getMask(), true);
}

void removeScouting(empire* owner, solarSystem* system)
{
    if (!owner || !system)
        return;
    RWLockGuard hold(owner->memberLock(lockScouting), true);
    owner->scouting.erase(system);
    system->markScouting(owner->getMask(), false);
}

bool explores(const empire* owner, const solarSystem* system) { return owner->seeAll || system->hasExplored(owner); }

// Seen through the presence of the empires the owner sees, the special empires left out: every star belongs to the
// no-owner empire, which every empire sees, so its presence would make each system seen and leave nothing to explore.
struct Vision {
    bool all;
    uint32_t bits;
};

Vision visionOf(const empire* owner)
{
    return {owner->seeAll.load(), owner->visibilityMask.load() & ~getSpecialEmpireMask()};
}

bool seenThrough(const Vision& vision, const solarSystem* system)
{
    return vision.all || (system->getPresenceMask() & vision.bits) != 0;
}

bool sees(const empire* owner, const solarSystem* system) { return seenThrough(visionOf(owner), system); }
} // namespace

bool isScouting(const empire* owner, const solarSystem* system)
{
    RWLockGuard hold(owner->memberLock(lockScouting), false);
    return owner->scouting.count(const_cast<solarSystem*>(system)) != 0;
}

autoexplore_order::autoexplore_order(bool singleRun, bool continueOnDanger)
    : nextCheck(orderClockNow() + randomStart(newInterval)), interval(newInterval),
      flags(uint8_t((singleRun ? singleRunFlag : 0) | (continueOnDanger ? continueFlag : 0)))
{
}

autoexplore_order::~autoexplore_order() { leaveScouting(); }

void autoexplore_order::leaveScouting()
{
    const generic_object* held = unit.get();
    removeScouting(held ? held->getOwner() : nullptr, static_cast<solarSystem*>(target.get()));
}

std::unique_ptr<Order> autoexplore_order::clone() const
{
    return std::make_unique<autoexplore_order>(flags & singleRunFlag, flags & continueFlag);
}

int autoexplore_order::execute(generic_object* self)
{
    if (unit.get() != self) {
        leaveScouting(); // a copy given to another unit starts over
        target.set(nullptr);
        unit.set(self);
    }
    if (target.get())
        return approachTarget(self);
    const unsigned now = orderClockNow();
    if (now < nextCheck)
        return orderIdle;
    nextCheck = now + interval;
    empire* owner = self->getOwner();
    solarSystem* choice = owner ? chooseSystem(*self) : nullptr;
    if (choice && claim(choice, owner))
        target.set(choice);
    return orderWorking;
}

int autoexplore_order::approachTarget(generic_object* self)
{
    auto* system = static_cast<solarSystem*>(target.get());
    empire* owner = self->getOwner();
    if (!approachObject(system, self, 0.9f * system->radius, 0.1f)) {
        if (self->getMover() && self->getMover()->canMove())
            return orderWorking;
        removeScouting(owner, system);
        target.set(nullptr);
        return orderDone;
    }
    const bool danger = owner && system->hasEnemyMilitaryOf(owner);
    removeScouting(owner, system);
    target.set(nullptr);
    if ((flags & singleRunFlag) && (!(flags & continueFlag) || !danger))
        return orderDone;
    flags = uint8_t(danger ? flags | dangerSeenFlag : flags & ~dangerSeenFlag);
    nextCheck = orderClockNow() + interval;
    return orderWorking;
}

// Unexplored systems beat explored ones; among each the nearest, spread at random on repeated runs. A system the
// owner is scouting counts as absent. The walk reads the owner's vision once, holds the scouting set's read lock
// once, and asks about the set only for a system that would change the choice: those questions were most of the
// cost.
solarSystem* autoexplore_order::chooseSystem(const generic_object& self) const
{
    const objGalaxy* galaxy = galaxyOf(self);
    const empire* owner = self.getOwner();
    if (!galaxy)
        return nullptr;
    const irr::core::vector3df from = self.getPosition();
    const bool spread = !(flags & singleRunFlag) || (flags & dangerSeenFlag);
    const Vision vision = visionOf(owner);
    float best = farAway;
    bool exploredOnly = true;
    solarSystem* choice = nullptr;
    RWLockGuard hold(owner->memberLock(lockScouting), false);
    const std::set<solarSystem*>& scouting = owner->scouting;
    // A single bit stands for the owner in each system's scouting mask; an owner without one (a loaded save may
    // give any mask) asks the set.
    const unsigned bit = owner->getMask();
    const bool bitAnswers = bit && !(bit & (bit - 1));
    const auto scouted = [&](solarSystem* system) {
        if (bitAnswers)
            return (system->getScoutingMask() & bit) != 0;
        return !scouting.empty() && scouting.count(system) != 0;
    };
    for (unsigned i = 0, n = galaxy->getSystemCount(); i < n; ++i) {
        solarSystem* system = galaxy->getSystem(i);
        if (!system || seenThrough(vision, system))
            continue;
        bool asked = false; // the set has been asked about this system: it is not scouted
        if (explores(owner, system)) {
            if (!exploredOnly)
                continue;
        } else if (exploredOnly) {
            if (scouted(system))
                continue;
            asked = true;
            exploredOnly = false;
            best = farAway;
            choice = nullptr;
        }
        float d2 = from.getDistanceFromSQ(system->getPosition());
        // Without the spread nothing is drawn for a system, so the set is asked only about one that would win.
        if (4 * best <= d2 || (!spread && best <= d2) || (!asked && scouted(system)))
            continue;
        if (spread)
            d2 *= 0.25f + randomf(3.75f);
        if (best > d2) {
            best = d2;
            choice = system;
        }
    }
    return choice;
}

bool autoexplore_order::claim(solarSystem* system, empire* owner)
{
    RWLockGuard hold(owner->memberLock(lockScouting), true);
    if (owner->scouting.count(system) || sees(owner, system))
        return false;
    owner->scouting.insert(system);
    system->markScouting(owner->getMask(), true);
    return true;
}

void autoexplore_order::describe(std::wstring& out) const
{
    out = kindText(OrdT_AutoExplore);
    if (const generic_object* system = target.get())
        out = describeWithName(kindText(OrdT_AutoExplore), system);
}

void autoexplore_order::write(BitStream& out) const
{
    Order::write(out);
    out.WriteBit(flags & singleRunFlag);
    out.WriteBit(flags & continueFlag);
}

void autoexplore_order::save(SaveFileWriter& out) const
{
    Order::save(out);
    out.write(uint8_t((flags & singleRunFlag) != 0));
    out.write(uint8_t((flags & continueFlag) != 0));
    out.write(uint8_t((flags & dangerSeenFlag) != 0));
    out.write(interval);
    out.write(uint32_t(uidOf(target.get())));
    out.write(uint32_t(uidOf(unit.get())));
}

namespace {
std::unique_ptr<Order> readExplore(BitStream& in, generic_object*)
{
    if (in.GetNumberOfUnreadBits() < 2)
        return nullptr;
    const bool single = in.ReadBit();
    return std::make_unique<autoexplore_order>(single, in.ReadBit());
}

// Finds both objects once the tree stands; the system goes back into the owner's scouting set.
class LoadExplore : public PostObjectTreeStep {
public:
    using Resolve = void (*)(autoexplore_order&, uint32_t, uint32_t);
    LoadExplore(UnitAI& owner, autoexplore_order& loaded, uint32_t system, uint32_t unitUID, Resolve resolve)
        : queue(owner), order(loaded), systemUID(system), unitID(unitUID), then(resolve)
    {
        queue.grab();
    }
    ~LoadExplore() override { queue.drop(); }
    void run() override
    {
        if (queue.hasOrder(&order))
            then(order, systemUID, unitID);
    }

private:
    UnitAI& queue;
    autoexplore_order& order;
    uint32_t systemUID, unitID;
    Resolve then;
};
} // namespace

void autoexplore_order::resolveLoaded(autoexplore_order& order, uint32_t systemUID, uint32_t unitUID)
{
    generic_object* system = systemUID ? getObjectByID(systemUID) : nullptr;
    generic_object* self = unitUID ? getObjectByID(unitUID) : nullptr;
    if (system && self && system->getKind() == kindSystem && self->getOwner()) {
        order.unit.set(self);
        order.target.set(system);
        addScouting(self->getOwner(), static_cast<solarSystem*>(system));
    }
    if (system)
        releaseObject(system);
    if (self)
        releaseObject(self);
}

void loadExplore(SaveFileReader& in, UnitAI& queue)
{
    const bool single = in.read<uint8_t>() != 0;
    const bool carryOn = in.read<uint8_t>() != 0;
    const bool danger = in.read<uint8_t>() != 0;
    const uint16_t interval = std::min(in.read<uint16_t>(), loadedIntervalCap);
    const uint32_t systemUID = in.read<uint32_t>();
    const uint32_t unitUID = in.read<uint32_t>();
    auto order = std::make_unique<autoexplore_order>(single, carryOn);
    order->interval = std::max<uint16_t>(interval, 1);
    order->nextCheck = orderClockNow() + randomStart(order->interval);
    if (danger)
        order->flags |= autoexplore_order::dangerSeenFlag;
    autoexplore_order& placed = *order;
    queue.appendOrder(std::move(order));
    addPostLoadStep(std::make_unique<LoadExplore>(queue, placed, systemUID, unitUID,
                                                  autoexplore_order::resolveLoaded));
}

const OrderKindRecords autoexplore_order::records{readExplore, loadExplore};
