// The orders library's registration.
#include "orders/orders_library.h"

#include "orders/internal/order_script_bindings.h"
#include "orders/object_ai.h"
#include "script/script_registrars.h"

void registerOrdersLibrary()
{
    installUniverseOrderLink();
    addScriptRegistrar(ScriptPhase::dependentTypes, registerOrderBindings);
}
