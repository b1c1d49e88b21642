// The orders library's script registrar: Order views, FleetFormer and the TransferMode enumeration, and the order
// list's parts, on both engines.
#include "orders/internal/order_script_bindings.h"

#include <angelscript.h>

#include <memory>
#include <string>

#include "empire/empire_registry.h"
#include "orders/cargo/transfer_order.h"
#include "orders/form_new_fleet.h"
#include "orders/order.h"
#include "script/registration.h"
#include "script/script_engines.h"
#include "script/script_exception.h"
#include "script/script_state.h"
#include "script/script_string.h"
#include "universe/generic_object.h"

using namespace AngelScript;

namespace {

// Attaches plain functions to script types on each AngelScript engine that exists.
// registerOrderBindings hands an engine to registerOn, which declares the types before the methods
// that name them. The Order functions here only read, while a FleetFormer collects objects through
// add until form() makes the fleet or the release discards them. The server flag picks which add a
// script gets: on the client it takes just the active empire's own objects.
ScriptString* orderName(const Order* order)
{
    return guardNative<ScriptString*>(nullptr, [&] {
        std::wstring text;
        order->describe(text);
        return new ScriptString(text);
    });
}
bool orderIsAutomation(const Order* order) { return order->isAutomation(); }
unsigned orderType(const Order* order) { return order->getType(); }

// A script's fleet-forming action: made on the first add, formed by form() and dropped unformed by the release.
struct FleetFormer {
    std::unique_ptr<formNewFleet> action;
};

FleetFormer* makeFormer() { return guardNative<FleetFormer*>(nullptr, [] { return new FleetFormer(); }); }
void releaseFormer(FleetFormer* former)
{
    // Scoped: the engine releases it once, at the end of its scope or when the script stops. Forming happens
    // only through form().
    if (former->action)
        former->action->cancel();
    // The cancel has to come before this delete, because destroying an action that was not
    // cancelled is how formFleet makes the fleet.
    delete former;
}

void addToFormer(FleetFormer* former, generic_object* object)
{
    // A null handle is dropped before any action is made, so a former that was given nothing but
    // nulls stays empty.
    if (!object)
        return;
    guardNative([&] {
        if (!former->action)
            former->action = std::make_unique<formNewFleet>();
        former->action->act(object);
    });
}

void addOwnToFormer(FleetFormer* former, generic_object* object)
{
    if (object && object->getOwner() == getActiveEmpire())
        addToFormer(former, object);
}

// Forming is done by the action's destructor: the reset destroys it without a cancel. Afterwards
// the former is empty again, so a second form() does nothing, a later add starts a new fleet, and
// the release finds nothing to cancel.
void formFleet(FleetFormer* former) { guardNative([&] { former->action.reset(); }); }

void registerOrderType(asIScriptEngine* engine)
{
    registerScriptMethods(engine, "Order",
                          {
                              {"string@ getName() const", asFUNCTION(orderName)},
                              {"bool isAutomation() const", asFUNCTION(orderIsAutomation)},
                              {"OrderType getType() const", asFUNCTION(orderType)},
                          });
}

void registerFleetFormer(asIScriptEngine* engine, bool server)
{
    registerScriptBehaviours(engine, "FleetFormer",
                             {
                                 {asBEHAVE_FACTORY, "FleetFormer@ f()", asFUNCTION(makeFormer), asCALL_CDECL},
                                 {asBEHAVE_RELEASE, "void f()", asFUNCTION(releaseFormer)},
                             });
    // With "@+" the engine itself releases the handle's reference after the call, so neither add
    // function may release the object.
    registerScriptMethods(engine, "FleetFormer",
                          {
                              {"void add(Object@+)", server ? asFUNCTION(addToFormer) : asFUNCTION(addOwnToFormer)},
                              {"void form()", asFUNCTION(formFleet)},
                          });
}

void registerTransferMode(asIScriptEngine* engine)
{
    registerScriptEnum(engine, "TransferMode",
                       {{"TM_Amount", TM_Amount},
                        {"TM_All_Amount", TM_All_Amount},
                        {"TM_Percent", TM_Percent},
                        {"TM_From", TM_From},
                        {"TM_All_Full", TM_All_Full}});
}

void registerOn(asIScriptEngine* engine, bool server)
{
    // The declarations name objects and order kinds: without the universe interface there is nothing to bind.
    if (!engine->GetTypeInfoByName("Object") || !engine->GetTypeInfoByName("OrderType"))
        return;
    // Handles to an uncounted type hold no reference, so a script's Order handle does not keep the
    // order alive.
    engine->RegisterObjectType("Order", 0, asOBJ_REF | asOBJ_NOCOUNT);
    engine->RegisterObjectType("FleetFormer", 0, asOBJ_REF | asOBJ_SCOPED);
    engine->RegisterObjectType("OrderList", 0, asOBJ_REF | asOBJ_SCOPED);
    registerOrderType(engine);
    registerFleetFormer(engine, server);
    registerOrderListQueue(engine, server);
    registerTransferMode(engine);
    registerOrderListGiving(engine);
    registerOrderListFleets(engine);
}

} // namespace

void registerOrderBindings()
{
    // Either engine may be null and is then passed over.
    for (asIScriptEngine* engine : {scriptState.serverEngine, scriptState.clientEngine})
        if (engine)
            registerOn(engine, engine == scriptState.serverEngine);
}
