// The empire library's script registrars: so far the Empire type alone, which other declarations name.
#include "empire/internal/empire_script_registrars.h"

#include <angelscript.h>

using AngelScript::asIScriptEngine;

void registerTreatyTypes(bool) {}

void registerResearchTypes(asIScriptEngine*, bool, bool) {}

// Empires live as long as the game: scripts hold them without counting.
void registerEmpireType(asIScriptEngine* engine, bool)
{
    if (engine)
        engine->RegisterObjectType("Empire", 0, AngelScript::asOBJ_REF | AngelScript::asOBJ_NOCOUNT);
}

void registerTreatyListType(asIScriptEngine*) {}

void registerEmpireObjectsType(asIScriptEngine*) {}

void registerFleetType(asIScriptEngine*, bool) {}
