// The empire library's script registrars: empty until its script interface is written.
#include "empire/internal/empire_script_registrars.h"

#include <angelscript.h>

using namespace AngelScript;

void registerTreatyTypes(bool) {}

void registerResearchTypes(asIScriptEngine*, bool, bool) {}

// So far the type alone: scripts hold handles to empires, which live as long as the session and are not counted.
void registerEmpireType(asIScriptEngine* engine, bool)
{
    if (engine)
        engine->RegisterObjectType("Empire", 0, asOBJ_REF | asOBJ_NOCOUNT);
}

void registerTreatyListType(asIScriptEngine*) {}

void registerEmpireObjectsType(asIScriptEngine*) {}

void registerFleetType(asIScriptEngine*, bool) {}
