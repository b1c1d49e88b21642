// The defend order: its checks, the enemy it attacks and the calls for defence it answers.
#include "orders/kinds/defend_order.h"

#include "design/design_settings.h"
#include "design/hull_list.h"
#include "empire/empire.h"
#include "orders/cargo/internal/cargo.h"
#include "orders/fleet_ai.h"
#include "orders/kinds/attack_order.h"
#include "orders/kinds/internal/enemy_search.h"
#include "orders/kinds/goto_order.h"
#include "orders/kinds/move_order.h"
#include "orders/kinds/internal/respond_order.h"
#include "orders/internal/order_names.h"
#include "orders/internal/unit_ai.h"
#include "orders/unit_ships.h"
#include "universe/hulled.h"
#include "universe/solar_system.h"

namespace {
// Decides at intervals whether a unit fights, answers a call or waits. execute filters by stance,
// fleet, system and armament, then compares the empires present with the owner's enemies and
// branches to withThreat or withoutThreat. Both can put an errand in front of this order and a
// return behind it. responseSystem and responseDeadline carry an answered call from one check to
// the next: the first is where the unit stood when it accepted, the second is when its commitment
// runs out.
constexpr unsigned checkInterval = 500;
// How long a unit that answered a call stays committed to it once the threat near it has gone.
constexpr unsigned responseGrace = 60000;
constexpr int armedRole = 5;
constexpr uint8_t defaultDepth = 2;

// A unit without a design counts as unarmed, as does one whose role code is below armedRole.
bool unarmedDesign(const generic_object* unit)
{
    const hull_list* design = unitDesign(unit);
    return !design || design->roleCode < armedRole;
}

// Ships that do not circle their target stay put while most of their weapons are busy.
bool weaponsBusy(const objHulled& ship)
{
    const DesignSettings* settings = unitDesignSettings(&ship);
    // Doubling the targets avoids the rounding of an integer division: with 5 weapons, 3 targets
    // count as busy (6 > 5) and 2 do not (4 > 5 is false).
    return settings && !settings->orbits && ship.getTargetCount() * 2 > ship.getWeaponCount();
}
} // namespace

// Members ask from their own threads: the fleet's flag, never the commander's queue, which its thread may be
// changing.
bool fleetDefends(const FleetAI* fleet) { return fleet && fleet->defends(); }

// The second test exempts the fleet's own handler; without it the commander would leave the
// defence to itself and nobody would search.
bool leavesDefenceToFleet(const ObjectAI& ai) { return fleetDefends(ai.fleet) && &ai != ai.fleet; }

// A lone unit of radius 10 counts 100; leading a fleet of strength 500 it counts 600.
float respondingStrength(const generic_object* unit)
{
    float strength = unit->radius * unit->radius;
    if (const FleetAI* fleet = asFleet(unit->getAI()))
        strength += fleet->getStrength();
    return strength;
}

defend_order::defend_order() : nextCheck(orderClockNow() + checkInterval) {}

// The running state is copied too, so the copy keeps the check time, search depth and answered
// call instead of starting over.
std::unique_ptr<Order> defend_order::clone() const
{
    auto copy = std::make_unique<defend_order>();
    copy->nextCheck = nextCheck;
    copy->lastContainer = lastContainer;
    copy->interval = interval;
    copy->searchDepth = searchDepth;
    copy->threat = threat;
    copy->responseSystem = responseSystem;
    copy->responseDeadline = responseDeadline;
    return copy;
}

void defend_order::describe(std::wstring& out) const { out = kindText(OrdT_Defend); }

// Answers between checks without searching: the unit is busy if the last evaluated check saw a
// threat, if it has changed container since, or if its grace period is still running.
int defend_order::beforeCheck(generic_object* unit, unsigned now) const
{
    const bool busy = threat || unit->getParent() != lastContainer || responseDeadline > now;
    return busy ? orderWorking : orderIdle;
}

// True when the unit is done with a call it answered: the deadline has passed and nothing else is queued.
bool defend_order::responseEnds(solarSystem* system, const ObjectAI* ai, unsigned now)
{
    // Being in the system where it accepted the call means the unit is back, so there is no
    // commitment left to end.
    if (system == responseSystem)
        responseSystem = nullptr;
    if (!responseSystem || !responseDeadline || responseDeadline > now || !ai || ai->hasOrderAfter(this, false))
        return false;
    responseSystem = nullptr;
    responseDeadline = 0;
    return true;
}

