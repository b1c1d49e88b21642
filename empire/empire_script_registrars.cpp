// The empire library's script registrars: empty until its script interface is written.
#include "empire/internal/empire_script_registrars.h"

using AngelScript::asIScriptEngine;

void registerTreatyTypes(bool) {}

void registerResearchTypes(asIScriptEngine*, bool, bool) {}

void registerEmpireType(asIScriptEngine*, bool) {}

void registerTreatyListType(asIScriptEngine*) {}

void registerEmpireObjectsType(asIScriptEngine*) {}

void registerFleetType(asIScriptEngine*, bool) {}
