// Limits on the scripts that run once and must come to an end: a map's makeMap, the global initialisers a module
// build runs, and the builds of the script test. A looping or recursing script must end with a clear error, not
// hang the program or abort it inside the script library.
#pragma once
#include <chrono>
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

// Every time limit is cut to this when set (not zero); tests shorten the waits this way. The environment variable
// QUORVANE_TEST_SCRIPT_SECONDS sets it at start (a test hook for end-to-end tests).
void capScriptTimeLimits(std::chrono::milliseconds cap);
std::chrono::milliseconds cappedTimeLimit(std::chrono::milliseconds limit);

// Arms a context for one limited run: a line callback aborts the context when the time is up, when the script
// makes too many objects of one type, or when it adds too many objects to its engine's collector. The context is
// left as it was found when this goes. One thread, on the stack of the code that executes the context:
//     ScriptRunLimit limit(context, mapScriptTimeLimit);
//     if (context->Execute() != asEXECUTION_FINISHED && limit.exceeded()) logError("... %s", limit.why().c_str());
class ScriptRunLimit {
public:
    ScriptRunLimit(AngelScript::asIScriptContext* context, std::chrono::milliseconds limit);
    ~ScriptRunLimit();
    ScriptRunLimit(const ScriptRunLimit&) = delete;
    ScriptRunLimit& operator=(const ScriptRunLimit&) = delete;

    // True when this limit aborted the context; `why` then says which one, in words for the log.
    bool exceeded() const { return !reason.empty(); }
    const std::string& why() const { return reason; }

    // The line callback's work (public for the callback only).
    void check(AngelScript::asIScriptContext* context);

private:
    void stop(AngelScript::asIScriptContext* context, std::string text);
    void checkTypeUsers(AngelScript::asIScriptContext* context, AngelScript::asITypeInfo* type);
    void checkCollected(AngelScript::asIScriptContext* context);

    AngelScript::asIScriptContext* context;
    std::chrono::steady_clock::time_point deadline;
    std::chrono::milliseconds allowed;
    unsigned calls = 0;
    unsigned collectedAtStart = 0; // the collector's objects when the run began: only what the run adds counts
    std::string reason;
};

// How many users (references) a type has now, by the count its AddRef returns.
int typeUserCount(AngelScript::asITypeInfo* type);

// How many objects the engine's garbage collector holds now (live and garbage alike).
unsigned collectedObjectCount(AngelScript::asIScriptEngine* engine);
