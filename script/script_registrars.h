// The engine set-up's list of script registrars. Each library adds its own at start-up, with the phase it runs
// in; the set-up runs the phases in order and, within one, the registrars in the order they were added, which is
// the libraries' order: a registrar may name the types of every earlier phase and of lower libraries.
#pragma once
#include <functional>

#include "foundation/upward_link.h"

namespace AngelScript {
class asIScriptEngine;
class asIJITCompiler;
}

enum class ScriptPhase {
    valueTypes,    // value types every declaration may use (after the host's array, math, string and dictionary)
    typeNames,     // type names alone, so that later phases can name types whose members come last
    baseTypes,     // types that name only value types and declared names
    objectTypes,   // the types of the game's objects, which name the base types
    dependentTypes, // types and functions that name the object types
    // (the host's own global functions come here: formulas, XML, server messages, utilities)
    members,       // the members of the types of the names phase
    count,
};

// A registrar that registers on the engines it names itself (serverEngine, clientEngine).
using ScriptRegistrar = std::function<void()>;
// Registrars called once per engine, the server engine first; the first kind with `server` true for it and
// false for the client engine.
using EngineRegistrar = void (*)(AngelScript::asIScriptEngine* engine, bool server);
using BothEnginesRegistrar = void (*)(AngelScript::asIScriptEngine* engine);

// Start-up, before the first engine is made (registration runs later on the loader thread).
void addScriptRegistrar(ScriptPhase phase, ScriptRegistrar registrar);
void addEngineRegistrar(ScriptPhase phase, EngineRegistrar registrar);
void addEngineRegistrar(ScriptPhase phase, BothEnginesRegistrar registrar);
// Forgets every added registrar (tests that register a library again).
void clearScriptRegistrars();

// Registers every native type and function of the program on both engines, phase by phase. Runs on the loader
// thread before any script is built.
void runScriptRegistrars();

// The compiler of generated code: one per session, shared by both engines, which do not own it. The default makes
// none, so scripts are interpreted.
class ScriptJitLink {
public:
    virtual ~ScriptJitLink() = default;
    virtual AngelScript::asIJITCompiler* createCompiler() { return nullptr; }
    virtual void destroyCompiler(AngelScript::asIJITCompiler* compiler) {}
};
// Installed by the JIT library's registration.
extern UpwardLink<ScriptJitLink> scriptJitLink;
