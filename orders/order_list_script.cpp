// OrderList for scripts: its behaviours, preparing, reading and clearing the queue, and the fleet methods.
#include <angelscript.h>

#include <string>

#include "empire/empire_registry.h"
#include "orders/internal/order_script_bindings.h"
#include "orders/object_ai.h"
#include "orders/order_list.h"
#include "script/registration.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "universe/generic_object.h"
#include "universe/taken_object.h"

using namespace AngelScript;

// The gate for script calls on a list, shared with the give methods: it refreshes the handler at
// each call and raises the exception itself, so a caller that gets null simply returns.
ObjectAI* preparedHandler(OrderList* list)
{
    ObjectAI* ai = list->refreshHandler();
    if (!ai)
        setScriptException("OrderList needs to be prepare()d with a valid object first");
    return ai;
}

namespace {

OrderList* makeList() { return guardNative<OrderList*>(nullptr, [] { return new OrderList(); }); }
// Scoped: the engine releases the list once, at the end of its scope or when the script stops, so the lock it
// holds never outlives the script.
void releaseList(OrderList* list) { delete list; }

// prepare takes over the reference that came with the handle, so no TakenObject is used here; it
// would give up the same reference a second time.
bool prepareOnServer(OrderList* list, generic_object* object) { return list->prepare(object); }

// A GUI script works only on its own empire's objects.
bool prepareOnClient(OrderList* list, generic_object* object)
{
    // A refused object does not reach prepare, so its reference is given up here. An object
    // without an owner is refused too while there is an active empire. prepare is still called,
    // with null, and its result is what the script gets.
    if (object && object->getOwner() != getActiveEmpire()) {
        releaseObject(object);
        object = nullptr;
    }
    return list->prepare(object);
}

Order* orderAt(OrderList* list, unsigned index)
{
    ObjectAI* ai = list->refreshHandler();
    if (!ai) {
        setScriptException("OrderList needs to be prepare()d with an object first");
        return nullptr;
    }
    // With 3 orders the valid indexes are 0 to 2, and an empty queue refuses even 0. A negative
    // script value arrives as a huge unsigned number and fails the same test.
    if (index >= ai->getOrderCount()) {
        setScriptException("Out-of-bounds index when accessing order list");
        return nullptr;
    }
    return ai->getOrder(index);
}

unsigned orderCount(OrderList* list)
{
    ObjectAI* ai = preparedHandler(list);
    return ai ? ai->getOrderCount() : 0;
}

bool hasOrder(OrderList* list, unsigned type)
{
    ObjectAI* ai = preparedHandler(list);
    return ai && ai->hasOrderOfType(type);
}

void clearOrders(OrderList* list, bool all)
{
    if (preparedHandler(list))
        guardNative([&] { list->clearOrders(all); });
}

void clearOrder(OrderList* list, unsigned index)
{
    if (preparedHandler(list))
        guardNative([&] { list->clearOrder(index); });
}

void refreshAutomation(OrderList* list)
{
    if (preparedHandler(list))
        guardNative([&] { list->refreshAutomation(); });
}

// The size includes the commander: 3 members give 4. A unit that belongs to a fleet without
// leading it gets 0, with no exception.
unsigned fleetSize(OrderList* list) { return preparedHandler(list) ? list->fleetSize() : 0; }

ScriptString* fleetName(OrderList* list)
{
    std::wstring name;
    // A null string without an exception means that the object leads no fleet or has no owner.
    if (!preparedHandler(list) || !list->fleetName(name))
        return nullptr;
    return guardNative<ScriptString*>(nullptr, [&] { return new ScriptString(name); });
}

void makeFleet(OrderList* list)
{
    // The fallback is true so that an exception already raised by the guard is not followed by the
    // second message. makeFleet returns false only for a handler that is not a UnitAI; an object
    // that already leads a fleet, or has no owner, passes silently.
    if (preparedHandler(list) && !guardNative(true, [&] { return list->makeFleet(); }))
        setScriptException("Object may not be a fleet commander");
}

void forfeitCommand(OrderList* list)
{
    if (preparedHandler(list))
        guardNative([&] { list->forfeitFleetCommand(); });
}

void disbandFleet(OrderList* list)
{
    // For 3 members the list gives up command 4 times, once for each member and once for the
    // commander.
    if (preparedHandler(list))
        guardNative([&] { list->disbandFleet(); });
}

void leaveFleet(OrderList* list)
{
    // A commander gives up command, a plain member is removed, and an object in no fleet is left
    // as it is without an exception.
    if (preparedHandler(list))
        guardNative([&] { list->leaveFleet(); });
}

bool joinFleet(OrderList* list, generic_object* handle)
{
    const TakenObject commander(handle);
    if (!commander.object) {
        setScriptException("Null Object@ when adding to a fleet");
        return false;
    }
    // A commander that leads no fleet gives false without an exception; a C++ exception gives
    // false with one.
    return preparedHandler(list) && guardNative(false, [&] { return list->joinFleet(commander.object); });
}

// True for the commander as well: leadsFleet holds only when the handler's fleet is the handler
// itself.
bool inFleet(OrderList* list) { return preparedHandler(list) && list->isInFleet(); }
bool leadsFleet(OrderList* list) { return preparedHandler(list) && list->isFleetCommander(); }

} // namespace

void registerOrderListQueue(asIScriptEngine* engine, bool server)
{
    registerScriptBehaviours(engine, "OrderList",
                             {
                                 {asBEHAVE_FACTORY, "OrderList@ f()", asFUNCTION(makeList), asCALL_CDECL},
                                 {asBEHAVE_RELEASE, "void f()", asFUNCTION(releaseList)},
                             });
    // Server and client differ only in prepare: the client's version turns away objects of other
    // empires, and the other methods work on whatever was prepared.
    registerScriptMethods(engine, "OrderList",
                          {
                              {"bool prepare(Object@)", server ? asFUNCTION(prepareOnServer)
                                                               : asFUNCTION(prepareOnClient)},
                              {"Order@ getOrder(uint)", asFUNCTION(orderAt)},
                              {"uint getOrderCount()", asFUNCTION(orderCount)},
                              {"bool hasOrder(OrderType)", asFUNCTION(hasOrder)},
                              {"void clearOrders(bool)", asFUNCTION(clearOrders)},
                              {"void clearOrder(uint)", asFUNCTION(clearOrder)},
                              {"void refreshAutomation()", asFUNCTION(refreshAutomation)},
                          });
}

void registerOrderListFleets(asIScriptEngine* engine)
{
    registerScriptMethods(engine, "OrderList",
                          {
                              {"uint getFleetSize()", asFUNCTION(fleetSize)},
                              {"string@ getFleetName()", asFUNCTION(fleetName)},
                              {"void makeFleet()", asFUNCTION(makeFleet)},
                              {"void forfeitFleetCommand()", asFUNCTION(forfeitCommand)},
                              {"void disbandFleet()", asFUNCTION(disbandFleet)},
                              {"void leaveFleet()", asFUNCTION(leaveFleet)},
                              {"bool joinFleet(Object@)", asFUNCTION(joinFleet)},
                              {"bool isInFleet()", asFUNCTION(inFleet)},
                              {"bool isFleetCommander()", asFUNCTION(leadsFleet)},
                          });
}
