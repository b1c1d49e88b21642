// The orders library's script registrar, which its registration adds to the engine set-up's phases, and the parts
// of the OrderList script type it registers.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}
class ObjectAI;
class OrderList;

// Order, FleetFormer, OrderList and TransferMode on both engines; the system search types on the server engine.
void registerOrderBindings();

// OrderList's behaviours, prepare and the queue's reading and clearing; the client's prepare takes only the active
// empire's objects.
void registerOrderListQueue(AngelScript::asIScriptEngine* engine, bool server);
// The give methods.
void registerOrderListGiving(AngelScript::asIScriptEngine* engine);
// The fleet methods.
void registerOrderListFleets(AngelScript::asIScriptEngine* engine);

// The list's refreshed handler, or null with the script exception that the list needs a valid object.
ObjectAI* preparedHandler(OrderList* list);
