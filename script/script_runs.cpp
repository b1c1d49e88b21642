// The collector's list of run slots, the back-off of a run that met a collection, and the collection itself.
#include "script/script_runs.h"

#include <angelscript.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "script/script_engines.h"
#include "script/script_limits.h"
#include "script/script_state.h"

using namespace AngelScript;
using script_detail::RunSlot;

constinit thread_local RunSlot script_detail::runSlot;

namespace {

std::mutex slotsLock; // guards `slots`; the collector holds it while it checks the slots and collects
std::vector<RunSlot*> slots;

// The calling thread's slot in the list, from its first run until the thread ends.
struct Listing {
    Listing()
    {
        std::lock_guard hold(slotsLock);
        slots.push_back(&script_detail::runSlot);
        script_detail::runSlot.listed = true;
    }
    ~Listing()
    {
        std::lock_guard hold(slotsLock);
        slots.erase(std::find(slots.begin(), slots.end(), &script_detail::runSlot));
        script_detail::runSlot.listed = false;
    }
};

int engineIndex(const asIScriptEngine* engine)
{
    if (engine && engine == scriptState.serverEngine)
        return 0;
    if (engine && engine == scriptState.clientEngine)
        return 1;
    return -1;
}

bool anyRunning(int e)
{
    return std::any_of(slots.begin(), slots.end(), [e](const RunSlot* s) { return s->running[e].load(); });
}

// How often the collector checks before it gives up for this step; each miss yields once.
constexpr int collectTries = 256;
} // namespace

void script_detail::listRunSlot()
{
    thread_local Listing listing;
    (void)listing;
}

void script_detail::waitOutCollection(RunSlot& slot, int e)
{
    do {
        slot.running[e].store(false);
        while (scriptState.collecting[e].load(std::memory_order_acquire))
            std::this_thread::yield();
        slot.running[e].store(true);
    } while (scriptState.collecting[e].load());
}

namespace {

// The interface's scripts come with mods and run on the GUI worker, which the frame waits for: every run is limited,
// so that an endless loop or allocation costs the run, not the program. The limit is armed inside the run: it reads
// the collector's count, which a collection on another thread changes.
int runClientScript(asIScriptContext* context)
{
    script_detail::enterRun<1>();
    int result;
    {
        ScriptRunLimit limit(context, clientRunTimeLimit, clientRunByteLimit, ScriptStopReport::asException);
        result = context->Execute();
        if (limit.exceeded())
            result = asEXECUTION_ABORTED;
    }
    script_detail::leaveRun<1>();
    return result;
}

} // namespace

int runScript(asIScriptContext* context)
{
    switch (engineIndex(context->GetEngine())) {
    case 0: return script_detail::runOn<0>(context);
    case 1: return runClientScript(context);
    default: return context->Execute();
    }
}

bool collectGarbageBetweenRuns(asIScriptEngine* engine, unsigned flags)
{
    const int e = engineIndex(engine);
    if (e < 0) {
        if (engine)
            engine->GarbageCollect(flags);
        return engine != nullptr;
    }
    RunSlot& own = script_detail::runSlot;
    // Inside a run of this engine the collector would wait for itself.
    if (own.depth[e] > 0)
        return false;
    // Listed before the list's lock is taken: a destructor the collection calls may run a script of the other
    // engine as this thread's first run, and listing the slot then would wait for the lock this thread holds.
    if (!own.listed)
        script_detail::listRunSlot();
    std::lock_guard hold(slotsLock);
    for (int i = 0; i < collectTries; ++i) {
        scriptState.collecting[e].store(true);
        if (!anyRunning(e)) {
            // Script destructors the collector calls run nested on this thread, not behind the flag.
            ++own.depth[e];
            engine->GarbageCollect(flags);
            --own.depth[e];
            scriptState.collecting[e].store(false, std::memory_order_release);
            return true;
        }
        scriptState.collecting[e].store(false);
        std::this_thread::yield();
    }
    return false;
}
