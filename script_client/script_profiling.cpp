// Script sections of the main-loop profiler: a script names a section and times its own spans in it. Hooks run
// on several threads at once, so each thread keeps the starts of its open spans itself and hands the profiler
// only finished spans.
#include "script_client/internal/script_profiling.h"

#include <angelscript.h>

#include <array>

#include "app/app_state.h"
#include "app/process_state.h"
#include "foundation/profiler.h"
#include "foundation/timer.h"
#include "script/script_string.h"

using namespace AngelScript;

namespace {

struct OpenSpan {
    int section;
    double start;
};

// Deeper nesting than this is not timed; a leave without its enter is ignored.
constexpr int maxOpenSpans = 32;
thread_local std::array<OpenSpan, maxOpenSpans> openSpans;
thread_local int openSpanCount = 0;

int makeProfileGroup(const ScriptString& name) { return appState.mainProfiler ? appState.mainProfiler->section(name.narrow()) : -1; }

void profileEnter(int section)
{
    if (!appState.mainProfiler || section < 0 || openSpanCount == maxOpenSpans)
        return;
    openSpans[size_t(openSpanCount++)] = {section, counterSeconds()};
}

// Closes the innermost open span of that section; spans opened inside it and never left close with it.
void profileLeave(int section)
{
    for (int i = openSpanCount - 1; i >= 0; --i) {
        if (openSpans[size_t(i)].section != section)
            continue;
        if (appState.mainProfiler)
            appState.mainProfiler->add(section, counterSeconds() - openSpans[size_t(i)].start);
        openSpanCount = i;
        return;
    }
}

} // namespace

void registerScriptProfiling(asIScriptEngine* engine)
{
    engine->RegisterGlobalFunction("int makeProfileGroup(const string&)", asFUNCTION(makeProfileGroup),
                                   asCALL_CDECL);
    engine->RegisterGlobalFunction("void profileEnter(int)", asFUNCTION(profileEnter), asCALL_CDECL);
    engine->RegisterGlobalFunction("void profileLeave(int)", asFUNCTION(profileLeave), asCALL_CDECL);
}
