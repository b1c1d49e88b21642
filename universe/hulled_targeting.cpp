// Automatic targeting: each weapon without a target searches the ship's neighbour links for one, sharing a target
// between weapons until their potential damage is more than enough for it.
#include "universe/design_link.h"
#include "universe/hulled.h"
#include "universe/solar_system.h"

namespace {
const std::wstring damageState = L"Damage";
constexpr float overkill = 1.5f;
} // namespace

// One pass of automatic targeting over a ship's weapon entries.
class ShipTargetSearch {
public:
    explicit ShipTargetSearch(objHulled& ship);
    void run();

private:
    void targetEntry(objHulled::weaponEntry& entry);
    bool overkilled();
    void search(generic_object* object, int depth);
    bool isCandidate(const generic_object* object) const;
    bool acceptable(generic_object* object) const;
    bool hasWeaponEffector(const objHulled::weaponEntry& entry) const;

    objHulled& ship;
    DesignLink& design;
    objHulled::weaponEntry* entry = nullptr;
    generic_object* found = nullptr; // held by the entry that took it
    bool mayShips, mayPlanets, multi;
    bool enemies = true;
    bool took = false;
    float potential = 0;
    float remainingHP = -1; // -1: not computed for the found target yet
    int skip = 0;
};

ShipTargetSearch::ShipTargetSearch(objHulled& s)
    : ship(s), design(*designLink), mayShips(s.designRecord().mayTargetShips),
      mayPlanets(s.designRecord().mayTargetPlanets), multi(s.designRecord().multiTarget)
{
    generic_object* parent = ship.getParent();
    if (parent && parent->getKind() == kindSystem && ship.getObjectOwner())
        enemies = static_cast<solarSystem*>(parent)->hasEnemiesOf(ship.getObjectOwner());
}

void ShipTargetSearch::run()
{
    for (objHulled::weaponEntry& e : ship.weapons)
        if (e.sysRef->isActive())
            targetEntry(e);
}

bool ShipTargetSearch::hasWeaponEffector(const objHulled::weaponEntry& e) const
{
    for (unsigned i = 0, n = ship.entryFacts(e).effectorCount; i < n; ++i)
        if (design.effectorIsWeapon(e.sysRef->system, i))
            return true;
    return false;
}

// True (and the found target forgotten) when the weapons on it already exceed its remaining hit points enough.
bool ShipTargetSearch::overkilled()
{
    if (remainingHP < 0) {
        const State* damage = found->findState(damageState);
        remainingHP = damage ? damage->max - damage->val : 0;
    }
    if (potential <= overkill * remainingHP)
        return false;
    ++skip;
    found = nullptr;
    return true;
}

void ShipTargetSearch::targetEntry(objHulled::weaponEntry& e)
{
    if (e.target) {
        if (e.target == found && multi)
            potential += ship.subsystemPotential(e);
        return;
    }
    // Weapons do not look for targets where no enemy is.
    if (!enemies && hasWeaponEffector(e))
        return;
    entry = &e;
    if (found && multi && potential > 0)
        overkilled();
    if (found && acceptable(found)) {
        ship.assignTarget(e, found, false);
        potential += ship.subsystemPotential(e);
        return;
    }
    took = false;
    search(&ship, ship.searchDepth);
    remainingHP = -1;
    if (took && multi)
        potential = ship.subsystemPotential(e);
}

bool ShipTargetSearch::isCandidate(const generic_object* object) const
{
    const int kind = object->getKind();
    if (kind == kindPlanet)
        return mayPlanets;
    if (kind == kindHulled)
        return mayShips;
    return true;
}

bool ShipTargetSearch::acceptable(generic_object* object) const
{
    return ship.inRange(*entry, object) && ship.targetWeight(*entry, object, true) > 0;
}

// Walks the object's three neighbour links; a candidate taken ends this level, while the outer levels go on and
// may take a later one.
void ShipTargetSearch::search(generic_object* object, int depth)
{
    for (int i = 0; i < 3; ++i) {
        generic_object* link = object->getNeighbour(i);
        // A link can still lead to an object that died without handing its links back: its own links are empty.
        if (!link || link == &ship || link == object || !link->isValid())
            continue;
        if (link != found && isCandidate(link) && acceptable(link)) {
            if (skip > 0) {
                --skip; // passed over, and not searched further
                continue;
            }
            ship.assignTarget(*entry, link, false);
            found = link;
            took = true;
            return;
        }
        if (depth > 0)
            search(link, depth - 1);
    }
}

void objHulled::automaticTargeting()
{
    ShipTargetSearch search(*this);
    search.run();
}
