// Every run of the client engine is held to its limits; arming them allocates nothing: 100 runs of a looping script
// after the first, counted by this program's own operator new and by the script library's memory functions.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <atomic>
#include <cstdlib>

#include "foundation/thread_data.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_runs.h"
#include "script/script_state.h"
#include "tests/support/counted_new.h"

using namespace AngelScript;

namespace {

std::atomic<size_t> libraryAllocations{0};

void* countedAlloc(size_t size)
{
    libraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}

TEST(ClientRuns, AreLimitedWithoutAllocating)
{
    createScriptEngines(false);
    freeThreadData(); // set up again: this thread's spare contexts come from the new engines
    initThreadData();
    // The library's memory is malloc's either way: switching the functions while it holds memory frees nothing wrong.
    asSetGlobalMemoryFunctions(countedAlloc, std::free);
    asIScriptModule* module = scriptState.clientEngine->GetModule("counted", asGM_ALWAYS_CREATE);
    module->AddScriptSection("counted", "int sum(int from) {\n"
                                        "  int s = from;\n"
                                        "  for (int i = 0; i < 200; i++) s += i;\n"
                                        "  return s;\n"
                                        "}\n");
    ASSERT_GE(module->Build(), 0);
    asIScriptFunction* sum = module->GetFunctionByName("sum");
    asIScriptContext* context = createScriptContext(scriptState.clientEngine);
    auto run = [&] {
        context->Prepare(sum);
        context->SetArgDWord(0, 1);
        return runScript(context) == asEXECUTION_FINISHED && context->GetReturnDWord() == 19901u;
    };
    EXPECT_TRUE(run()); // the first run may set up the context's stack
    const size_t before = qvtest::allocations.load(), libraryBefore = libraryAllocations.load();
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(run());
    EXPECT_EQ(qvtest::allocations.load() - before, 0u);
    EXPECT_EQ(libraryAllocations.load() - libraryBefore, 0u);
    context->Release();
    asSetGlobalMemoryFunctions(std::malloc, std::free);
    freeThreadData();
    releaseScriptEngines();
}

} // namespace
