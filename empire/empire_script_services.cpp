// The empire library's entries of the script utility services: validity and formulas in an empire's variables.
#include "empire/empire_script_services.h"

#include "empire/empire.h"
#include "foundation/formula.h"
#include "script/utility_services.h"

namespace {

// Scripts hand their Empire handles, which point at the empire itself.
bool empireIsValid(const void* handle)
{
    return static_cast<const empire*>(handle)->isValid();
}

// The formula reads the empire's "Techs" and "Traits" variables, which change only under that lock.
float evaluateForEmpire(const void* handle, const Formula& formula)
{
    auto* e = const_cast<empire*>(static_cast<const empire*>(handle));
    RWLockGuard hold(e->memberLock(lockFormulaVars), true);
    return calculateFormula(&formula, e->formulaSpaces);
}

}

void installEmpireScriptServices()
{
    utilityServices.empireIsValid = empireIsValid;
    utilityServices.evaluateForEmpire = evaluateForEmpire;
}
