// The limits of a limited script run: a deadline and a bound on the objects of one type, checked from the line
// callback.
#include "script/script_limits.h"

#include <angelscript.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "foundation/string_helpers.h"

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

} // namespace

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

ScriptRunLimit::ScriptRunLimit(asIScriptContext* limited, std::chrono::milliseconds limit)
    : context(limited), allowed(cappedTimeLimit(limit))
{
    deadline = std::chrono::steady_clock::now() + allowed;
    if (!context)
        return;
    collectedAtStart = collectedObjectCount(context->GetEngine());
    context->SetLineCallback(asFUNCTION(lineCallback), this, asCALL_CDECL);
}

ScriptRunLimit::~ScriptRunLimit()
{
    if (context)
        context->ClearLineCallback();
}

void ScriptRunLimit::check(asIScriptContext* running)
{
    if (exceeded())
        return; // aborted already: the context stops at its next chance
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
    running->Abort();
}
