// Per-thread records in thread-local storage, and the registry of per-thread set-up callbacks.
#include "foundation/thread_data.h"

#include <vector>

ThreadContextHooks threadContextHooks;

namespace {
thread_local ThreadData currentThreadData;

AngelScript::asIScriptContext* newContext(AngelScript::asIScriptContext* (*create)())
{
    return create ? create() : nullptr;
}

void releaseContext(AngelScript::asIScriptContext*& context)
{
    if (context && threadContextHooks.releaseContext)
        threadContextHooks.releaseContext(context);
    context = nullptr;
}

void releaseContexts(ThreadData& d)
{
    releaseContext(d.spareServerContext);
    releaseContext(d.spareClientContext);
    for (auto* pool : {&d.serverContextPool, &d.clientContextPool}) {
        for (AngelScript::asIScriptContext*& context : *pool)
            releaseContext(context);
        pool->clear();
    }
    for (auto& cached : d.contextCache)
        releaseContext(cached.second);
    d.contextCache.clear();
}
std::vector<ThreadVarFuncs>& varFuncs()
{
    static std::vector<ThreadVarFuncs> registry;
    return registry;
}
}

ThreadData& threadData() { return currentThreadData; }

void addThreadVarFuncs(const ThreadVarFuncs& funcs, int index)
{
    auto& r = varFuncs();
    if (index < 0 || size_t(index) > r.size())
        index = int(r.size());
    r.insert(r.begin() + index, funcs);
}

int threadVarFuncsCount() { return int(varFuncs().size()); }

void initThreadData()
{
    ThreadData& d = currentThreadData;
    d.rawCounterFrequency = 1000000000LL; // steady_clock counts nanoseconds
    d.counterFrequency = 1e9;
    if (d.formulaNameSpaces || d.spareServerContext || d.spareClientContext)
        freeThreadData();
    // Null while an engine does not exist yet; the pools then create contexts on demand.
    d.spareServerContext = newContext(threadContextHooks.createServerContext);
    d.spareClientContext = newContext(threadContextHooks.createClientContext);
    d.formulaStack.clear();
    d.formulaNameSpaces = new NameSpaces;
    for (const auto& f : varFuncs())
        if (f.init)
            f.init();
}

void freeThreadData()
{
    ThreadData& d = currentThreadData;
    for (const auto& f : varFuncs())
        if (f.free)
            f.free();
    releaseContexts(d);
    delete d.formulaNameSpaces;
    d.formulaNameSpaces = nullptr;
    d.formulaStack.clear();
    d.homeSystem = nullptr;
    if (threadContextHooks.threadCleanup)
        threadContextHooks.threadCleanup();
}
