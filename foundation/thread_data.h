// The per-thread record: what each thread keeps for itself and never shares.
#pragma once
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/named_values.h"
#include "foundation/upward_link.h"

namespace AngelScript {
class asIScriptContext;
}
class BitStream;
class SystemLockable;
struct ThreadLockRecord;

// One per thread, in thread-local storage: no lock is ever needed to touch it. Code on a thread uses script
// contexts, the scratch stream, formulas and reader/writer locks only between initThreadData and freeThreadData.
struct ThreadData {
    // Script contexts (filled and used by the script host through the hooks below).
    std::map<int, AngelScript::asIScriptContext*> contextCache; // by script function id, at most 127 entries
    std::deque<AngelScript::asIScriptContext*> serverContextPool;
    std::deque<AngelScript::asIScriptContext*> clientContextPool;

    int processingIndex = -1;     // a system-processing thread's index; -1 elsewhere
    long long counterSample = 0;  // the last performance-counter reading of this thread's timers
    double counterFrequency = 0;  // counts per second
    long long rawCounterFrequency = 0;

    BitStream* scratchStream = nullptr; // reset and refilled for every outgoing message built on this thread

    AngelScript::asIScriptContext* spareClientContext = nullptr;
    AngelScript::asIScriptContext* spareServerContext = nullptr;

    SystemLockable* homeSystem = nullptr; // the system a processing thread ticks now; null at all other times
    int lockRecordTop = 0;
    float tickTimeStep = 0;               // game time since this processing thread's previous pass
    std::mt19937* random = nullptr;       // created by the random generator's registered init callback
    int savedHomeCount = 0;               // home lock depth given up for a foreign system lock

    std::vector<float> formulaStack; // the formula evaluator's value stack; keeps its storage between calls
    NameSpaces* formulaNameSpaces = nullptr;

    ThreadLockRecord* lockRecords = nullptr; // 16 records, allocated at the first RWLock use; kept across re-inits
    int foreignLockCount = 0;

    std::wstring translateBuffer;
};

namespace thread_data_detail {
// The calling thread's record once it has been reached; null before. A plain pointer with a constant initial value
// reads with one load and no set-up test, where the record itself (maps and pools) needs a guarded first use.
extern constinit thread_local ThreadData* reachedRecord;
ThreadData& firstUse(); // makes the record, remembers it and returns it
}

// The calling thread's record.
inline ThreadData& threadData()
{
    ThreadData* const record = thread_data_detail::reachedRecord;
    return record ? *record : thread_data_detail::firstUse();
}

void initThreadData();
void freeThreadData();

// A pair of per-thread set-up and release callbacks, run by initThreadData and freeThreadData in registry order.
struct ThreadVarFuncs {
    void (*init)();
    void (*free)();
};
// Inserts a pair at `index` (callers append at the current count). Filled at start-up, before the threads start.
void addThreadVarFuncs(const ThreadVarFuncs& funcs, int index);
int threadVarFuncsCount();

// How the record gets and gives back script contexts. The default knows no script engines: no contexts, nothing
// to clean up.
class ThreadContextHooks {
public:
    virtual ~ThreadContextHooks() = default;
    // Null while that engine does not exist.
    virtual AngelScript::asIScriptContext* createServerContext() { return nullptr; }
    virtual AngelScript::asIScriptContext* createClientContext() { return nullptr; }
    virtual void releaseContext(AngelScript::asIScriptContext* context) {}
    // Run last by freeThreadData: frees what the script library keeps per thread (a thread that ran scripts).
    virtual void threadCleanup() {}
};
// Installed by the script library: at its registration, and again whenever it makes the script engines.
extern UpwardLink<ThreadContextHooks> threadContextHooks;
