// The orders library's script registrar: empty until its script interface is written.
#include "orders/internal/order_script_bindings.h"

void registerOrderBindings() {}
