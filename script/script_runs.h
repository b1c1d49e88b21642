// Script runs and the script garbage collector of one engine never overlap. The collector reads the references of
// every collectable object (arrays, dictionaries, script objects) and frees what it finds unreachable, while
// running scripts change those same objects; neither side locks an object for the other. So every run of a
// context of the server or client engine goes through `runScript`, and the collector runs only while no thread
// runs a script of its engine.
#pragma once

#include <angelscript.h>

#include <atomic>

#include "script/script_state.h"

namespace script_detail {
// Every thread that runs scripts has one slot: per engine (0 the server, 1 the client), whether it is inside a run
// and how deeply it nests. A run announces itself in its slot and then looks at the engine's collecting flag; the
// collector raises that flag and then looks at every listed slot. Both sides use sequentially consistent
// operations, so at least one of them sees the other and backs off. The slot is a plain thread-local with constant
// initial values, so a run reaches it with no set-up test; the collector's list holds it from the thread's first
// run until the thread ends.
struct RunSlot {
    std::atomic<bool> running[2] = {};
    int depth[2] = {};   // only its own thread touches it
    bool listed = false; // in the collector's list
};
extern constinit thread_local RunSlot runSlot;

// Puts the calling thread's slot in the collector's list (once; it leaves when the thread ends).
void listRunSlot();
// A run that found the collector at work after announcing itself: withdraws, waits for the collection to end and
// announces itself again.
void waitOutCollection(RunSlot& slot, int engine);

// Made in line at every use: a hook's call pays for no call of its own around the run. Between enterRun and
// leaveRun the engine's collector does not run.
template <int engine>
[[gnu::always_inline]] inline void enterRun()
{
    RunSlot& slot = runSlot;
    if (slot.depth[engine]++ == 0) {
        if (!slot.listed)
            listRunSlot();
        slot.running[engine].store(true);
        if (scriptState.collecting[engine].load())
            waitOutCollection(slot, engine);
    }
}

template <int engine>
[[gnu::always_inline]] inline void leaveRun()
{
    RunSlot& slot = runSlot;
    if (--slot.depth[engine] == 0)
        slot.running[engine].store(false, std::memory_order_release);
}

template <int engine>
[[gnu::always_inline]] inline int runOn(AngelScript::asIScriptContext* context)
{
    enterRun<engine>();
    const int result = context->Execute();
    leaveRun<engine>();
    return result;
}
} // namespace script_detail

// Executes the prepared context. The thread's first run of that engine (not a nested one) waits while the
// engine's garbage is being collected. Returns what the context's Execute returned, except that a run of the client
// engine is held to the client run limits (script_limits.h) and returns asEXECUTION_ABORTED when they stopped it:
// the stop has been logged with the script's line then, and the caller should not run that script again.
int runScript(AngelScript::asIScriptContext* context);
// The same for a context that the caller knows to be of the server engine (a hook's cached context): the engine is
// not asked for again, and the run is made in line.
[[gnu::always_inline]] inline int runServerScript(AngelScript::asIScriptContext* context) { return script_detail::runOn<0>(context); }

// One garbage-collection call with these AngelScript flags, made only while no other thread runs a script of the
// engine: new runs wait until it ends. Runs that are under way are never waited for (one of them may wait for a
// lock that a thread about to start a run holds); when runs keep overlapping for a while the call is skipped and
// false returned, and the next step tries again. Engines other than the server and client engine collect at once.
bool collectGarbageBetweenRuns(AngelScript::asIScriptEngine* engine, unsigned flags);