int defend_order::execute(generic_object* unit)
{
    const unsigned now = orderClockNow();
    if (now < nextCheck)
        return beforeCheck(unit, now);
    nextCheck = now + interval;
    // Must be worked out before lastContainer is overwritten on the next line, or a move would
    // never be noticed.
    const bool containerChanged = unit->getParent() != lastContainer;
    lastContainer = unit->getParent();

    Handler handler;
    if ((handler.ai = unit->getAI())) {
        const FleetAI* led = asFleet(handler.ai);
        // The leader is counted as well, so a commander without members gets 1, and 0 always means
        // that the unit leads no fleet.
        handler.fleetSize = led ? led->getMemberCount() + 1 : 0;
        handler.inFleet = handler.ai->fleet != nullptr;
        if (handler.ai->stance != AIS_Engage && handler.ai->stance != AIS_Defend)
            return orderIdle;
        if (leavesDefenceToFleet(*handler.ai))
            return orderIdle;
    }
    generic_object* enclosing = enclosingSystemOf(*unit);
    if (!enclosing || enclosing->getKind() != kindSystem)
        return orderIdle;
    auto* system = static_cast<solarSystem*>(enclosing);
    if (responseEnds(system, handler.ai, now))
        return orderIdle;
    if (unit->getKind() == kindHulled) {
        // Unlike the idle returns, this ends the order. Units that are not hulled, such as
        // planets, skip both this test and the weapons test.
        if (unarmedDesign(unit))
            return orderDone;
        if (weaponsBusy(*static_cast<objHulled*>(unit)))
            return orderWorking;
    }
    const empire* owner = unit->getOwner();
    // Each empire is a bit: presence 0101 and enemies 0110 share 0100, so there is a threat. A
    // unit without an owner never sees one.
    threat = owner && (system->getPresenceMask() & owner->enemyMask.load()) != 0;
    if (!threat)
        return withoutThreat(unit, handler, now);
    return withThreat(unit, handler, containerChanged);
}

int defend_order::withoutThreat(generic_object* unit, const Handler& handler, unsigned now)
{
    if (handler.inFleet && handler.fleetSize == 0)
        return orderIdle; // a member: its fleet answers calls
    // The first quiet check after answering starts the grace period: at time 100000 the deadline
    // becomes 160000. Until then the unit reports that it is working.
    if (responseSystem && !responseDeadline) {
        responseDeadline = now + responseGrace;
        return orderWorking;
    }
    // A defendRange of -0.5 or below turns answering off. The unit must also have no earlier call
    // open and nothing queued behind this order.
    if (handler.ai && handler.ai->defendRange > -0.5f && !responseSystem && !handler.ai->hasOrderAfter(this, false)) {
        const int answered = answerCall(unit, handler);
        if (answered != orderIdle)
            return answered;
    }
    return responseDeadline > now ? orderWorking : orderIdle;
}

int defend_order::answerCall(generic_object* unit, const Handler& handler)
{
    empire* owner = unit->getOwner();
    // Values up to 0.5 are passed on as exactly 0; larger ones go through unchanged.
    const float range = handler.ai->defendRange > 0.5f ? handler.ai->defendRange : 0.f;
    solarSystem* need = owner ? owner->findDefenseNeed(unit, range) : nullptr;
    if (!need)
        return orderIdle;
    // The return goes to the end of the queue and the response in front of this order, so the unit
    // responds first and comes back afterwards. The return must be built now, while the unit still
    // stands at its starting place.
    appendReturn(unit, *handler.ai);
    handler.ai->insertOrderBefore(std::make_unique<respond_order>(need), this);
    owner->addDefenseResponse(need, respondingStrength(unit));
    responseSystem = static_cast<solarSystem*>(enclosingSystemOf(*unit));
    responseDeadline = 0;
    return orderDeferred;
}

// A commander with 11 members has fleetSize 12 and searches 2 + 1 + 1 = 4 deep after a move; a
// lone ship searches 3 deep. Without a move, searchDepth replaces the fixed part.
int defend_order::searchDepthFor(const Handler& handler, bool containerChanged) const
{
    if (handler.fleetSize > 0)
        return (containerChanged ? 2 : searchDepth) + 1 + (handler.fleetSize > 10 ? 1 : 0);
    return containerChanged ? 3 : searchDepth;
}

int defend_order::withThreat(generic_object* unit, const Handler& handler, bool containerChanged)
{
    EnemySearch search(*unit);
    unit->visitNeighbours(search, searchDepthFor(handler, containerChanged));
    // Fruitless searches alternate between depths 2 and 1, so the wider search runs only every
    // other time. A find resets the depth to 2.
    searchDepth = searchDepth >= 2 ? 1 : uint8_t(searchDepth + 1);
    if (!search.best || !handler.ai)
        return orderWorking;
    searchDepth = defaultDepth;
    // Clearing the deadline makes a unit on a call start a new grace period once this fight is
    // over, instead of using up the old one.
    responseDeadline = 0;
    // A return still queued from an earlier attack is kept. Adding another for each enemy would
    // pile them up and replace the original place with wherever the last fight ended.
    if (!handler.ai->hasOrderAfter(this, false))
        appendReturn(unit, *handler.ai);
    handler.ai->insertOrderBefore(std::make_unique<attack_order>(false, search.best, false), this);
    return orderDeferred;
}

// Back where the unit stood (holding a position) or into its container (roaming).
void defend_order::appendReturn(generic_object* unit, ObjectAI& ai) const
{
    generic_object* container = unit->getParent();
    // Without a container there is nothing to go to, so a roaming unit also returns to its present
    // position.
    if (ai.stance == AIS_Defend || !container)
        ai.appendOrder(std::make_unique<move_order>(unit->getPosition(), 0.1f));
    else
        ai.appendOrder(std::make_unique<goto_order>(container, 0.95f * container->radius, true));
}

namespace {
std::unique_ptr<Order> readDefend(BitStream&, generic_object*) { return std::make_unique<defend_order>(); }
void loadDefend(SaveFileReader&, UnitAI& queue) { queue.appendOrder(std::make_unique<defend_order>()); }
} // namespace

const OrderKindRecords defend_order::records{readDefend, loadDefend};
