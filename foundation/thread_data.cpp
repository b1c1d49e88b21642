// Per-thread records in thread-local storage, and the registry of per-thread set-up callbacks.
#include "foundation/thread_data.h"

#include <vector>

#include "foundation/bit_stream.h"

namespace {
// Builds and tears down the calling thread's record, and keeps one process-wide list of callbacks
// that join in. initThreadData fills the record and then runs the init callbacks; freeThreadData
// runs the free callbacks first and then gives back what the record holds. Script contexts come
// and go only through threadContextHooks, so this code needs no script engine.
ThreadContextHooks noScriptEngines;
}
UpwardLink<ThreadContextHooks> threadContextHooks("threadContextHooks", "script", noScriptEngines);

namespace {
thread_local ThreadData currentThreadData;
std::vector<ThreadVarFuncs>& varFuncs()
{
    // Built on the first call, so a registration made during static initialisation elsewhere still
    // finds a live list.
    static std::vector<ThreadVarFuncs> registry;
    return registry;
}
}

namespace thread_data_detail {
constinit thread_local ThreadData* reachedRecord = nullptr;

ThreadData& firstUse()
{
    // From here on threadData() on this thread returns through the pointer and skips this call.
    reachedRecord = &currentThreadData;
    return currentThreadData;
}
}

void addThreadVarFuncs(const ThreadVarFuncs& funcs, int index)
{
    auto& r = varFuncs();
    // An index outside the list appends: with two pairs, 5 or -1 becomes 2, while 0 shifts both
    // back.
    if (index < 0 || size_t(index) > r.size())
        index = int(r.size());
    // No lock guards the list, and an insertion can move its storage under a thread that is
    // looping over it.
    r.insert(r.begin() + index, funcs);
}

int threadVarFuncsCount() { return int(varFuncs().size()); }

namespace {
void releaseContext(AngelScript::asIScriptContext*& context)
{
    if (context)
        threadContextHooks->releaseContext(context);
    context = nullptr;
}

void releasePool(std::deque<AngelScript::asIScriptContext*>& pool)
{
    for (auto*& context : pool)
        releaseContext(context);
    pool.clear();
}

void releaseCache(std::map<int, AngelScript::asIScriptContext*>& cache)
{
    for (auto& entry : cache)
        releaseContext(entry.second);
    cache.clear();
}

bool isSetUp(const ThreadData& d)
{
    // Both contexts may be null when no engine exists; the name spaces then still mark a finished
    // set-up.
    return d.spareServerContext || d.spareClientContext || d.formulaNameSpaces;
}
}

void initThreadData()
{
    ThreadData& d = currentThreadData;
    d.rawCounterFrequency = 1000000000LL; // steady_clock counts nanoseconds
    d.counterFrequency = double(d.rawCounterFrequency);
    // Set up a second time (the session does so once the engines exist): give the old contexts back first.
    if (isSetUp(d))
        freeThreadData();
    d.spareServerContext = threadContextHooks->createServerContext();
    d.spareClientContext = threadContextHooks->createClientContext();
    d.formulaStack.clear();
    d.formulaNameSpaces = new NameSpaces;
    if (d.scratchStream)
        deleteBitStream(d.scratchStream);
    d.scratchStream = newBitStream();
    // Run last, so the callbacks find the contexts, name spaces and scratch stream in place.
    for (const auto& f : varFuncs())
        if (f.init)
            f.init();
}

// The reader/writer lock records stay: they belong to the thread, not to one set-up.
void freeThreadData()
{
    ThreadData& d = currentThreadData;
    for (const auto& f : varFuncs())
        if (f.free)
            f.free();
    releaseContext(d.spareServerContext);
    releaseContext(d.spareClientContext);
    releasePool(d.serverContextPool);
    releasePool(d.clientContextPool);
    releaseCache(d.contextCache);
    delete d.formulaNameSpaces;
    // Cleared so that isSetUp turns false and a later initThreadData does not free again.
    d.formulaNameSpaces = nullptr;
    d.formulaStack.clear();
    deleteBitStream(d.scratchStream);
    d.scratchStream = nullptr;
    d.homeSystem = nullptr;
    threadContextHooks->threadCleanup();
}
