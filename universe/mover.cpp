// The prediction every mover shares unless it knows better.
#include "universe/mover.h"

#include "universe/generic_object.h"

irr::core::vector3df MoveHandler::getDisplacement(float t, const generic_object& object) const
{
    // Exact while the acceleration stays constant: at velocity 10 and acceleration 4, two seconds
    // give 20 + 8 = 28 along that axis.
    return object.velocity * t + object.acceleration * (t * t / 2);
}

irr::core::vector3df MoveHandler::getFuturePosition(float t, const generic_object& object) const
{
    return object.position + getDisplacement(t, object);
}

irr::core::vector3df MoveHandler::getRotation(float t, const generic_object& object) { return object.rotation; }

MoveHandler::ShownFlight MoveHandler::shownFlight() const
{
    // The pace of -1 tells the object's tick that none was worked out; shownTurn then settles the
    // turn and may fill in the spin rate.
    ShownFlight flight{0, thrustForce(), -1, ShownMotion::Turn::asStored, canMove() && !isOrbiting()};
    flight.turn = shownTurn(flight.spinRate);
    return flight;
}

bool MoveHandler::avoidsCollisions() const { return getKind() == freeFlightKind && !isOrbiting(); }
