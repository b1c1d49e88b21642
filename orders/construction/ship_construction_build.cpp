// Building the ships of a ship item: placing each around the builder, its fighters, and its first orders.
#include <cmath>
#include <numbers>

#include "design/hull_list.h"
#include "empire/empire.h"
#include "foundation/random.h"
#include "orders/construction/ship_constructible.h"
#include "orders/kinds/internal/bay_space.h"
#include "orders/kinds/dock_order.h"
#include "orders/kinds/goto_order.h"
#include "orders/kinds/internal/movement.h"
#include "orders/object_ai.h"
#include "universe/docking.h"
#include "universe/hulled.h"
#include "universe/map_descriptions.h"
#include "universe/mobile_mover.h"
#include "universe/object_makers.h"

namespace {
constexpr int kindSolarSystem = 5;

// Where a new ship starts: on a circle of its size plus the builder's radius around the builder, in the x-z plane.
irr::core::vector3df placeAround(const generic_object& builder, float size)
{
    const double angle = double(mtNext()) / 4294967296.0 * 2.0 * std::numbers::pi;
    const float r = size + builder.radius;
    irr::core::vector3df at = builder.getPosition();
    at.X += r * float(std::cos(angle));
    at.Z += r * float(std::sin(angle));
    return at;
}

// A builder parked in orbit hands its orbit centre to the new ship, at a distance clear of that body.
void joinBuilderOrbit(generic_object& builder, generic_object& ship, float size)
{
    const MobileMover* mover = mobileMoverOf(&builder);
    generic_object* centre = mover ? mover->getOrbitTarget() : nullptr;
    if (!centre)
        return;
    const float k = std::min(size + centre->radius + 30.f,
                             (1.5f + float(mtNext() / 4294967296.0)) * centre->radius + size);
    const irr::core::vector3df c = centre->getPosition();
    irr::core::vector3df away = ship.getPosition() - c;
    if (away.getLengthSQ() < k * k && away.getLengthSQ() > 0) {
        away.setLength(k);
        ship.position += c + away - ship.getPosition();
    }
    if (MobileMover* own = mobileMoverOf(&ship))
        own->orbitAround(centre, ship);
}
} // namespace

generic_object* ShipConstructible::makeOne(generic_object* builder, unsigned uid)
{
    Hull_Desc desc;
    desc.Owner = builder->getOwner();
    desc.hull = design;
    desc.uid = uid;
    const generic_object* sys = getEnclosingSystem(builder);
    desc.Position = placeAround(*builder, design->linearSize) - (sys ? sys->getPosition() : irr::core::vector3df());
    objHulled* ship = makeShipCore(desc, builder);
    if (!ship)
        return nullptr;
    shipUID = ship->getUID();
    joinBuilderOrbit(*builder, *ship, design->linearSize);
    return ship;
}

void ShipConstructible::orderNewShip(generic_object* builder, generic_object* ship)
{
    ObjectAI* ai = ship->getAI();
    if (!ai)
        return;
    generic_object* carrier = buildFor.get();
    if (carrier && carrier->isValid()) {
        releaseBaySpace(carrier, ship->radius * ship->radius);
        ai->appendOrder(std::make_unique<dock_order>(carrier));
        return;
    }
    generic_object* rally = builder->getRally();
    if (!rally || !rally->isValid())
        return;
    float distance = rally->getKind() == kindSolarSystem ? 0.9f * rally->radius : ship->radius + rally->radius;
    if (distance < 0)
        distance = rally->radius;
    ai->setOrder(std::make_unique<goto_order>(rally, distance, false), false);
}

void ShipConstructible::build(generic_object* builder)
{
    empire* owner = builder->getOwner();
    if (!design || !owner)
        return;
    unsigned uid = count <= 1 ? shipUID : 0;
    if (retrofit) {
        generic_object* old = retrofitted.get();
        if (old && !old->isValid())
            return; // the ship was lost while the yard worked: nothing to rebuild
        if (old)
            old->queueDestroy(true);
        uid = 0; // the old ship still holds its UID until its next tick
    }
    for (unsigned i = 0; i < std::max<unsigned>(count, 1); ++i) {
        // Re-read for every ship: each one built so far counts, and so does any lost meanwhile.
        int ships = int(owner->getStat(L"Ship"));
        if (!underLimit(ships))
            return;
        generic_object* ship = makeOne(builder, uid);
        if (!ship)
            return;
        for (unsigned f = 0; fighterDesign && f < fighterCount; ++f) {
            if (!underLimit(ships))
                break;
            Hull_Desc fighter;
            fighter.Owner = owner;
            fighter.hull = fighterDesign;
            fighter.Position = ship->position;
            if (objHulled* made = makeShipCore(fighter, builder))
                dockObject(ship, made);
        }
        orderNewShip(builder, ship);
    }
}
