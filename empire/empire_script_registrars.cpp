// The empire library's script registrars: so far the Empire type itself, which the registration hooks of
// "empire_ai" and the script host's functions name, with what diplomacy, traits and the script AI give it.
#include "empire/internal/empire_script_registrars.h"

#include <angelscript.h>

using AngelScript::asIScriptEngine;

void registerResearchTypes(asIScriptEngine*, bool, bool) {}

// Empires are deleted only when the game's empires are cleared, so script handles are not counted.
void registerEmpireType(asIScriptEngine* engine, bool server)
{
    if (!engine)
        return;
    engine->RegisterObjectType("Empire", 0, AngelScript::asOBJ_REF | AngelScript::asOBJ_NOCOUNT);
    registerDiplomacyTypes(engine, server);
}

void registerTreatyListType(asIScriptEngine*) {}

void registerEmpireObjectsType(asIScriptEngine*) {}

void registerFleetType(asIScriptEngine*, bool) {}
