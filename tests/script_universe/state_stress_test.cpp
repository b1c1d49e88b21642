// Server scripts on four threads making, finding and reading named states of the same objects at once, as object
// hooks on the processing threads do. A state keeps its address however many are added, and the list changes only
// under the object's lock: in the sanitizer build (QV_SANITIZE) any read of a moved or freed list fails this test.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "foundation/foundation_state.h"
#include "foundation/system_lock.h"
#include "foundation/thread_data.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/script_universe/universe_scripts_fixture.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"
#include "universe/habitation.h"
#include "universe/hulled.h"

using namespace AngelScript;

namespace qvtest {
namespace {

// Each pass names states in another order, so that threads keep adding to the lists while others read them.
const char* const stressScript = R"(
int work(Object@ a, Object@ b, int seed) {
    int seen = 0;
    for (int i = 0; i < 400; ++i) {
        string name = "S" + ((i * 7 + seed * 13) % 160);
        State@ made = a.getState(name);
        if (made !is null && made.max >= 0)
            ++seen;
        b.setStateVals(name, 1, 2, 3, 4);
        float v, m, r, c;
        if (a.getStateVals(name, v, m, r, c))
            ++seen;
        State@ found = b.findState(name);
        if (found !is null && found.required == 3)
            ++seen;
        uint count = a.getStateCount();
        if (count > 0 && a.getStateName(uint(i) % count) !is null)
            ++seen;
    }
    return seen;
}
)";

class StateStress : public UniverseScripts {
protected:
    void SetUp() override
    {
        UniverseScripts::SetUp();
        wasSingleThreaded = foundationState.singleThreaded;
        foundationState.singleThreaded = false; // the object locks are real from here on
    }
    void TearDown() override
    {
        foundationState.singleThreaded = wasSingleThreaded;
        UniverseScripts::TearDown();
    }

    bool wasSingleThreaded = true;
};

TEST_F(StateStress, FourThreadsMakeAndReadStatesOfTheSameObjects)
{
    asIScriptModule* module = scriptState.serverEngine->GetModule("stress", asGM_ALWAYS_CREATE);
    module->AddScriptSection("stress", stressScript);
    ASSERT_GE(module->Build(), 0) << log();
    asIScriptFunction* work = module->GetFunctionByDecl("int work(Object@, Object@, int)");
    ASSERT_NE(work, nullptr);

    constexpr int threadCount = 4;
    std::atomic<int> finished{0};
    std::vector<int> results(threadCount, -1);
    std::vector<qvtest::TestThread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            initThreadData();
            {
                HookCall call(work);
                if (call) {
                    // Even threads work on the planet's states, odd ones on the ship's: both objects are shared.
                    passBorrowedObject(call.get(), 0, t % 2 ? static_cast<generic_object*>(ship) : planet);
                    passBorrowedObject(call.get(), 1, t % 2 ? static_cast<generic_object*>(planet) : ship);
                    call->SetArgDWord(2, asDWORD(t));
                    if (call.execute())
                        results[size_t(t)] = int(call->GetReturnDWord());
                }
            }
            freeThreadData();
            finished.fetch_add(1, std::memory_order_release);
        });
    }
    if (!waitUntil([&] { return finished.load(std::memory_order_acquire) == threadCount; })) {
        // The threads use this test's objects: leaving them running would only corrupt the next test.
        std::fputs("state stress: the script threads did not finish in time\n", stderr);
        std::abort();
    }
    for (qvtest::TestThread& thread : threads)
        thread.join();

    for (int t = 0; t < threadCount; ++t)
        EXPECT_EQ(results[size_t(t)], 4 * 400) << "thread " << t << " saw every state it made";
    for (int k = 0; k < 160; ++k) {
        const std::wstring name = L"S" + std::to_wstring(k);
        EXPECT_NE(planet->findState(name), nullptr) << k;
        EXPECT_NE(ship->findState(name), nullptr) << k;
    }
}

} // namespace
} // namespace qvtest
