// The orders library's registration.
#include "orders/orders_library.h"

#include "orders/construction/internal/build_rules.h"
#include "orders/construction/ship_constructible.h"
#include "orders/internal/design_order_link.h"
#include "orders/internal/empire_fleet_link.h"
#include "orders/internal/empire_orders_link.h"
#include "orders/internal/order_kinds.h"
#include "orders/internal/order_script_bindings.h"
#include "orders/internal/session_orders.h"
#include "orders/internal/system_search_bindings.h"
#include "orders/internal/universe_order_link.h"
#include "orders/kinds/goto_order.h"
#include "orders/kinds/use_tool_order.h"
#include "orders/internal/unit_ai.h"
#include "script/script_registrars.h"

// Puts the library's parts in place in one pass at start-up: pooled classes, the links through
// which other libraries reach orders, the order kinds, the session service and the commands. The
// script registrars come last and are stored with their phase rather than run here.
void registerOrdersLibrary()
{
    registerPooledClass<goto_order>("orders");
    registerPooledClass<use_tool_order>("orders");
    registerPooledClass<UnitAI>("orders");
    installUniverseOrderLink();
    installEmpireFleetLink();
    installDesignOrderLink();
    installEmpireOrdersLink();
    installBuildListReader();
    installShipRetrofits();
    registerMovementOrderKinds();
    registerCargoOrderKinds();
    registerCareerOrderKinds();
    registerToolOrderKinds();
    registerCombatOrderKinds();
    registerOrdersWithSession();
    registerOrderCommands();
    // registerOrderBindings takes no arguments and finds both engines itself;
    // registerSystemSearchBindings is given an engine and a server flag, hence the different call
    // for it.
    addScriptRegistrar(ScriptPhase::dependentTypes, registerOrderBindings);
    addEngineRegistrar(ScriptPhase::dependentTypes, registerSystemSearchBindings);
}
