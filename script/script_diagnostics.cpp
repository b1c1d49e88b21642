// Script diagnostics. A placeholder until the variable snapshot is written: the engine set-up already calls it.
#include "script/script_diagnostics.h"

void buildTypeKindTable(AngelScript::asIScriptEngine*) {}
