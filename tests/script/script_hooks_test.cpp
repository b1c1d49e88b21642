// Function hooks, per-thread contexts, the call protocol and the exception report.
#include <angelscript.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "foundation/thread_data.h"
#include "script/function_hook.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_files.h"
#include "script/script_state.h"
#include "script/script_string.h"
#include "tests/script/script_host_fixture.h"
#include "tests/support/test_thread.h"

using namespace AngelScript;

namespace qvtest {
namespace {

// Checks how native code names a script function, finds it and calls it. A hook's text is split
// into module and function, resolved to a script function, and run through a HookCall on a context
// from the calling thread's cache or from its pool for that engine. The tests share two globals
// with native functions that scripts call: one receives the hook a script named, the other holds
// the function to re-enter. A thread other than the test's own sets up its thread data before its
// first call and frees it before it ends.
TEST(FunctionHookText, ParseSplitsAtTheFirstScope)
{
    // Only the first "::" separates: "a:::b" gives the module "a" and keeps the third colon in the
    // function ":b". An empty function part is accepted, an empty module part is not.
    struct Case {
        const char* text;
        bool valid;
        const char* module;
        const char* function;
    } cases[] = {
        {"planet::tick", true, "planet", "tick"},
        {"a:::b", true, "a", ":b"},
        {"m::", true, "m", ""},
        {"::tick", false, "", ""},
        {"tick", false, "", ""},
        {"a:b", false, "", ""},
        {nullptr, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        FunctionHook hook;
        hook.parse(c.text);
        EXPECT_EQ(hook.valid, c.valid);
        if (c.valid) {
            EXPECT_EQ(hook.module, c.module);
            EXPECT_EQ(hook.function, c.function);
        }
    }
}

// The registered functions return nothing to the script, so they leave the parsed hook here for
// the test to read.
FunctionHook lastHook;

// The active context is the one running the calling script; it is passed along so that a name
// without a module can be completed from the caller.
void hookFrom(const ScriptString& text) { lastHook.parseFromScript(text.narrow().c_str(), asGetActiveContext()); }
void hookFromHandle(const ScriptString* text) { lastHook.fromScriptString(text, asGetActiveContext()); }

// Calls the hook function again from native code, as an object hook whose script reaches native code would.
asIScriptFunction* reentered = nullptr;
// Script and native code alternate: depth(4) calls reenter(3), which calls depth(3), and so on
// until depth(0) returns 0. A failure at some level gives -100, which no correct sum here can
// equal.
int reenter(int depth)
{
    HookCall call(reentered);
    if (!call)
        return -100;
    call->SetArgDWord(0, asDWORD(depth));
    return call.execute() ? int(call->GetReturnDWord()) : -100;
}

// Adds to the host fixture's server engine the native functions that the test scripts call, and a
// shorthand for building a server script.
class ScriptHooks : public ScriptHostFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the registrations use the server engine; they in
        // turn must precede the first script that names these functions, or it would not compile.
        ScriptHostFixture::SetUp();
        scriptState.serverEngine->RegisterGlobalFunction("void hookFrom(const string &in)", asFUNCTION(hookFrom), asCALL_CDECL);
        scriptState.serverEngine->RegisterGlobalFunction("void hookFromHandle(const string@)", asFUNCTION(hookFromHandle),
                                             asCALL_CDECL);
        scriptState.serverEngine->RegisterGlobalFunction("int reenter(int)", asFUNCTION(reenter), asCALL_CDECL);
    }

