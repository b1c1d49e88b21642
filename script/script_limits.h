// Limits on the scripts that run once and must come to an end: a map's makeMap, the global initialisers a module
// build runs, the builds of the script test, and every run of the client (interface) engine. A looping, recursing
// or ever-allocating script must end with a clear error, not hang the program or abort it inside the script library.
#pragma once
#include <chrono>
#include <cstddef>
#include <limits>
#include <string>

namespace AngelScript {
class asIScriptContext;
class asIScriptEngine;
class asITypeInfo;
}

// Nested script calls a context may make before "Stack overflow" ends the script (set on both engines). The library
// grows its call stack in a way that costs quadratic time in the depth: 2000 calls take a tenth of a second.
inline constexpr unsigned scriptCallStackLimit = 2000;

// Live objects of one script type a limited script may make. The library counts the users of a type and asserts
// (ending the process) at a million; a limited run stops well before.
inline constexpr int scriptTypeUserLimit = 500000;

// Garbage-collected script objects (those that can hold handles) a limited script may add to its engine's collector.
// The collector frees a chain of handles in time quadratic in its length: 10,000 linked objects take over a second,
// 20,000 five, a few hundred thousand hours, at the session's forced collection or at the engines' release. This
// bound keeps what a limited script leaves clearable in about a second.
inline constexpr unsigned scriptGcObjectLimit = 10000;

// How long a map's makeMap and one module's global initialisers may run.
inline constexpr std::chrono::seconds mapScriptTimeLimit{60};
inline constexpr std::chrono::seconds globalInitTimeLimit{10};

// One run of the client engine (an interface module's init or tick, an event handler, a drawn element's method):
// the frame waits for it, so a script that never ends would freeze the window. The default interface's slowest run
// (a module's init under the sanitizers) takes a fraction of this.
inline constexpr std::chrono::seconds clientRunTimeLimit{5};
// The string and array bytes one client run may take, counted as they are made or grown (what the run frees is not
// given back: a run that needs this much is a runaway). A script that doubles a string each step reaches any
// machine's memory within a second, long before its time limit.
inline constexpr size_t clientRunByteLimit = size_t(64) << 20;
inline constexpr size_t noScriptByteLimit = std::numeric_limits<size_t>::max();

// Every time limit is cut to this when set (not zero); tests shorten the waits this way. The environment variable
// QUORVANE_TEST_SCRIPT_SECONDS sets it at start (a test hook for end-to-end tests).
void capScriptTimeLimits(std::chrono::milliseconds cap);
std::chrono::milliseconds cappedTimeLimit(std::chrono::milliseconds limit);

// How a limit that stops its run tells of it.
enum class ScriptStopReport {
    byCaller, // the caller logs `why()` in its own words
    asException, // logged at once as a script exception of the stopped line ("Script Exception: ..."), with its stack
};

// Arms a context for one limited run: a line callback aborts the context when the time is up, when the script
// makes too many objects of one type, or when it adds too many objects to its engine's collector; a string or
// array that would take the run past its byte budget raises the script exception "Out of memory" instead. The
// context is left as it was found when this goes. Arming and the callback allocate nothing and take no lock. One
// thread, on the stack of the code that executes the context (limits nest: an inner run's bytes count for the
// outer run too):
//     ScriptRunLimit limit(context, mapScriptTimeLimit);
//     if (context->Execute() != asEXECUTION_FINISHED && limit.exceeded()) logError("... %s", limit.why().c_str());
class ScriptRunLimit {
public:
    ScriptRunLimit(AngelScript::asIScriptContext* context, std::chrono::milliseconds limit,
                   size_t byteLimit = noScriptByteLimit, ScriptStopReport report = ScriptStopReport::byCaller);
    ~ScriptRunLimit();
    ScriptRunLimit(const ScriptRunLimit&) = delete;
    ScriptRunLimit& operator=(const ScriptRunLimit&) = delete;

    // True when this limit stopped the run; `why` then says which one, in words for the log.
    bool exceeded() const { return !reason.empty(); }
    const std::string& why() const { return reason; }

    // The line callback's work (public for the callback only).
    void check(AngelScript::asIScriptContext* context);
    // chargeScriptBytes' work: false once the budget is spent.
    bool charge(size_t bytes);

private:
    void stop(AngelScript::asIScriptContext* context, std::string text);
    void checkTypeUsers(AngelScript::asIScriptContext* context, AngelScript::asITypeInfo* type);
    void checkCollected(AngelScript::asIScriptContext* context);

    AngelScript::asIScriptContext* context;
    std::chrono::steady_clock::time_point deadline;
    std::chrono::milliseconds allowed;
    unsigned calls = 0;
    unsigned collectedAtStart = 0; // the collector's objects when the run began: only what the run adds counts
    size_t bytesAllowed;
    size_t bytesLeft;
    ScriptStopReport report;
    bool aborted = false;
    ScriptRunLimit* outer; // the limit of the run this one is nested in, on this thread
    std::string reason;
};

namespace script_detail {
// The innermost limited run of this thread; null outside limited runs.
extern constinit thread_local ScriptRunLimit* activeRunLimit;
}

// Charges `bytes` of new string or array room to the calling thread's limited run: false when that would take the
// run past its byte budget (the caller then makes nothing and raises "Out of memory"). Always true outside limited
// runs. Costs a thread-local load and a compare: strings call it on every growth.
inline bool chargeScriptBytes(size_t bytes)
{
    ScriptRunLimit* limit = script_detail::activeRunLimit;
    return !limit || limit->charge(bytes);
}

// How many users (references) a type has now, by the count its AddRef returns.
int typeUserCount(AngelScript::asITypeInfo* type);

// How many objects the engine's garbage collector holds now (live and garbage alike).
unsigned collectedObjectCount(AngelScript::asIScriptEngine* engine);
