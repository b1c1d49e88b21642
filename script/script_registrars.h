// What the engine set-up asks of the libraries above this one: their script registrars and the compiler of
// generated code. Each library stores its functions here at start-up; an entry left null registers nothing.
#pragma once

namespace AngelScript {
class asIScriptEngine;
class asIJITCompiler;
}

// Registrars that take no engine register on the engines that they name themselves (serverEngine, clientEngine).
// Those of two passes are called with declareOnly true first (type names alone, so that later registrars can
// name the types), then again near the end with false for the members.
struct ScriptRegistrars {
    using Engine = AngelScript::asIScriptEngine;

    void (*registerGuiScriptApi)() = nullptr;
    void (*registerSubSystemTypes)(bool declareOnly) = nullptr;
    void (*registerTreatyTypes)(bool declareOnly) = nullptr;
    void (*registerResearchTypes)(Engine* engine, bool declareOnly, bool server) = nullptr;
    void (*registerEmpireType)(Engine* engine, bool server) = nullptr;
    void (*registerTreatyListType)(Engine* engine) = nullptr;
    void (*registerObjectScriptAPI)(Engine* engine, bool server) = nullptr;
    void (*registerEmpireObjectsType)(Engine* engine) = nullptr;
    void (*registerFleetType)(Engine* engine, bool server) = nullptr;
    void (*registerEventType)() = nullptr;
    void (*registerSysRefType)() = nullptr;
    void (*registerEffectorTypes)() = nullptr;
    void (*registerMapScriptAPI)() = nullptr;
    void (*registerClientScriptApi)() = nullptr;
    void (*registerOrderBindings)() = nullptr;

    // One compiler of generated code per session, shared by both engines, which do not own it.
    AngelScript::asIJITCompiler* (*createJitCompiler)() = nullptr;
    void (*destroyJitCompiler)(AngelScript::asIJITCompiler* compiler) = nullptr;
};

// Filled at start-up, before the first session's loader runs; read only by the loader thread afterwards.
extern ScriptRegistrars scriptRegistrars;

// Registers every native type and function of the program on both engines, in the one order that lets each
// registrar name the types of those before it. Runs on the loader thread before any script is built.
void runScriptRegistrars();
