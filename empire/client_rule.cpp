// The client engine's rule for empire natives.
#include "empire/internal/client_rule.h"

#include "empire/empire_registry.h"
#include "script/script_exception.h"

bool isActiveEmpire(const empire* e) { return e && e == getActiveEmpire(); }

bool clientMayRead(const empire* e)
{
    if (isActiveEmpire(e))
        return true;
    setScriptException("Attempted to access a non-client empire in client code.");
    return false;
}
