// The empire library's script registrars, which its registration adds to the engine set-up's phases.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

// Adds every registrar below to the engine set-up's phases (the library's registration; tests that build scripts
// against the real empire types).
void addEmpireScriptRegistrars();
// The treaty types on both engines in two passes: the names (so far Treaty and Clause, counted), then the members
// (so far ClauseState on the server engine).
void registerTreatyTypes(bool declareOnly);
// ResearchWeb, WebItemDesc, WebItem and their globals, in two passes.
void registerResearchTypes(AngelScript::asIScriptEngine* engine, bool declareOnly, bool server);
// Empire and its companion types, enumerations and globals.
void registerEmpireType(AngelScript::asIScriptEngine* engine, bool server);
// The diplomatic enumerations, DiploMsg, Trait, and the Empire methods of diplomacy and the script AI (part of
// the Empire registrar, after the type).
void registerDiplomacyTypes(AngelScript::asIScriptEngine* engine, bool server);
void registerTreatyListType(AngelScript::asIScriptEngine* engine);
void registerEmpireObjectsType(AngelScript::asIScriptEngine* engine);
void registerFleetType(AngelScript::asIScriptEngine* engine, bool server);
