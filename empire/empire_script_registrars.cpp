// The empire library's script registrars that have nothing to register yet: the research web's script types.
#include "empire/internal/empire_script_registrars.h"

void registerResearchTypes(AngelScript::asIScriptEngine*, bool, bool) {}
