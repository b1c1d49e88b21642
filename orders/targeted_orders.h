// Order kinds that the script interface gives at one target object without further settings (retrofitting at a
// shipyard, scuttling), looked up by kind number so that each kind's own file enters its maker.
#pragma once
#include <memory>

class Order;
class generic_object;

// Makes the order at the target (a reference taken by the order), or null when it cannot be given there.
using TargetedOrderMaker = std::unique_ptr<Order> (*)(generic_object* target);

// Start-up, in the library's registration; a kind entered again takes the new maker.
void registerTargetedOrderMaker(unsigned type, TargetedOrderMaker maker);
// Null for a kind without a maker.
std::unique_ptr<Order> makeTargetedOrder(unsigned type, generic_object* target);
