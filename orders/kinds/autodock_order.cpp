// The automatic docking order, its carrier search and its records.
#include "orders/kinds/autodock_order.h"

#include "design/hull_list.h"

#include "foundation/bit_stream.h"
#include "foundation/save_file.h"
#include "orders/kinds/internal/bay_space.h"
#include "orders/kinds/dock_order.h"
#include "orders/kinds/internal/movement.h"
#include "orders/internal/order_names.h"
#include "orders/internal/unit_ai.h"
#include "orders/unit_ships.h"
#include "universe/mobile_mover.h"
#include "universe/solar_system.h"

namespace {

// How many of the system's children a search looks at before it asks the neighbours.
constexpr size_t searchedChildren = 10;
// The interval of loaded and received automatic docking orders.
constexpr unsigned short defaultInterval = 500;

// Scores what it is offered: the most unreserved bay space per squared distance wins. Never ends a walk.
class DockSearch final : public NeighbourCallback {
public:
    // Mobility is read once here, because offer() puts a reach limit only on a unit that can't
    // move.
    DockSearch(generic_object* searching, const DesignSettings& design)
        : unit(searching), settings(design), unitCanMove(searching->getMover() && searching->getMover()->canMove())
    {
        const MobileMover* mover = mobileMoverOf(searching);
        orbited = mover ? mover->getOrbitTarget() : nullptr;
    }

    bool accept(generic_object* candidate) override
    {
        offer(candidate);
        return false;
    }
    void offer(generic_object* candidate);

    generic_object* getOrbited() const { return orbited; }
    generic_object* getBest() const { return best; }

private:
    bool kindWanted(const generic_object* candidate) const;

    generic_object* const unit;
    const DesignSettings& settings;
    const bool unitCanMove;
    generic_object* orbited;
    generic_object* best = nullptr; // not counted: the search ends inside the unit's tick, under its system lock
    double bestScore = 0;
};

bool DockSearch::kindWanted(const generic_object* candidate) const
{
    // A hulled candidate with no mover, or with one that can't move, counts as immobile, so
    // dockImmobile decides for it.
    switch (candidate->getKind()) {
    case kindPlanet: return settings.dockPlanets;
    case kindHulled: {
        const MoveHandler* mover = candidate->getMover();
        return mover && mover->canMove() ? settings.dockMobile : settings.dockImmobile;
    }
    default: return true; // judged by their bay space alone
    }
}

void DockSearch::offer(generic_object* candidate)
{
    if (candidate == unit || !candidate->isValid() || candidate->getOwner() != unit->getOwner() ||
        !kindWanted(candidate))
        return;
    const float distance = distanceBetween(candidate, unit);
    // A unit that can't move takes only what it orbits or what lies within twice the summed radii:
    // with radii 3 and 5, a carrier at distance 16 is kept and one at 17 is passed over.
    if (!unitCanMove && candidate != orbited && distance > 2 * (candidate->radius + unit->radius))
        return;
    const double free = unreservedBaySpace(candidate);
    // bestScore starts at 0, so a candidate with no unreserved space is dropped here.
    if (free <= bestScore)
        return;
    // 100 free at distance 10 scores 1, while 400 free at distance 40 scores 0.25, so the nearer
    // carrier wins despite its smaller bay.
    const double score = free / (double(distance) * distance);
    // On a tie the earlier offer stays, so a carrier offered twice with the same space and
    // distance changes nothing.
    if (score > bestScore) {
        best = candidate;
        bestScore = score;
    }
}

} // namespace

// The first check comes a full interval after creation, for an immediate order too.
autodock_order::autodock_order(unsigned short checkInterval, bool dockOnce)
    : interval(checkInterval), nextCheck(orderClockNow() + checkInterval), immediate(dockOnce)
{
}

bool autodock_order::dockingWanted(const generic_object* unit, unsigned char dockMode) const
{
    const generic_object* system = getEnclosingSystem(unit);
    // The cast to solarSystem below relies on this kind check.
    if (!system || system->getKind() != kindSystem)
        return false;
    if (immediate)
        return true;
    const auto* inside = static_cast<const solarSystem*>(system);
    if (dockMode == DM_Contested && !inside->hasEnemyMilitaryOf(unit->getObjectOwner()))
        return false;
    // DM_Contested has needed enemy military above; DM_Clear is refused by enemies of any sort.
    // DM_Never has no test here, because execute ends a standing order with that mode before it
    // asks.
    return !(dockMode == DM_Clear && inside->hasEnemiesOf(unit->getObjectOwner()));
}

