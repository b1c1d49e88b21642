// What the cargo orders share: free room, the errand's return trip, the unit's system and who may trade with whom.
#pragma once
#include <functional>
#include <string>

class Order;
class cargoData;
class generic_object;
struct State;

// The state's free room for its resource: below its maximum, plus the object's free cargo space when the resource
// can be cargo.
float freeRoom(const generic_object& object, const State& state);
// Room for a resource the object has no state of: its free cargo space when the resource can be cargo.
float freeCargoFor(const generic_object& object, const cargoData* resource);
// A defending unit comes back after the errand: a move to where it is now, unless an ordinary order follows
// `after` in its queue.
void giveReturnOrder(generic_object& unit, const Order* after);
// The system (or galaxy) the object is in: its first ancestor of either kind, or null.
generic_object* enclosingSystemOf(const generic_object& object);
// Whether two objects may exchange goods: both owned by one empire or by allies.
bool mayTrade(const generic_object& unit, const generic_object& other);
// Offers candidates to `visit`: the object the unit orbits, the first 10 children of its system, then its
// neighbours to depth 2. Only objects the calling thread ticks: the searches read their states, which another
// processing thread may be changing (in deep space, a neighbour in another cell).
void offerCandidates(generic_object& unit, const std::function<void(generic_object*)>& visit);
// Offers the unit's neighbours to depth 2 alone (those the calling thread ticks).
void offerNeighbours(generic_object& unit, const std::function<void(generic_object*)>& visit);
// Whether a unit that cannot move is too far from `x` to deal with it: beyond both radii and 32. Never for a unit
// that moves.
bool outOfStandingReach(const generic_object& unit, const generic_object& x, bool unitMoves);
// Whether the unit's mover can move.
bool canMove(const generic_object& unit);
// How good a builder of ships the object is: a planet by its structures tagged "BuildsShips" against its queue
// length (an empty queue counts infinitely high when it has any), a ship or station 1 when its design has that tag,
// other objects 1. Negative: not a builder.
double shipyardScore(const generic_object& x);
// The best builder of the unit's owner among the candidates the unit is offered: the highest score for the squared
// distance. `excluded` drops a candidate (with its squared distance) that the caller's rules rule out.
generic_object* bestShipyard(generic_object& unit,
                             const std::function<bool(const generic_object& x, double d2)>& excluded);
