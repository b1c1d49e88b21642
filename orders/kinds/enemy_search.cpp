// The enemy search of defending units.
#include "orders/kinds/internal/enemy_search.h"

#include <algorithm>

#include "empire/empire.h"
#include "orders/kinds/internal/movement.h"
#include "orders/object_ai.h"
#include "orders/unit_ships.h"
#include "universe/design_link.h"
#include "universe/habitation.h"
#include "universe/hulled.h"

// Rates the objects offered to it one by one and remembers the best enemy. accept answers false
// for each object, so the result is read from `best` after the visit. For planets the reach comes
// from their active structures, for other units from their weapons.
float greatestArmedReach(const generic_object& unit)
{
    if (unit.getKind() != kindPlanet)
        return greatestWeaponRange(&unit);
    const auto& planet = static_cast<const objHabitation&>(unit);
    float best = 0;
    for (size_t i = 0; i < planet.getStructureTotal(); ++i) {
        const objHabitation::structEntry& entry = planet.getStructure(i);
        if (entry.ref.isActive())
            best = std::max(best, longestEffectorRange(entry.instance, entry.facts));
    }
    return best;
}

EnemySearch::EnemySearch(generic_object& searcher)
    : unit(searcher), ship(searcher.getKind() == kindHulled ? static_cast<objHulled*>(&searcher) : nullptr),
      canMove(mobileMoverOf(&searcher) != nullptr), reach(greatestArmedReach(searcher) + searcher.radius)
{
}

bool EnemySearch::accept(generic_object* object)
{
    if (object == &unit || !isLive(object))
        return false;
    const empire* theirs = object->getOwner();
    const empire* ours = unit.getOwner();
    // Hostility is read from the other empire's enemy mask; if either side has no owner, the
    // object is passed over.
    if (!theirs || !ours || !(theirs->enemyMask.load() & ours->getMask()))
        return false;
    const ObjectAI* ai = unit.getAI();
    double rating = ai ? ai->rateTarget(object) : 1.0;
    if (rating <= 0)
        return false;
    const float distance = distanceBetween(&unit, object);
    // A unit that cannot move ignores what it cannot hit: with range 50, own radius 5 and object
    // radius 3, the limit is 58.
    if (!canMove && distance > object->radius + reach)
        return false;
    if (ship)
        rating *= ship->getAttackWeight(object);
    if (!(rating > bestScore))
        return false;
    // Nearness counts by the square: rating 8 at distance 2 scores 2, while rating 3 at distance 1
    // scores 3 and wins. The lower bound prevents a division by zero.
    const double score = rating / std::max(double(distance) * distance, 1e-6);
    if (score > bestScore) {
        best = object;
        bestScore = score;
    }
    return false;
}
