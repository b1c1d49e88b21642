// Per-thread script contexts: the function cache, the idle pools, the spare contexts and the call of one hook.
#include "script/script_contexts.h"

#include <angelscript.h>

#include <mutex>

#include "foundation/log.h"
#include "foundation/thread_data.h"
#include "script/internal/script_exception_report.h"
#include "script/script_engines.h"
#include "script/script_runs.h"
#include "script/script_state.h"
#include "script/internal/script_type_cache.h"

using namespace AngelScript;

namespace {

// A thread keeps a dedicated context for this many server functions; further functions share the pool.
constexpr size_t contextCacheLimit = 127;

void exceptionCallback(asIScriptContext* context, void*) { reportScriptException(context); }

// The engine finishes preparing its registered functions lazily, in the first context made after a registration,
// and that step is not safe on two threads at once: threads setting up their data together made their first
// contexts at the same moment and freed the engine's tables twice. Contexts are made rarely (a thread's spares,
// pool growth), so one lock for all of them costs nothing in a frame.
std::mutex contextCreation;

// Only a context of the cache is remembered: the thread owns it until freeThreadData releases it.
void remember(const asIScriptFunction* function, asIScriptContext* context)
{
    script_detail::rememberedContext = {function, context};
}

void forgetRemembered() { script_detail::rememberedContext = {}; }

// Every thread's spare contexts come from the engines that exist when it sets up its data.
class EngineContexts : public ThreadContextHooks {
public:
    asIScriptContext* createServerContext() override { return createScriptContext(scriptState.serverEngine); }
    asIScriptContext* createClientContext() override { return createScriptContext(scriptState.clientEngine); }
    void releaseContext(asIScriptContext* context) override
    {
        if (context == script_detail::rememberedContext.context)
            forgetRemembered();
        context->Release();
    }
    void threadCleanup() override
    {
        forgetRemembered();
        asThreadCleanup();
    }
};

asIScriptContext* takeFrom(std::deque<asIScriptContext*>& pool, asIScriptEngine* engine)
{
    if (pool.empty())
        return createScriptContext(engine);
    asIScriptContext* context = pool.back();
    pool.pop_back();
    return context;
}

// A cached context may serve again unless it is suspended, broken, or still running further up this thread.
bool reusable(asIScriptContext* context)
{
    const asEContextState state = context->GetState();
    return state != asEXECUTION_SUSPENDED && state != asEXECUTION_ACTIVE && state < asEXECUTION_ERROR;
}

// The same function as last time on this thread: its cached context, prepared. Null for another function, or when
// that context is still running further up the stack (Prepare then refuses and changes nothing; the cache search
// finds it busy and hands out a pooled one). Only server functions are ever remembered.
asIScriptContext* rememberedFor(asIScriptFunction* function)
{
    const script_detail::RememberedContext& last = script_detail::rememberedContext;
    return function == last.function && last.context->Prepare(function) >= 0 ? last.context : nullptr;
}

const char* stateName(int state)
{
    switch (state) {
    case asEXECUTION_SUSPENDED: return "suspended";
    case asEXECUTION_ABORTED: return "aborted";
    case asEXECUTION_EXCEPTION: return "exception";
    default: return "not run";
    }
}

} // namespace

constinit thread_local script_detail::RememberedContext script_detail::rememberedContext;

asIScriptContext* createScriptContext(asIScriptEngine* engine)
{
    if (!engine)
        return nullptr;
    asIScriptContext* context = nullptr;
    {
        const std::lock_guard<std::mutex> creating(contextCreation);
        context = engine->CreateContext();
    }
    if (context)
        context->SetExceptionCallback(asFUNCTION(exceptionCallback), nullptr, asCALL_CDECL);
    return context;
}

void installThreadContextHooks()
{
    static EngineContexts contexts;
    threadContextHooks.install(&contexts);
}

