// The empire library's entries of the script utility services. Empires keep no named values yet, so
// "evaluateFormula" sees the formula's constants only.
#include "empire/empire_script_services.h"

#include "empire/empire.h"
#include "script/utility_services.h"

namespace {

// Scripts hand their Empire handles, which point at the empire itself.
bool empireIsValid(const void* handle)
{
    return static_cast<const empire*>(handle)->isValid();
}

}

void installEmpireScriptServices()
{
    utilityServices.empireIsValid = empireIsValid;
}
