// The utility script functions. Both registrars are placeholders that register nothing until the utility
// functions are written; the engine set-up already calls them at their place in the order.
#include "script/utility_script_api.h"

void registerEvaluateFormula() {}

void registerUtilityScriptApi() {}
