// The two script engines of a game session: creation, configuration, the compiler-message callbacks and release.
#pragma once

namespace AngelScript {
class asIScriptEngine;
struct asSMessageInfo;
}

// Game rules, AI, map scripts and object hooks run in the server engine; the interface and client scripts in the
// client engine. Both are null outside a game session. The loader thread writes them before the session reads
// them (it waits for the loader's done flag), and only the session's end clears them.
extern AngelScript::asIScriptEngine* serverEngine;
extern AngelScript::asIScriptEngine* clientEngine;

// Creates both engines, configured alike, with the program's compiler of generated code on both when `withJit`
// (and when the compiler's library has installed itself), and points every thread's context hooks at them.
// Registers nothing: see runScriptRegistrars.
void createScriptEngines(bool withJit);

// Ends the session's scripts: discards the recorded modules, shuts both engines down (contexts that threads still
// hold keep an engine's memory until they are released), and destroys the compiler of generated code.
void releaseScriptEngines();

// The engines' compiler-message callbacks: every message goes to the log unless the log level is above 2.
void serverMessageCallback(const AngelScript::asSMessageInfo* message, void* unused);
void clientMessageCallback(const AngelScript::asSMessageInfo* message, void* unused);

// Also sees every message of both engines, whatever the log level (the script test mode counts them); null for
// none. Set only while no engine compiles or registers.
extern void (*scriptMessageObserver)(bool serverEngine, const AngelScript::asSMessageInfo* message);
