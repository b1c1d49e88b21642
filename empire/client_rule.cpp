// The client engine's rule for empire natives.
#include "empire/internal/client_rule.h"

#include "empire/empire_registry.h"

bool isActiveEmpire(const empire* e) { return e && e == getActiveEmpire(); }
