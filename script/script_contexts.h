// Script contexts per thread: creation with the exception report, the per-function cache and the idle pools.
#pragma once

#include <angelscript.h>

#include "script/script_runs.h"

// A new context of the engine whose exceptions are logged the moment they happen (reportScriptException).
// Null when the engine is null. The caller owns the reference.
AngelScript::asIScriptContext* createScriptContext(AngelScript::asIScriptEngine* engine);

// Points the per-thread set-up at the current engines: initThreadData then creates each thread's spare contexts
// and freeThreadData releases every context of the thread and the library's thread-local data.
void installThreadContextHooks();

// A server-engine context of the calling thread, prepared for `function` (null when the function is null). With
// `pooled` false the context is the thread's cached one for that function: leave it alone after the call. With
// `pooled` true give it back with releaseScriptContext. A call made while the cached context is still running that
// function (a script that reaches native code which calls the same function again) gets a fresh pooled context,
// so the nested call runs and the outer one is not disturbed.
AngelScript::asIScriptContext* acquireScriptContext(AngelScript::asIScriptFunction* function, bool& pooled);

// An idle context of that engine from the calling thread's pool, or a new one; null while the engine does not exist.
AngelScript::asIScriptContext* takeServerContext();
AngelScript::asIScriptContext* takeClientContext();

// Unprepares a server context and puts it back in the calling thread's pool.
void releaseScriptContext(AngelScript::asIScriptContext* context);
// Puts a client context back in the calling thread's pool as it is (the next user prepares it again).
void releaseClientContext(AngelScript::asIScriptContext* context);

// Sets argument `index` to a handle or reference that the caller keeps. When the script function receives it as
// a handle to a counted type, the reference that the callee will release is added first.
void passBorrowedObject(AngelScript::asIScriptContext* context, unsigned index, void* object);

namespace script_detail {
// The server function last served from this thread's context cache, and its context there: the hook of every
// object of a tick finds its context with two loads, no search. Only a context of the cache is remembered; the
// thread forgets it when its data releases that context.
struct RememberedContext {
    const AngelScript::asIScriptFunction* function = nullptr;
    AngelScript::asIScriptContext* context = nullptr;
};
extern constinit thread_local RememberedContext rememberedContext;
}

// One call of a script function from native code, on a context of the calling thread that suits the function's
// engine. A failed call never reaches the caller as anything but `false` from execute: the caller keeps its own
// default. Use on the stack of one thread:
//     HookCall call(tickFunction);
//     if (call) { call->SetArgFloat(0, step); if (call.execute()) value = call->GetReturnFloat(); }
class HookCall {
public:
    // A null function: no call.
    explicit HookCall(AngelScript::asIScriptFunction* f) : function(f)
    {
        // The remembered context costs nothing but AngelScript's own preparation; a busy one refuses it.
        const script_detail::RememberedContext& last = script_detail::rememberedContext;
        if (f && f == last.function && last.context->Prepare(f) >= 0) {
            context = last.context;
            prepared = true;
            serverRun = true;
        } else if (f) {
            find();
        }
    }
    ~HookCall()
    {
        if (toSettle)
            settle();
    }
    HookCall(const HookCall&) = delete;
    HookCall& operator=(const HookCall&) = delete;

    // True when the context is prepared and the arguments can be set.
    explicit operator bool() const { return prepared; }
    AngelScript::asIScriptContext* operator->() const { return context; }
    AngelScript::asIScriptContext* get() const { return context; }

    // Runs the function; true when it finished. A failure is logged (an exception by the context's callback as
    // it happens, anything else here); the context can be read until the call object goes.
    bool execute()
    {
        if (!serverRun)
            return executeOther();
        const int result = runServerScript(context);
        return result == AngelScript::asEXECUTION_FINISHED || failure(result);
    }

private:
    // A context for a function that is not the remembered one: the cache, the pool or a client context.
    void find();
    // Runs a client context, or logs why an unprepared call did not run.
    bool executeOther();
    // Logs a run that did not finish (an exception has been reported as it happened); false.
    bool failure(int result);
    // Cleans a failed call's context and gives a borrowed one back (a cached context needs nothing).
    void settle();

    AngelScript::asIScriptContext* context = nullptr;
    AngelScript::asIScriptFunction* function = nullptr;
    bool prepared = false;
    // Prepared, and of the server engine (the cache, the pool and the remembered context): run without asking the
    // context for its engine.
    bool serverRun = false;
    bool pooled = false;
    bool client = false;
    bool failed = false;
    bool toSettle = false; // pooled, client or failed: the destructor has something to do
};

// The calling thread's spare context of one engine, for the module entry points. When the spare context is busy
// further up this thread's stack (an entry point that reaches native code which runs another entry point), a
// pooled context stands in for this use and goes back to the pool afterwards.
class SpareContext {
public:
    explicit SpareContext(bool server);
    ~SpareContext();
    SpareContext(const SpareContext&) = delete;
    SpareContext& operator=(const SpareContext&) = delete;

    AngelScript::asIScriptContext* get() const { return context; } // null while the engine does not exist

private:
    AngelScript::asIScriptContext* context = nullptr;
    bool server;
    bool borrowed = false;
};
