// AI handlers: the orders library's side of the handler every ship, station and planet carries (the class itself
// is the universe's, so that objects ask it directly), with the orders its queue holds made complete.
#pragma once
#include "orders/order.h"
#include "universe/object_ai.h"

// What the handlers of this library give when the universe asks: an order of a kind with its defaults, appended or
// replacing the ordinary orders, and the fuel transfer a ship undocking starts. Both go through the handler's own
// queue operations, so a fleet hands copies on and a client's replica forwards them as for any other order.
void giveOrderOfType(ObjectAI& ai, unsigned type, bool clear);
void appendFuelTransfer(ObjectAI& ai, generic_object* target, unsigned char mode);
