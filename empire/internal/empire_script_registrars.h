// The empire library's script registrars, which its registration adds to the engine set-up's phases.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

// Treaty, ClauseOption, Clause, ClauseDesc and TreatyFactory on both engines, in two passes.
void registerTreatyTypes(bool declareOnly);
// ResearchWeb, WebItemDesc, WebItem and their globals, in two passes.
void registerResearchTypes(AngelScript::asIScriptEngine* engine, bool declareOnly, bool server);
// Empire and its companion types, enumerations and globals.
void registerEmpireType(AngelScript::asIScriptEngine* engine, bool server);
void registerTreatyListType(AngelScript::asIScriptEngine* engine);
void registerEmpireObjectsType(AngelScript::asIScriptEngine* engine);
void registerFleetType(AngelScript::asIScriptEngine* engine, bool server);