// Call it only after dockingWanted has returned true: the enclosing system is used without a null
// test.
generic_object* autodock_order::findCarrier(generic_object* unit, const DesignSettings& settings)
{
    DockSearch search(unit, settings);
    // Offered on its own, so that the orbited object is considered even when it sits beyond the
    // first ten children.
    if (generic_object* orbited = search.getOrbited())
        search.offer(orbited);
    const auto& children = getEnclosingSystem(unit)->getChildren();
    for (size_t i = 0; i < children.size() && i < searchedChildren; ++i)
        search.offer(children[i]);
    unit->visitNeighbours(search, searchDepth);
    // The depth runs 2, 1, 2, 1 over successive searches: after 2 the sum is 3, which wraps to 1.
    searchDepth = searchDepth + 1 > 2 ? 1 : searchDepth + 1;
    return search.getBest();
}

int autodock_order::execute(generic_object* unit)
{
    if (unit->getKind() != kindHulled)
        return orderDone;
    // A ship without a design docks by the defaults: never, unless told to dock once.
    static const DesignSettings noDesign;
    const DesignSettings* designed = unitDesignSettings(unit);
    const DesignSettings& settings = designed ? *designed : noDesign;
    if (settings.dockMode == DM_Never && !immediate)
        return orderDone;
    const unsigned now = orderClockNow();
    if (now < nextCheck)
        return orderIdle;
    // Set before the remaining tests, so a check that comes to nothing also waits a full interval
    // for the next one.
    nextCheck = now + interval;
    if (!dockingWanted(unit, settings.dockMode))
        return orderIdle;
    if (!settings.dockMobile && !settings.dockPlanets && !settings.dockImmobile)
        return orderDone;
    ObjectAI* ai = unit->getAI();
    // A standing order gives way while other orders follow it in the queue; an immediate one docks
    // regardless.
    if (!immediate && ai && ai->hasOrderAfter(this, false))
        return orderIdle;
    generic_object* carrier = findCarrier(unit, settings);
    if (!carrier)
        return orderIdle;
    // A successful search puts the depth back, so the next one starts at 2 whatever the cycle had
    // reached.
    searchDepth = 2;
    if (!ai)
        return orderDone;
    // Placed ahead of this order, so the docking is carried out first and a standing order remains
    // behind it.
    ai->insertOrderBefore(std::make_unique<dock_order>(carrier, unit), this);
    if (!immediate)
        return orderDeferred;
    ai->removeOrder(this); // the order ends itself: its queue deletes it once this step is over
    return orderMoved;
}

// The copy keeps the interval and the mode, but its wait and search depth start afresh.
std::unique_ptr<Order> autodock_order::clone() const { return std::make_unique<autodock_order>(interval, immediate); }

void autodock_order::describe(std::wstring& out) const { out = kindText(OrdT_AutoDock); }

void autodock_order::write(BitStream& out) const
{
    Order::write(out);
    out.WriteBit(immediate);
}

void autodock_order::save(SaveFileWriter& out) const
{
    Order::save(out);
    out.write(uint8_t(immediate ? 1 : 0));
}

namespace {
// Takes the single bit that write() adds after the base part; the interval isn't sent, so the
// default applies.
std::unique_ptr<Order> readAutoDock(BitStream& in, generic_object*)
{
    if (in.GetNumberOfUnreadBits() < 1)
        return nullptr;
    return std::make_unique<autodock_order>(defaultInterval, in.ReadBit());
}

// The saved byte holds only the immediate flag, so the wait restarts from the time of loading.
void loadAutoDock(SaveFileReader& in, UnitAI& queue)
{
    queue.appendOrder(std::make_unique<autodock_order>(defaultInterval, in.read<uint8_t>() != 0));
}
} // namespace

const OrderKindRecords autodock_order::records{readAutoDock, loadAutoDock};
