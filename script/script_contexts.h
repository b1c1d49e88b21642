// Script contexts per thread: creation with the exception report, the per-function cache and the idle pools.
#pragma once

namespace AngelScript {
class asIScriptContext;
class asIScriptEngine;
class asIScriptFunction;
}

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

// One call of a script function from native code, on a context of the calling thread that suits the function's
// engine. A failed call never reaches the caller as anything but `false` from execute: the caller keeps its own
// default. Use on the stack of one thread:
//     HookCall call(tickFunction);
//     if (call) { call->SetArgFloat(0, step); if (call.execute()) value = call->GetReturnFloat(); }
class HookCall {
public:
    explicit HookCall(AngelScript::asIScriptFunction* function); // null function: no call
    ~HookCall();
    HookCall(const HookCall&) = delete;
    HookCall& operator=(const HookCall&) = delete;

    // True when the context is prepared and the arguments can be set.
    explicit operator bool() const { return prepared; }
    AngelScript::asIScriptContext* operator->() const { return context; }
    AngelScript::asIScriptContext* get() const { return context; }

    // Runs the function; true when it finished. A failure is logged (an exception by the context's callback as
    // it happens, anything else here); the context can be read until the call object goes.
    bool execute();

private:
    AngelScript::asIScriptContext* context = nullptr;
    AngelScript::asIScriptFunction* function = nullptr;
    bool pooled = false;
    bool client = false;
    bool prepared = false;
    bool failed = false;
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
