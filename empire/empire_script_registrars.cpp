// The empire library's script registrars: empty until its script interface is written.
#include "empire/empire_script_registrars.h"

#include "script/script_registrars.h"

using AngelScript::asIScriptEngine;

void registerTreatyTypes(bool) {}

void registerResearchTypes(asIScriptEngine*, bool, bool) {}

void registerEmpireType(asIScriptEngine*, bool) {}

void registerTreatyListType(asIScriptEngine*) {}

void registerEmpireObjectsType(asIScriptEngine*) {}

void registerFleetType(asIScriptEngine*, bool) {}

void installEmpireScriptRegistrars()
{
    ScriptRegistrars& r = scriptRegistrars;
    r.registerTreatyTypes = registerTreatyTypes;
    r.registerResearchTypes = registerResearchTypes;
    r.registerEmpireType = registerEmpireType;
    r.registerTreatyListType = registerTreatyListType;
    r.registerEmpireObjectsType = registerEmpireObjectsType;
    r.registerFleetType = registerFleetType;
}
