// The cargo orders' shared steps.
#include "orders/cargo/internal/cargo.h"

#include <limits>

#include "design/hull_list.h"
#include "empire/empire.h"
#include "empire/resources.h"
#include "orders/kinds/move_order.h"
#include "orders/kinds/internal/movement.h"
#include "orders/object_ai.h"
#include "orders/unit_ships.h"
#include "universe/habitation.h"
#include "universe/generic_object.h"
#include "universe/mobile_mover.h"
#include "universe/object_flags.h"
#include "universe/object_state.h"

namespace {
// How many of the system's children a search looks at besides the neighbours.
constexpr size_t childrenOffered = 10;
constexpr int neighbourDepth = 2;
// The return move's slack.
constexpr float returnSlack = 0.1f;
// How far a unit that cannot move reaches beyond its own and its partner's radius.
constexpr float standingReach = 32;
const std::wstring buildsShips = L"BuildsShips";

// Adapts a plain function to the callback interface that visitNeighbours wants, and drops
// neighbours ticked by another thread before the function sees them.
class VisitNeighbours final : public NeighbourCallback {
public:
    explicit VisitNeighbours(const std::function<void(generic_object*)>& f) : visit(f) {}
    virtual ~VisitNeighbours() = default;
    bool accept(generic_object* neighbour) override
    {
        if (neighbour->tickedByThisThread())
            visit(neighbour);
        return true; // the searches never stop early
    }

private:
    // A reference, not a copy: the visitor must not outlive the function it was built from.
    // offerNeighbours keeps to this by making one on the stack for a single call.
    const std::function<void(generic_object*)>& visit;
};
} // namespace

// All resources share the one hold, so the result does not depend on how much of this resource is
// aboard. A null resource counts as one that cannot be cargo and gets 0.
float freeCargoFor(const generic_object& object, const cargoData* resource)
{
    if (!resource || !resource->canBeCargo)
        return 0;
    return object.cargoCapacity - object.cargoUsed;
}

float freeRoom(const generic_object& object, const State& state)
{
    // With max 100, val 40, a hold of 50 and 20 of it used, a cargo resource has 60 + 30 = 90
    // free; one that cannot be cargo has 60.
    return state.max - state.val + freeCargoFor(object, state.resource);
}

void giveReturnOrder(generic_object& unit, const Order* after)
{
    ObjectAI* ai = unit.getAI();
    if (!ai || ai->stance != AIS_Defend || ai->hasOrderAfter(after, false))
        return;
    // The position is read now, while the unit still stands at its post, so this has to be called
    // before the errand moves it.
    ai->appendOrder(std::make_unique<move_order>(unit.getPosition(), returnSlack));
}

generic_object* enclosingSystemOf(const generic_object& object)
{
    // The walk starts at the parent, so a system passed in never yields itself. In deep space the
    // galaxy is the answer, and callers that need a real system must test the kind.
    for (generic_object* at = object.getParent(); at; at = at->getParent()) {
        if (at->getKind() == kindSystem || at->getKind() == kindGalaxy)
            return at;
    }
    return nullptr;
}

bool mayTrade(const generic_object& unit, const generic_object& other)
{
    const empire* ours = unit.getOwner();
    const empire* theirs = other.getOwner();
    // An object without an owner trades with nobody, not even with another ownerless one.
    return ours && theirs && (ours == theirs || ours->isAllied(theirs));
}

bool outOfStandingReach(const generic_object& unit, const generic_object& x, bool unitMoves)
{
    const float reach = unit.radius + standingReach + x.radius;
    // Squares are compared to avoid a root. Radii 5 and 10 give a reach of 47, and a distance of
    // exactly 47 already counts as out of reach.
    return !unitMoves && unit.getPosition().getDistanceFromSQ(x.getPosition()) >= reach * reach;
}

bool canMove(const generic_object& unit)
{
    const MoveHandler* mover = unit.getMover();
    return mover && mover->canMove();
}

// The three sources can overlap, so one object may be offered more than once and the unit itself
// may turn up. Visitors have to skip the unit and tolerate repeats.
void offerCandidates(generic_object& unit, const std::function<void(generic_object*)>& visit)
{
    const MobileMover* mover = mobileMoverOf(&unit);
    if (generic_object* orbited = mover ? mover->getOrbitTarget() : nullptr; orbited && orbited->tickedByThisThread())
        visit(orbited);
    if (generic_object* system = enclosingSystemOf(unit)) {
        const auto& children = system->getChildren();
        for (size_t i = 0; i < children.size() && i < childrenOffered; ++i)
            if (children[i]->tickedByThisThread())
                visit(children[i]);
    }
    offerNeighbours(unit, visit);
}

void offerNeighbours(generic_object& unit, const std::function<void(generic_object*)>& visit)
{
    VisitNeighbours neighbours(visit);
    unit.visitNeighbours(neighbours, neighbourDepth);
}

double shipyardScore(const generic_object& x)
{
    if (x.getKind() == kindPlanet) {
        const auto& planet = static_cast<const objHabitation&>(x);
        const double n = planet.getStructureCountWithTag(buildsShips);
        const size_t queued = planet.getBuildQueue().size();
        // An empty queue would divide by zero, so it is settled here: infinity with at least one
        // such structure, 0 without.
        if (queued == 0)
            return n > 0 ? std::numeric_limits<double>::infinity() : 0;
        // Squaring favours planets with many builders: 3 structures and 2 queued items give 9 / 2
        // = 4.5, while 1 structure with the same queue gives 0.5.
        return n * n / double(queued);
    }
    if (x.getKind() == kindHulled) {
        const hull_list* design = unitDesign(&x);
        return design && design->hasTag(buildsShips) ? 1 : -1;
    }
    return 1;
}

generic_object* bestShipyard(generic_object& unit,
                             const std::function<bool(const generic_object& x, double d2)>& excluded)
{
    generic_object* best = nullptr;
    double bestScore = 0;
    offerCandidates(unit, [&](generic_object* x) {
        if (x == &unit || !x->isValid() || x->getOwner() != unit.getOwner())
            return;
        // At least 1, so that dividing by it neither fails nor raises a score.
        const double d2 = std::max(1.0, double(unit.getPosition().getDistanceFromSQ(x->getPosition())));
        const double score = shipyardScore(*x);
        // Because d2 is at least 1, a raw score that does not beat the best cannot beat it after
        // the division either. Starting from 0 also drops planets without builders and the
        // negative scores of ships that build nothing.
        if (excluded(*x, d2) || score <= bestScore)
            return;
        if (score / d2 > bestScore) {
            bestScore = score / d2;
            best = x;
        }
    });
    return best;
}
