// The two script engines of a game session: creation, configuration, the compiler-message callbacks and release.
#pragma once

namespace AngelScript {
class asIScriptEngine;
struct asSMessageInfo;
}

// The engines themselves are scriptState.serverEngine and scriptState.clientEngine (script/script_state.h).

// Creates both engines, configured alike, with the program's compiler of generated code on both when `withJit`
// (and when the compiler's library has installed itself, and the test hook QUORVANE_TEST_NO_JIT=1 is not set),
// and points every thread's context hooks at them. Registers nothing: see runScriptRegistrars.
void createScriptEngines(bool withJit);

// Ends the session's scripts: discards the recorded modules, shuts both engines down (contexts that threads still
// hold keep an engine's memory until they are released), and destroys the compiler of generated code.
void releaseScriptEngines();

// The engines' compiler-message callbacks: every message goes to the log unless the log level is above 2.
void serverMessageCallback(const AngelScript::asSMessageInfo* message, void* unused);
void clientMessageCallback(const AngelScript::asSMessageInfo* message, void* unused);
