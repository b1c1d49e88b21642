// The two script engines: creation with the program's settings, the message callbacks, and release at a session's end.
#include "script/script_engines.h"
#include "script/script_links.h"

#include <angelscript.h>

#include <cstdlib>
#include <mutex>

#include "foundation/log.h"
#include "foundation/thread_data.h"
#include "script/interface_script_faults.h"
#include "script/script_contexts.h"
#include "script/script_files.h"
#include "script/script_limits.h"
#include "script/script_links.h"
#include "script/script_registrars.h"
#include "script/script_state.h"
#include "script/internal/script_type_cache.h"

using namespace AngelScript;


namespace {

// Library-wide set-up, once per process: several threads run scripts, so the library's thread manager must exist
// before the first engine does.
void prepareScriptLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        asSetGlobalMemoryFunctions(std::malloc, std::free);
        asPrepareMultithread();
    });
}

// The test hook QUORVANE_TEST_NO_JIT=1: every session's engines are made without the compiler of generated code,
// so that a test can play one game interpreted and the same game compiled.
bool noJitForTest()
{
    static const bool off = [] {
        const char* value = std::getenv("QUORVANE_TEST_NO_JIT");
        return value && *value == '1';
    }();
    return off;
}

void printMessage(const char* engineName, const asSMessageInfo* message)
{
    if (currentLogLevel() > 2)
        return;
    const char* section = message->section ? message->section : "";
    if (!*section)
        logPrint("AS %s General Error: %s\n", engineName, message->message);
    else if (message->row == 0 && message->col == 0)
        logPrint("AS %s Error in %s: %s\n", engineName, section, message->message);
    else
        logPrint("AS %s Error in %s: %s\n line: %i, col: %i\n", engineName, section, message->message, message->row,
                 message->col);
}

asIScriptEngine* createEngine(asIJITCompiler* jit, void (*callback)(const asSMessageInfo*, void*))
{
    asIScriptEngine* engine = asCreateScriptEngine();
    engine->SetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES, 1);
    engine->SetEngineProperty(asEP_USE_CHARACTER_LITERALS, 1);
    engine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, 1);
    engine->SetEngineProperty(asEP_OPTIMIZE_BYTECODE, 1);
    // The JIT instructions are markers for a compiler of generated code; without one the interpreter only steps
    // over them, which costs every loop iteration.
    engine->SetEngineProperty(asEP_INCLUDE_JIT_INSTRUCTIONS, jit ? 1 : 0);
    // Registered and script-declared get_/set_ functions are property accessors without the 'property' keyword,
    // so natives and content scripts declare accessors by their names alone.
    engine->SetEngineProperty(asEP_PROPERTY_ACCESSOR_MODE, 2);
    // Endless recursion ends as a script exception instead of growing the context's stack until memory runs out.
    engine->SetEngineProperty(asEP_MAX_CALL_STACK_SIZE, scriptCallStackLimit);
    // Garbage is collected by the frame's collection step between script runs (script_runs.h), never inside a run
    // on whatever thread happened to make the object that tipped the engine's count.
    engine->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, 0);
    if (jit)
        engine->SetJITCompiler(jit);
    engine->SetMessageCallback(asFUNCTION(callback), nullptr, asCALL_CDECL);
    // Before any thread runs the engine's hooks: their object arguments look their types up there.
    installScriptTypeCache(engine);
    return engine;
}

} // namespace


void serverMessageCallback(const asSMessageInfo* message, void*)
{
    if (scriptState.scriptMessageObserver)
        scriptState.scriptMessageObserver(true, message);
    printMessage("Server", message);
}

void clientMessageCallback(const asSMessageInfo* message, void*)
{
    if (scriptState.scriptMessageObserver)
        scriptState.scriptMessageObserver(false, message);
    printMessage("Client", message);
    // The client engine builds the interface: an error there leaves part of it missing, which the player must see.
    if (message->type == asMSGTYPE_ERROR)
        noteInterfaceScriptFault(message->section, message->row, message->message);
}

void createScriptEngines(bool withJit)
{
    prepareScriptLibrary();
    asIJITCompiler* jit = nullptr;
    if (withJit && !noJitForTest())
        jit = scriptJitLink->createCompiler();
    scriptState.serverEngine = createEngine(jit, serverMessageCallback);
    scriptState.clientEngine = createEngine(jit, clientMessageCallback);
    // The pools and the nested calls make their contexts here whatever hooks are installed, but freeThreadData
    // gives them back only through the hooks: with the null default still in place it would drop them unreleased.
    installThreadContextHooks();
}

void releaseScriptEngines()
{
    scriptGuiLink->clientEngineReleased();
    discardScriptModules();
    asIJITCompiler* jit = scriptState.serverEngine ? scriptState.serverEngine->GetJITCompiler() : nullptr;
    // Null first: a thread that sets up its data from now on gets no contexts of a dying engine.
    asIScriptEngine* server = scriptState.serverEngine;
    asIScriptEngine* client = scriptState.clientEngine;
    scriptState.serverEngine = nullptr;
    scriptState.clientEngine = nullptr;
    if (client)
        scriptControlsLink->clientEngineReleased();
    if (server)
        server->ShutDownAndRelease();
    if (client)
        client->ShutDownAndRelease();
    if (jit)
        scriptJitLink->destroyCompiler(jit);
}
