// The empire library's script registrars: so far the Empire and HullLayout types themselves, which the registration
// hooks of "empire_ai", the script host's functions and the map descriptions name, with what diplomacy, traits and
// the script AI give the empire.
#include "empire/internal/empire_script_registrars.h"

#include <angelscript.h>

using AngelScript::asIScriptEngine;

void registerResearchTypes(asIScriptEngine*, bool, bool) {}

// Empires are deleted only when the game's empires are cleared, so script handles are not counted. Designs
// (`HullLayout`) are counted natively, but a script's handle is a plain pointer that keeps nothing alive.
void registerEmpireType(asIScriptEngine* engine, bool server)
{
    if (!engine)
        return;
    engine->RegisterObjectType("Empire", 0, AngelScript::asOBJ_REF | AngelScript::asOBJ_NOCOUNT);
    engine->RegisterObjectType("HullLayout", 0, AngelScript::asOBJ_REF | AngelScript::asOBJ_NOCOUNT);
    registerDiplomacyTypes(engine, server);
}

void registerTreatyListType(asIScriptEngine*) {}

void registerEmpireObjectsType(asIScriptEngine*) {}

void registerFleetType(asIScriptEngine*, bool) {}
