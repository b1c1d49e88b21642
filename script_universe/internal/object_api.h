// The registrars of the universe interface, one per group of declarations, called by `registerObjectScriptAPI` in
// an order that registers every type before the first declaration naming it.
#pragma once
#include "script_universe/internal/universe_registration.h"

// `State`: the type with its values and plain methods, then the methods that take an Object.
void registerStateType(const UniverseRegistrar& r);
void registerStateObjectMethods(const UniverseRegistrar& r);

// `Object`'s properties and methods, by group.
void registerObjectProperties(const UniverseRegistrar& r);
void registerObjectIdentity(const UniverseRegistrar& r);
void registerObjectStateMethods(const UniverseRegistrar& r);
void registerObjectFlags(const UniverseRegistrar& r);
void registerObjectMotion(const UniverseRegistrar& r);
void registerObjectAISettings(const UniverseRegistrar& r);
void registerObjectQueue(const UniverseRegistrar& r);
void registerObjectDocking(const UniverseRegistrar& r);
void registerObjectStats(const UniverseRegistrar& r);
void registerObjectCurrentSystem(const UniverseRegistrar& r); // after System
void registerObjectTimedEffects(const UniverseRegistrar& r);  // after Effect, SysRef and TimedEffectFlag
void registerObjectLookup(const UniverseRegistrar& r);        // the globals objectExists and getObjectByID
void registerAiTargets(const UniverseRegistrar& r);           // the computer player's nearest free planet and enemy

// The other types of the interface; their members come with the groups of their own.
void registerHulledObjType(const UniverseRegistrar& r); // HulledObj and SysRef
void registerHullStatsType(const UniverseRegistrar& r);
void registerOrderDescriptorTypes(const UniverseRegistrar& r); // with their members and global functions
void registerHullLayoutMembers(const UniverseRegistrar& r);     // after HullStats and OrderDescriptor
void registerTempHullFunctions(const UniverseRegistrar& r);     // client engine
void registerHulledObjMembers(const UniverseRegistrar& r);      // after Planet, System and Effect
void registerPlanetType(const UniverseRegistrar& r);
void registerPlanetTables(const UniverseRegistrar& r); // PlanetCondition, PlanetType
void registerStarType(const UniverseRegistrar& r);
void registerOddityType(const UniverseRegistrar& r);
void registerSystemType(const UniverseRegistrar& r);
void registerGalaxyType(const UniverseRegistrar& r);
void registerEffectType(const UniverseRegistrar& r); // server engine only
void registerResourceType(const UniverseRegistrar& r); // with its members and the resource functions
void registerEmpireAdditions(const UniverseRegistrar& r); // after System, Planet and the views
void registerAchievements(const UniverseRegistrar& r); // Achievement, canAchieve, AchievementID
