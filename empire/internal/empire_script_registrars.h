// The empire library's script registrars, which its registration adds to the engine set-up's phases.
#pragma once

namespace AngelScript {
class asIScriptEngine;
}

// Adds every registrar below to the engine set-up's phases (the library's registration; tests that build scripts
// against the real empire types).
void addEmpireScriptRegistrars();

// The treaty types on both engines in two passes: the names of Treaty, Clause, ClauseOption, ClauseDesc and
// TreatyFactory, then their members, the clause-descriptor functions and (server engine) ClauseState.
void registerTreatyTypes(bool declareOnly);
void declareTreatyFactory(AngelScript::asIScriptEngine* engine);
void registerTreatyFactory(AngelScript::asIScriptEngine* engine);
// ResearchWeb, WebItemDesc, WebItem and their globals, in two passes: the names, then the members.
void registerResearchTypes(AngelScript::asIScriptEngine* engine, bool declareOnly, bool server);
// The Achievement type on both engines in two passes: its name, then its members and the achievement functions.
void registerAchievementTypes(bool declareOnly);

// Empire and its companion types, enumerations and globals; `server` selects the server engine's members.
void registerEmpireType(AngelScript::asIScriptEngine* engine, bool server);
// Its parts, in registration order: the diplomatic enumerations, DiploMsg, Trait, and the Empire methods of
// diplomacy and the script AI; identity and the message log; statistics, settings, flags and traits; relations;
// the walkers of messages, traits and treaties.
void registerDiplomacyTypes(AngelScript::asIScriptEngine* engine, bool server);
void registerEmpireIdentity(AngelScript::asIScriptEngine* engine, bool server);
void registerEmpireStats(AngelScript::asIScriptEngine* engine, bool server);
void registerEmpireRelations(AngelScript::asIScriptEngine* engine, bool server);
void registerEmpireWalkers(AngelScript::asIScriptEngine* engine, bool server);

void registerTreatyListType(AngelScript::asIScriptEngine* engine);
// EmpireObjects and the Empire methods that find fleet commanders (after the universe's object types).
void registerEmpireObjectsType(AngelScript::asIScriptEngine* engine);
void registerFleetCommanders(AngelScript::asIScriptEngine* engine);
// Fleet, FleetFormation, the fleet methods of Empire and HulledObj, and getFleetByID.
void registerFleetType(AngelScript::asIScriptEngine* engine, bool server);
// The Empire methods over designs, build lists and unlocked subsystems, and empSysData's members (after the design
// library declared its types).
void registerEmpireDesignMembers(AngelScript::asIScriptEngine* engine, bool server);
