// The limits of a limited script run: a deadline and bounds on the objects of one type and on the collector's
// objects, checked from the line callback, and the byte budget that strings and arrays charge.
#include "script/script_limits.h"

#include <angelscript.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "foundation/string_helpers.h"
#include "script/internal/script_exception_report.h"

using namespace AngelScript;

namespace {

// A test hook: QUORVANE_TEST_SCRIPT_SECONDS=N cuts every limit to N seconds, so that end-to-end tests of scripts that
// never end do not wait for the full limits. 0 (no cap) without the variable.
long long testTimeCapMs()
{
    const char* value = std::getenv("QUORVANE_TEST_SCRIPT_SECONDS");
    const double seconds = value ? double(parseFloat(std::string_view(value))) : 0.0;
    return seconds > 0 ? (long long)(seconds * 1000.0) : 0;
}

// Set before scripts run, read by whichever thread runs a limited script.
std::atomic<long long> timeCapMs{testTimeCapMs()};

// The clock is read every so many callbacks: a loop iteration costs a callback, and reading the clock in each would
// slow a long map script for nothing.
constexpr unsigned clockEvery = 64;

void lineCallback(asIScriptContext* context, ScriptRunLimit* limit)
{
    limit->check(context);
}

std::string secondsText(std::chrono::milliseconds time)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", double(time.count()) / 1000.0);
    return text;
}

std::string mebibytesText(size_t bytes) { return std::to_string(bytes >> 20); }

} // namespace

constinit thread_local ScriptRunLimit* script_detail::activeRunLimit = nullptr;

void capScriptTimeLimits(std::chrono::milliseconds cap)
{
    timeCapMs.store(cap.count(), std::memory_order_relaxed);
}

std::chrono::milliseconds cappedTimeLimit(std::chrono::milliseconds limit)
{
    const long long cap = timeCapMs.load(std::memory_order_relaxed);
    return cap > 0 && cap < limit.count() ? std::chrono::milliseconds(cap) : limit;
}

int typeUserCount(asITypeInfo* type)
{
    const int users = type->AddRef() - 1;
    type->Release();
    return users;
}

unsigned collectedObjectCount(asIScriptEngine* engine)
{
    asUINT current = 0;
    engine->GetGCStatistics(&current);
    return current;
}

ScriptRunLimit::ScriptRunLimit(asIScriptContext* limited, std::chrono::milliseconds limit, size_t byteLimit,
                               ScriptStopReport stopReport)
    : context(limited), allowed(cappedTimeLimit(limit)), bytesAllowed(byteLimit), bytesLeft(byteLimit),
      report(stopReport), outer(script_detail::activeRunLimit)
{
    deadline = std::chrono::steady_clock::now() + allowed;
    script_detail::activeRunLimit = this;
    if (!context)
        return;
    collectedAtStart = collectedObjectCount(context->GetEngine());
    context->SetLineCallback(asFUNCTION(lineCallback), this, asCALL_CDECL);
}

ScriptRunLimit::~ScriptRunLimit()
{
    script_detail::activeRunLimit = outer;
    if (context)
        context->ClearLineCallback();
}

bool ScriptRunLimit::charge(size_t bytes)
{
    // An inner run's bytes are the outer run's too: every budget of the chain must have room.
    for (ScriptRunLimit* limit = this; limit; limit = limit->outer) {
        if (bytes <= limit->bytesLeft)
            continue;
        // The native that asked raises "Out of memory", which the context's callback logs with its line; a script
        // that catches it is aborted at its next line.
        if (!limit->exceeded())
            limit->reason = "it took more than " + mebibytesText(limit->bytesAllowed) + " MiB for strings and arrays";
        return false;
    }
    for (ScriptRunLimit* limit = this; limit; limit = limit->outer)
        limit->bytesLeft -= bytes;
    return true;
}

void ScriptRunLimit::check(asIScriptContext* running)
{
    if (exceeded()) {
        // Stopped already (aborted, or out of bytes while the script caught the exception): end it for good.
        if (!aborted) {
            aborted = true;
            running->Abort();
        }
        return;
    }
    if (++calls % clockEvery == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            stop(running, "it ran for more than " + secondsText(allowed) + " seconds");
            return;
        }
        // A statement adds a handful of objects at most (a large array of them meets the type limit below), so a
        // check every so many callbacks passes the bound by little.
        checkCollected(running);
        if (exceeded())
            return;
    }
    // Every script object runs its constructor when it is made, and a constructor call passes here: the users of
    // its type are checked as each one is made.
    asIScriptFunction* function = running->GetFunction();
    if (asITypeInfo* type = function ? function->GetObjectType() : nullptr)
        checkTypeUsers(running, type);
}

void ScriptRunLimit::checkTypeUsers(asIScriptContext* running, asITypeInfo* type)
{
    if (typeUserCount(type) <= scriptTypeUserLimit)
        return;
    stop(running, "it made more than " + std::to_string(scriptTypeUserLimit) + " objects of type '" +
                      type->GetName() + "'");
}

void ScriptRunLimit::checkCollected(asIScriptContext* running)
{
    const unsigned now = collectedObjectCount(running->GetEngine());
    if (now <= collectedAtStart || now - collectedAtStart <= scriptGcObjectLimit)
        return;
    stop(running, "it gave the garbage collector more than " + std::to_string(scriptGcObjectLimit) + " objects");
}

void ScriptRunLimit::stop(asIScriptContext* running, std::string text)
{
    reason = std::move(text);
    // The callback runs at the script's current line: the report names it, as an exception's report would.
    if (report == ScriptStopReport::asException)
        reportScriptStop(running, ("Script stopped: " + reason).c_str());
    aborted = true;
    running->Abort();
}