    asIScriptFunction* build(const std::string& module, const std::string& text, const char* decl)
    {
        write("Game Data/scripts/server/" + module + ".as", text);
        loadScriptFile(scriptState.serverEngine, "Game Data/scripts/server/" + module + ".as");
        return function(module, decl);
    }
};

TEST_F(ScriptHooks, ScriptsNameFunctionsOfTheirOwnModule)
{
    asIScriptFunction* run = build("ship",
                                   "void run(const string &in t) { hookFrom(t); }\n"
                                   "void empty() {\n hookFrom(\"\"); }\n"
                                   "void none() { hookFromHandle(null); }\n",
                                   "void run(const string &in)");
    struct Case {
        const char* text;
        const char* module;
        const char* function;
    } cases[] = {{"::tick", "ship", "tick"}, {"tick", "ship", "tick"}, {"planet::tick", "planet", "tick"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared for each case, so that a hook left by the case before cannot satisfy the checks.
        lastHook = {};
        HookCall call(run);
        ScriptString* text = ScriptString::fromUtf8(c.text);
        call->SetArgAddress(0, text);
        ASSERT_TRUE(call.execute());
        // The argument was passed as a bare address, so the test keeps its reference until the
        // call has ended.
        text->release();
        EXPECT_TRUE(lastHook.valid);
        EXPECT_EQ(lastHook.module, c.module);
        EXPECT_EQ(lastHook.function, c.function);
    }
    HookCall(function("ship", "void empty()")).execute();
    // The last case above left a valid hook, so this shows that an empty string invalidates it.
    EXPECT_FALSE(lastHook.valid);
    EXPECT_NE(log().find("Function Hook Error: Empty String for Function Name\n  In \""), std::string::npos);
    EXPECT_NE(log().find("ship.as\", Line 3\n"), std::string::npos) << log();

    // Unlike the empty string, a null handle leaves the earlier hook as it was; its message is
    // looked for on standard output, not in the log.
    lastHook.parse("kept::hook");
    testing::internal::CaptureStdout();
    HookCall(function("ship", "void none()")).execute();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Function Hook Error: Null Handle for Function Name"),
              std::string::npos);
    EXPECT_EQ(lastHook.module, "kept");
}

TEST_F(ScriptHooks, ResolutionGivesTheReasonForNoFunction)
{
    build("planet", "bool onOwnerChange(int to) { return to > 0; }\n", "bool onOwnerChange(int)");
    FunctionHook hook;
    hook.parse("planet::onOwnerChange");
    // Starts at a value other than 0, so the check for 0 proves that a successful lookup writes
    // the code.
    int code = 1;
    EXPECT_NE(hook.getFunctionId("bool", scriptState.serverEngine, "(int)", &code), nullptr);
    EXPECT_EQ(code, 0);
    // The function exists but returns bool, so asking for void must find nothing: the whole
    // declaration has to match, not just the name.
    EXPECT_EQ(hook.getFunctionId("void", scriptState.serverEngine, "(int)", &code), nullptr);
    EXPECT_LT(code, 0);
    // The hook itself is still good here; the 300 characters of argument text alone cause the
    // refusal.
    EXPECT_EQ(hook.getFunctionId("bool", scriptState.serverEngine, std::string(300, ' ').c_str(), &code), nullptr);
    EXPECT_EQ(code, asERROR);
    EXPECT_EQ(hook.getFunctionId("bool", scriptState.serverEngine, nullptr, &code), nullptr);
    EXPECT_EQ(code, asINVALID_NAME);
    hook.parse("never::built");
    EXPECT_EQ(hook.getFunctionId("void", scriptState.serverEngine, "()", &code), nullptr);
    EXPECT_EQ(code, asNO_MODULE);
    hook.parse("::invalid");
    EXPECT_EQ(hook.getFunctionId("void", scriptState.serverEngine, "()", &code), nullptr);
    EXPECT_EQ(code, asINVALID_NAME);
}

TEST_F(ScriptHooks, EachThreadCachesAContextPerFunctionUpTo127)
{
    std::string text;
    for (int i = 0; i < 130; ++i)
        text += "int f" + std::to_string(i) + "() { return " + std::to_string(i) + "; }\n";
    build("many", text, "int f0()");
    ThreadData& data = threadData();
    for (int i = 0; i < 127; ++i) {
        SCOPED_TRACE(testing::Message() << "function f" << i);
        // Preset to the opposite of what is expected, so the check shows that the call sets it.
        bool pooled = true;
        asIScriptContext* context = acquireScriptContext(function("many", "int f" + std::to_string(i) + "()"), pooled);
        ASSERT_NE(context, nullptr);
        EXPECT_FALSE(pooled);
        // The context comes back already prepared for the function, so it can be executed at once.
        ASSERT_EQ(context->Execute(), asEXECUTION_FINISHED);
        EXPECT_EQ(int(context->GetReturnDWord()), i);
    }
    EXPECT_EQ(data.contextCache.size(), 127u);
    bool pooled = false;
    // f0 to f126 fill the 127 places, so the next function gets a borrowed context, which the
    // caller has to give back.
    asIScriptContext* extra = acquireScriptContext(function("many", "int f127()"), pooled);
    EXPECT_TRUE(pooled);
    ASSERT_EQ(extra->Execute(), asEXECUTION_FINISHED);
    // Counted while the borrowed context is out, so giving it back must add exactly one.
    const size_t idle = data.serverContextPool.size();
    releaseScriptContext(extra);
    EXPECT_EQ(data.serverContextPool.size(), idle + 1);
    // The same function again reuses its cached context.
    asIScriptContext* again = acquireScriptContext(function("many", "int f5()"), pooled);
    EXPECT_FALSE(pooled);
    EXPECT_EQ(again, data.contextCache[function("many", "int f5()")->GetId()]);
}

// The thread remembers the context of the hook it called last; releasing its data must forget it, or the same hook
// after a new set-up would run on a released context.
TEST_F(ScriptHooks, AHookAfterItsThreadIsSetUpAgainRunsOnTheNewCache)
{
    asIScriptFunction* twice = build("again", "int twice(int n) { return 2 * n; }\n", "int twice(int)");
    qvtest::TestThread thread([&] {
        initThreadData();
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(testing::Message() << "set-up " << round);
            for (int n = 1; n <= 2; ++n) { // the second call is served by the remembered context
                HookCall call(twice);
                ASSERT_TRUE(call);
                call->SetArgDWord(0, asDWORD(n));
                ASSERT_TRUE(call.execute());
                EXPECT_EQ(int(call->GetReturnDWord()), 2 * n);
                // Checked before the indexing below, which would itself insert an empty entry for
                // a missing id.
                ASSERT_EQ(threadData().contextCache.count(twice->GetId()), 1u);
                EXPECT_EQ(call.get(), threadData().contextCache[twice->GetId()]);
            }
            freeThreadData();
            // Each round ends with fresh data for the next one; the set-up left by the last round
            // is undone after the loop.
            initThreadData();
        }
        freeThreadData();
    });
    thread.join();
}

