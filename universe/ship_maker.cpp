// New ships and stations: their mover, design, name, parking and the "ship" module's onCreate hook.
#include <atomic>

#include "universe/design_link.h"
#include "universe/empire_link.h"
#include "universe/graphics_link.h"
#include "universe/hulled.h"
#include "universe/internal/maker_steps.h"
#include "universe/map_descriptions.h"
#include "universe/mobile_mover.h"
#include "universe/object_graphics.h"
#include "universe/object_hooks.h"
#include "universe/object_makers.h"

namespace {

// Role codes of designs that never fly off on their own.
constexpr int roleCivStation = 3, roleStation = 7;

// Ships of every thread count on; never reset, so names stay apart across games too.
std::atomic<unsigned> shipNameCounter{0};

bool parksOnArrival(const DesignRecord& layout, const ObjectOwner* owner)
{
    const int role = layout.roleCode;
    if (role == roleCivStation || role == roleStation)
        return true;
    return isValidOwner(owner) && owner->ownerSetting(L"autoPark") > 0.5f;
}

// Parks at the planet it was made at, or beside the object that made it on the same orbit centre; otherwise it
// picks what to orbit where it is.
void park(MobileMover& flight, objHulled& ship, generic_object& place)
{
    flight.setParked(true);
    if (place.getKind() == kindPlanet) {
        flight.orbitAround(&place, ship);
        return;
    }
    const MoveHandler* mover = place.getMover();
    if (mover && mover->getKind() == MoveHandler::freeFlightKind && mover->isOrbiting()) {
        if (generic_object* centre = static_cast<const MobileMover*>(mover)->getOrbitTarget()) {
            flight.orbitAround(centre, ship);
            return;
        }
    }
    flight.autoPark(ship);
}

void showShip(objHulled& ship, MobileMover& flight)
{
    graphicsLink->createShipGraphics(&ship);
    if (ObjectGraphics* mesh = ship.getGraphics(); mesh && mesh->isMesh())
        flight.setFaceAim(mesh->meshFacesAim());
}

} // namespace

objHulled* makeShipCore(const Hull_Desc& desc, generic_object* place)
{
    generic_object* system = getEnclosingSystem(place);
    if (!system || !desc.hull)
        return nullptr;
    auto mover = std::make_unique<MobileMover>();
    MobileMover& flight = *mover;
    irr::core::vector3df destination;
    flight.setDestination(system->toAbsolute(destination, desc.Position));
    ObjectOwner* owner = empireLink->ownerOf(desc.Owner);
    hull_list* given = const_cast<hull_list*>(desc.hull);
    hull_list* layout = owner ? owner->acquireForeignHull(given) : given;
    auto* ship = new objHulled(std::move(mover), desc.Owner, layout, desc.uid);
    const DesignRecord& record = ship->designRecord();
    ship->radius = record.linearSize;
    ship->setParent(system);
    ship->position = desc.Position;
    if (ObjectAI* ai = ship->getAI())
        designLink->applyDefaultOrders(layout, ai);
    ship->name = (record.name ? *record.name : std::wstring()) + L" " + std::to_wstring(++shipNameCounter);
    if (parksOnArrival(record, owner))
        park(flight, *ship, *place);
    announceCreation(ship);
    showShip(*ship, flight);
    runShipCreateHook(ship, place);
    return ship;
}
