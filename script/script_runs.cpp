// Every thread that runs scripts has one slot: per engine, whether it is inside a run and how deeply it nests.
// A run announces itself in its slot and then looks at the engine's collecting flag; the collector raises that
// flag and then looks at every slot. Both sides use sequentially consistent operations, so at least one of them
// sees the other and backs off.
#include "script/script_runs.h"

#include <angelscript.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "script/script_engines.h"

using namespace AngelScript;

namespace {

constexpr int engineCount = 2; // the server and the client engine

struct RunSlot {
    std::atomic<bool> running[engineCount] = {};
    int depth[engineCount] = {}; // only its own thread touches it
};

std::mutex slotsLock; // guards `slots`; the collector holds it while it checks the slots and collects
std::vector<RunSlot*> slots;
std::atomic<bool> collecting[engineCount] = {};

// A thread's slot exists from its first run until it ends.
struct OwnSlot {
    RunSlot slot;
    OwnSlot()
    {
        std::lock_guard hold(slotsLock);
        slots.push_back(&slot);
    }
    ~OwnSlot()
    {
        std::lock_guard hold(slotsLock);
        slots.erase(std::find(slots.begin(), slots.end(), &slot));
    }
};

RunSlot& ownSlot()
{
    thread_local OwnSlot own;
    return own.slot;
}

int engineIndex(const asIScriptEngine* engine)
{
    if (engine && engine == serverEngine)
        return 0;
    if (engine && engine == clientEngine)
        return 1;
    return -1;
}

void enterRun(RunSlot& slot, int e)
{
    for (;;) {
        slot.running[e].store(true);
        if (!collecting[e].load())
            return;
        slot.running[e].store(false);
        while (collecting[e].load(std::memory_order_acquire))
            std::this_thread::yield();
    }
}

bool anyRunning(int e)
{
    return std::any_of(slots.begin(), slots.end(), [e](const RunSlot* s) { return s->running[e].load(); });
}

// How often the collector checks before it gives up for this step; each miss yields once.
constexpr int collectTries = 256;

// The engine index is a constant at each use: the hook's server runs pay for no index arithmetic.
template <int e>
int runOn(asIScriptContext* context)
{
    RunSlot& slot = ownSlot();
    if (slot.depth[e]++ == 0)
        enterRun(slot, e);
    const int result = context->Execute();
    if (--slot.depth[e] == 0)
        slot.running[e].store(false, std::memory_order_release);
    return result;
}
} // namespace

int runScript(asIScriptContext* context)
{
    switch (engineIndex(context->GetEngine())) {
    case 0: return runOn<0>(context);
    case 1: return runOn<1>(context);
    default: return context->Execute();
    }
}

int runServerScript(asIScriptContext* context) { return runOn<0>(context); }

bool collectGarbageBetweenRuns(asIScriptEngine* engine, unsigned flags)
{
    const int e = engineIndex(engine);
    if (e < 0) {
        if (engine)
            engine->GarbageCollect(flags);
        return engine != nullptr;
    }
    RunSlot& own = ownSlot();
    // Inside a run of this engine the collector would wait for itself.
    if (own.depth[e] > 0)
        return false;
    std::lock_guard hold(slotsLock);
    for (int i = 0; i < collectTries; ++i) {
        collecting[e].store(true);
        if (!anyRunning(e)) {
            // Script destructors the collector calls run nested on this thread, not behind the flag.
            ++own.depth[e];
            engine->GarbageCollect(flags);
            --own.depth[e];
            collecting[e].store(false, std::memory_order_release);
            return true;
        }
        collecting[e].store(false);
        std::this_thread::yield();
    }
    return false;
}