TEST_F(ScriptHooks, ANestedCallOfTheSameHookRunsOnItsOwnContext)
{
    // One call of depth holds the cached context while the next begins, so reenter(4) has five
    // calls open at its deepest: one on the cached context and four on borrowed ones.
    reentered = build("nest", "int depth(int n) { if (n == 0) return 0; return n + reenter(n - 1); }\n",
                      "int depth(int)");
    EXPECT_EQ(reenter(4), 4 + 3 + 2 + 1);
    // The outer calls' contexts went back to the pool; the cached one is free again.
    EXPECT_EQ(reenter(2), 3);
    reentered = nullptr;
}

// A call that borrows a context (a nested call of a hook that is running, a hook of the client engine) gives it back
// to the thread's pool of its engine when it ends: a lost one would leak a context per call.
TEST_F(ScriptHooks, CallsGiveBorrowedContextsBackToTheirPools)
{
    reentered = build("lend", "int depth(int n) { if (n == 0) return 0; return n + reenter(n - 1); }\n",
                      "int depth(int)");
    write("Game Data/scripts/client/lend.as", "int triple(int n) { return 3 * n; }\n");
    loadScriptFile(scriptState.clientEngine, "Game Data/scripts/client/lend.as");
    asIScriptFunction* triple = function("lend", "int triple(int)", false);
    ASSERT_NE(triple, nullptr);
    ThreadData& data = threadData();

    // With one idle context at the start, three more are made and four end up in the pool; with
    // six idle, four are lent and the pool is back at six.
    const size_t serverIdle = data.serverContextPool.size();
    EXPECT_EQ(reenter(4), 4 + 3 + 2 + 1);
    // The four nested calls took idle contexts (or made them) and put all four back.
    EXPECT_EQ(data.serverContextPool.size(), std::max<size_t>(serverIdle, 4));
    reentered = nullptr;

    // The two calls follow one another, so the second can take the context the first gave back: an
    // empty pool ends with one context, not two.
    const size_t clientIdle = data.clientContextPool.size();
    for (int n = 1; n <= 2; ++n) {
        HookCall call(triple);
        ASSERT_TRUE(call);
        call->SetArgDWord(0, asDWORD(n));
        ASSERT_TRUE(call.execute());
        EXPECT_EQ(int(call->GetReturnDWord()), 3 * n);
    }
    EXPECT_EQ(data.clientContextPool.size(), std::max<size_t>(clientIdle, 1));
}

