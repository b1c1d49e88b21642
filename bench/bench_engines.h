// Both script engines as a session makes them, with one server module "bench" built from the given text, for the
// benchmarks that run scripts.
#pragma once
#include <angelscript.h>

#include <cstdio>
#include <cstring>

#include "foundation/thread_data.h"
#include "script/script_engines.h"
#include "script/script_loader.h"
#include "script/script_state.h"

struct BenchEngines {
    explicit BenchEngines(const char* script)
    {
        setUpScriptEngines(false);
        initThreadData();
        AngelScript::asIScriptModule* module = scriptState.serverEngine->GetModule("bench", AngelScript::asGM_ALWAYS_CREATE);
        module->AddScriptSection("bench", script, std::strlen(script));
        if (module->Build() < 0)
            std::fprintf(stderr, "bench script failed to build\n");
    }
    ~BenchEngines()
    {
        releaseScriptEngines();
        initThreadData();
    }
    BenchEngines(const BenchEngines&) = delete;
    BenchEngines& operator=(const BenchEngines&) = delete;
};
