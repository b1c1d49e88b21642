// OrderList's give methods: each builds one order kind for the prepared object and queues it, appended or
// replacing the ordinary orders.
#include <angelscript.h>
#include <irrlicht/vector3d.h>

#include <memory>
#include <string>

#include "foundation/common_strings.h"
#include "orders/cargo/internal/supply_resource_order.h"
#include "orders/cargo/transfer_order.h"
#include "orders/internal/order_script_bindings.h"
#include "orders/kinds/attack_order.h"
#include "orders/kinds/dock_order.h"
#include "orders/kinds/goto_order.h"
#include "orders/kinds/guard_order.h"
#include "orders/kinds/move_order.h"
#include "orders/kinds/retrofit_order.h"
#include "orders/kinds/scuttle_order.h"
#include "orders/kinds/use_tool_order.h"
#include "orders/order_descriptor.h"
#include "orders/order_list.h"
#include "script/registration.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "universe/generic_object.h"
#include "universe/taken_object.h"
#include "universe/object_flags.h"

using namespace AngelScript;
using irr::core::vector3df;

namespace {

// The checks every give method makes, in order: the target (its own message), then the list.
bool ready(OrderList* list, const generic_object* target, const char* nullTargetMessage)
{
    // The target is tested first: with a null target and an unprepared list, the script gets the
    // target's message and the list is not looked at.
    if (!target) {
        setScriptException(nullTargetMessage);
        return false;
    }
    // preparedHandler raises its own exception when the list has no handler, so a caller that gets
    // false just returns.
    return preparedHandler(list) != nullptr;
}

// Builds the order (a C++ exception becomes a script exception) and queues it.
template <class Make>
void give(OrderList* list, bool append, Make&& make)
{
    // make runs inside the guard together with giveOrder, so a throw while the order is being
    // built is caught too and nothing is queued. It has run by the time give returns, which is why
    // callers' lambdas can capture locals by reference.
    guardNative([&] { list->giveOrder(make(), append); });
}

// A system of radius 1000 given with range -1 gets 0.9 * 1000 = 900; range 50 stays 50, and a
// planet with -1 passes the -1 on to the order.
void giveGoto(OrderList* list, generic_object* handle, bool append, float range)
{
    // An Object@ argument reaches a native function with a reference that the function must give
    // up, so the handle goes into its holder before the first possible return.
    const TakenObject target(handle);
    if (!ready(list, target.object, "Null Object@ when giving goto order"))
        return;
    // A system is reached well inside its edge; the order takes a still negative range as the target's radius.
    if (range < 0 && target.object->getKind() == kindSystem)
        range = 0.9f * target.object->radius;
    give(list, append, [&] { return std::make_unique<goto_order>(target.object, range, true); });
}

// Passes the raw handle on without a TakenObject of its own: giveGoto takes it, and a second
// holder here would give up the same reference twice.
void giveGotoAnyRange(OrderList* list, generic_object* handle, bool append) { giveGoto(list, handle, append, -1); }

void giveMove(OrderList* list, const vector3df& point, bool append)
{
    if (!preparedHandler(list))
        return;
    // Read only after the check above, since list->object() is dereferenced here. The order gets
    // the square: a radius of 5 is passed as 25.
    const float radius = list->object()->radius;
    give(list, append, [&] { return std::make_unique<move_order>(point, radius * radius); });
}

void giveGuard(OrderList* list, generic_object* handle, bool append)
{
    const TakenObject target(handle);
    if (ready(list, target.object, "Null Object@ when giving guard order"))
        give(list, append, [&] { return std::make_unique<guard_order>(target.object, list->object()); });
}

void giveDock(OrderList* list, generic_object* handle, bool append)
{
    const TakenObject target(handle);
    if (ready(list, target.object, "Null Object@ when giving dock order"))
        give(list, append, [&] { return std::make_unique<dock_order>(target.object); });
}

void giveRetrofit(OrderList* list, generic_object* handle, bool append)
{
    const TakenObject target(handle);
    if (ready(list, target.object, "Null Object@ when giving retrofit order"))
        give(list, append, [&] { return std::make_unique<retrofit_order>(target.object); });
}

void giveScuttle(OrderList* list, generic_object* handle, bool append)
{
    const TakenObject target(handle);
    if (ready(list, target.object, "Null Object@ when giving scuttle order"))
        give(list, append, [&] { return std::make_unique<scuttle_order>(target.object); });
}

// Serves both script forms: resource is null when the call comes from giveSupply, which has no
// name to give.
void giveSupplyNamed(OrderList* list, generic_object* handle, const ScriptString* resource, bool oneShot,
                     bool append)
{
    const TakenObject target(handle);
    if (!ready(list, target.object, "Null Object@ when giving supply resource order"))
        return;
    give(list, append, [&] {
        // The name is interned inside the guarded lambda, so a throw there also ends as a script
        // exception. A null resource becomes an empty name.
        const std::wstring name = resource ? *internCommonString(resource->wide()) : std::wstring();
        return std::make_unique<supply_resource_order>(target.object, oneShot, name);
    });
}

void giveSupply(OrderList* list, generic_object* handle, bool oneShot, bool append)
{
    giveSupplyNamed(list, handle, nullptr, oneShot, append);
}

// force and followAnywhere are neighbouring bools in the script call but stand on either side of
// the target in attack_order's constructor; swapping them would still compile.
void giveAttack(OrderList* list, generic_object* handle, bool force, bool followAnywhere, bool append)
{
    const TakenObject target(handle);
    if (ready(list, target.object, "Null Object@ when giving attack order"))
        give(list, append,
             [&] { return std::make_unique<attack_order>(force, target.object, followAnywhere); });
}

void giveAttackAnywhere(OrderList* list, generic_object* handle, bool append)
{
    giveAttack(list, handle, false, true, append);
}

void giveUseTool(OrderList* list, const ScriptString& tool, generic_object* handle, bool force,
                 bool followAnywhere, bool append)
{
    const TakenObject target(handle);
    if (!ready(list, target.object, "Null Object@ when giving use tool order"))
        return;
    give(list, append, [&] {
        // The unit comes before the target here, while guard_order takes the target first; the
        // compiler would not notice the two being reversed.
        return std::make_unique<use_tool_order>(*internCommonString(tool.wide()), list->object(), target.object,
                                                force, followAnywhere);
    });
}

void giveTransfer(OrderList* list, generic_object* handle, const ScriptString& resource, int mode, float amount,
                  bool append)
{
    const TakenObject target(handle);
    if (!ready(list, target.object, "Null Object@ when giving transfer order"))
        return;
    give(list, append, [&] {
        // The script's int is cut to one byte: 2 stays 2, and 258 arrives as 2 as well.
        return std::make_unique<transfer_order>((unsigned char)mode, target.object, amount,
                                                *internCommonString(resource.wide()), true);
    });
}

void registerTargetedGiving(asIScriptEngine* engine)
{
    // asFUNCTION drops the parameter types, so the compiler does not compare a declaration with
    // its function: types and order must be matched by hand, with the list as an extra first
    // parameter. It cannot choose between C++ overloads either, hence separate names such as
    // giveGoto and giveGotoAnyRange for one script name.
    registerScriptMethods(
        engine, "OrderList",
        {
            {"void giveRetrofitOrder(Object@, bool)", asFUNCTION(giveRetrofit)},
            {"void giveScuttleOrder(Object@, bool)", asFUNCTION(giveScuttle)},
            {"void giveDockOrder(Object@, bool)", asFUNCTION(giveDock)},
            {"void giveMoveOrder(vector &in, bool)", asFUNCTION(giveMove)},
            {"void giveGuardOrder(Object@, bool)", asFUNCTION(giveGuard)},
            {"void giveSupplyResourceOrder(Object@, bool, bool)", asFUNCTION(giveSupply)},
            {"void giveSupplyResourceOrder(Object@, const string&, bool, bool)", asFUNCTION(giveSupplyNamed)},
            {"void giveGotoOrder(Object@, bool)", asFUNCTION(giveGotoAnyRange)},
            {"void giveGotoOrder(Object@, bool, float)", asFUNCTION(giveGoto)},
            {"void giveAttackOrder(Object@, bool)", asFUNCTION(giveAttackAnywhere)},
            {"void giveAttackOrder(Object@, bool, bool, bool)", asFUNCTION(giveAttack)},
            {"void giveUseToolOrder(const string&, Object@, bool, bool, bool)", asFUNCTION(giveUseTool)},
            {"void giveTransferOrder(Object@, const string&, int, float, bool)", asFUNCTION(giveTransfer)},
        });
}

// The three forms that name the kind: by name with two argument texts, by descriptor, by descriptor text.
void giveByName(OrderList* list, const ScriptString& name, const ScriptString* first, const ScriptString* second,
                bool append)
{
    if (!preparedHandler(list))
        return;
    give(list, append, [&] {
        // one and two are locals because createOrderByName gets their addresses, which must hold
        // for the whole call. An argument left out is passed as a null pointer, an empty script
        // string as a pointer to an empty text.
        const std::wstring one = first ? first->wide() : std::wstring();
        const std::wstring two = second ? second->wide() : std::wstring();
        return createOrderByName(name.wide(), first ? &one : nullptr, second ? &two : nullptr);
    });
}

void giveDescribed(OrderList* list, const OrderDescriptor* descriptor, bool append)
{
    if (!descriptor) {
        setScriptException("Null OrderDescriptor@ when giving order");
        return;
    }
    if (preparedHandler(list))
        give(list, append, [&] { return descriptor->createOrder(); });
}

void giveByText(OrderList* list, const ScriptString& text, bool append)
{
    // Parsing happens inside the lambda, so text that makes the parser throw ends as a script
    // exception. The parsed descriptor is a temporary that lives until createOrder has returned.
    if (preparedHandler(list))
        give(list, append, [&] { return parseOrderDescriptorText(text.wide()).createOrder(); });
}

} // namespace

void registerOrderListGiving(asIScriptEngine* engine)
{
    registerTargetedGiving(engine);
    // The @+ arguments are auto handles: the engine releases their references itself, so
    // giveByName gives up none, unlike the functions that take an Object@.
    registerScriptMethods(
        engine, "OrderList",
        {
            {"void giveOrder(const string &, const string@+, const string@+, bool)", asFUNCTION(giveByName)},
            {"void giveOrder(OrderDescriptor&, bool)", asFUNCTION(giveDescribed)},
            {"void giveOrder(const string &, bool)", asFUNCTION(giveByText)},
        });
}
