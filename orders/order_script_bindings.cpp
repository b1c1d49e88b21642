// The orders library's script registrar: empty until its script interface is written.
#include "orders/order_script_bindings.h"

#include "script/script_registrars.h"

void registerOrderBindings() {}

void installOrderScriptRegistrar() { scriptRegistrars.registerOrderBindings = registerOrderBindings; }
