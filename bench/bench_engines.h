// The script engines of the benchmarks: as a session makes them, with one server module built from a text.
#pragma once
#include <angelscript.h>

#include <cstdio>
#include <cstring>

#include "foundation/thread_data.h"
#include "script/script_engines.h"
#include "script/script_loader.h"

// Makes both engines with the registrars added so far, gives this thread its contexts and builds `source` as the
// server module `module`.
inline void setUpBenchEngines(const char* module, const char* source)
{
    setUpScriptEngines(false);
    initThreadData();
    AngelScript::asIScriptModule* built = serverEngine->GetModule(module, AngelScript::asGM_ALWAYS_CREATE);
    built->AddScriptSection(module, source, std::strlen(source));
    if (built->Build() < 0)
        std::fprintf(stderr, "bench script failed to build\n");
}