asIScriptContext* acquireScriptContext(asIScriptFunction* function, bool& pooled)
{
    pooled = false;
    if (!function)
        return nullptr;
    ThreadData& data = threadData();
    if (asIScriptContext* remembered = rememberedFor(function))
        return remembered;
    auto found = data.contextCache.find(function->GetId());
    asIScriptContext* context = nullptr;
    if (found != data.contextCache.end() && reusable(found->second)) {
        context = found->second;
        remember(function, context);
    } else if (found == data.contextCache.end() && data.contextCache.size() < contextCacheLimit) {
        context = createScriptContext(scriptState.serverEngine);
        if (!context)
            return nullptr;
        data.contextCache.emplace(function->GetId(), context);
        remember(function, context);
    } else {
        context = takeServerContext();
        if (!context)
            return nullptr;
        pooled = true;
    }
    // A failed preparation shows when Execute fails.
    context->Prepare(function);
    return context;
}

asIScriptContext* takeServerContext() { return takeFrom(threadData().serverContextPool, scriptState.serverEngine); }
asIScriptContext* takeClientContext() { return takeFrom(threadData().clientContextPool, scriptState.clientEngine); }

void releaseScriptContext(asIScriptContext* context)
{
    if (!context)
        return;
    context->Unprepare();
    threadData().serverContextPool.push_back(context);
}

void releaseClientContext(asIScriptContext* context)
{
    if (context)
        threadData().clientContextPool.push_back(context);
}

void passBorrowedObject(asIScriptContext* context, unsigned index, void* object)
{
    int typeId = 0;
    context->GetFunction()->GetParam(index, &typeId);
    if (object && (typeId & asTYPEID_OBJHANDLE)) {
        asIScriptEngine* engine = context->GetEngine();
        asITypeInfo* type = cachedTypeInfo(engine, typeId);
        if (type && !(type->GetFlags() & asOBJ_NOCOUNT))
            engine->AddRefScriptObject(object, type);
    }
    context->SetArgAddress(index, object);
}

void HookCall::find()
{
    client = function->GetEngine() != scriptState.serverEngine;
    if (client) {
        context = takeClientContext();
        prepared = context && context->Prepare(function) >= 0;
    } else {
        context = acquireScriptContext(function, pooled);
        prepared = context && context->GetState() == asEXECUTION_PREPARED;
        serverRun = prepared;
    }
    toSettle = pooled || client;
}

void HookCall::settle()
{
    // A failed call leaves its stack frames in the context: clean them while the engine surely still exists.
    if (failed)
        context->Unprepare();
    if (client)
        releaseClientContext(context);
    else if (pooled)
        releaseScriptContext(context);
}

bool HookCall::executeOther()
{
    if (!prepared) {
        if (function)
            logError("Script function %s::%s could not be prepared\n", function->GetModuleName(),
                     function->GetDeclaration(true, false, false));
        return false;
    }
    const int result = runScript(context);
    return result == asEXECUTION_FINISHED || failure(result);
}

bool HookCall::failure(int result)
{
    failed = true;
    toSettle = true;
    // An exception has been reported by the context's callback as it happened.
    if (result != asEXECUTION_EXCEPTION)
        logError("Script function %s::%s did not finish (%s)\n", function->GetModuleName(),
                 function->GetDeclaration(true, false, false), stateName(result));
    return false;
}

SpareContext::SpareContext(bool serverSide) : server(serverSide)
{
    ThreadData& data = threadData();
    context = server ? data.spareServerContext : data.spareClientContext;
    if (context && context->GetState() != asEXECUTION_ACTIVE)
        return;
    // Busy further up this thread, or never created because the thread was set up before the engines existed.
    context = server ? takeServerContext() : takeClientContext();
    borrowed = true;
}

SpareContext::~SpareContext()
{
    if (!borrowed)
        return;
    if (server)
        releaseScriptContext(context);
    else
        releaseClientContext(context);
}