TEST_F(ScriptHooks, FailedCallsYieldTheCallersDefaultAndReportWhereTheyFailed)
{
    asIScriptFunction* outer = build("m",
                                     "int boom(int d) {\n"
                                     "  return 10 / d;\n"
                                     "}\n"
                                     "int middle() { return boom(0); }\n"
                                     "int outer() { return middle(); }\n",
                                     "int outer()");
    EXPECT_EQ(callInt(outer, -1), -1);
    const std::string section = (folder / "Game Data/scripts/server/m.as").string();
    // The failing function comes first, with line and column. The call levels follow from the
    // outside in, starting below outer(), so boom appears a second time at the end.
    const std::string expected = "Script Exception: Divide by zero\n"
                                 " m::int boom(int)\n  " + section + "(2:3)\n"
                                 " m::int middle()\n  " + section + "(4)\n"
                                 " m::int boom(int)\n  " + section + "(2)\n";
    EXPECT_NE(log().find(expected), std::string::npos) << log();
    EXPECT_EQ(log().find(" m::int outer()"), std::string::npos); // the outermost level is not printed
}

TEST_F(ScriptHooks, ARunawayRecursionPrintsAtMostFortyNineLevels)
{
    asIScriptFunction* run =
        build("deep", "int rec(int n) { if (n == 0) return 1 / n; return rec(n - 1); }\n", "int rec(int)");
    HookCall call(run);
    // rec(59) calls itself down to rec(0), which divides by zero. The outermost level, 59, is left
    // out of the report, and the limit of 49 then drops the ten innermost.
    call->SetArgDWord(0, 59); // 60 levels
    EXPECT_FALSE(call.execute());
    size_t count = 0;
    for (size_t at = log().find(" deep::int rec(int)\n"); at != std::string::npos;
         at = log().find(" deep::int rec(int)\n", at + 1))
        ++count;
    EXPECT_EQ(count, 1u + 49u); // the failing function, then levels 58 down to 10
}

TEST_F(ScriptHooks, ScriptsRunOnSeveralThreadsAtOnce)
{
    asIScriptFunction* sum = build("work",
                                   "int sum(int n) { int s = 0; for (int i = 1; i <= n; i++) s += i; return s; }\n"
                                   "int fail() { int z = 0; return 1 / z; }\n",
                                   "int sum(int)");
    asIScriptFunction* fail = function("work", "int fail()");
    std::atomic<int> wrong{0};
    std::vector<qvtest::TestThread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, since the loop goes on changing it while the
        // thread runs.
        threads.emplace_back([&, t] {
            initThreadData();
            for (int i = 0; i < 500; ++i) {
                HookCall call(i % 50 == 0 ? fail : sum);
                call->SetArgDWord(0, asDWORD(100 + t));
                const bool finished = call.execute();
                // Every fiftieth call, starting with the first, must fail and the others must
                // finish with the sum from 1 to 100 + t: 5050 for thread 0, 5356 for thread 3. The
                // different sums would reveal a result taken from another thread's context.
                if (finished != (i % 50 != 0) || (finished && int(call->GetReturnDWord()) != (100 + t) * (101 + t) / 2))
                    ++wrong;
            }
            freeThreadData(); // releases the thread's contexts and the library's data for the thread
        });
    }
    // The threads use this function's locals by reference, so they are joined before the count is
    // read and the locals go.
    for (qvtest::TestThread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

}
}
