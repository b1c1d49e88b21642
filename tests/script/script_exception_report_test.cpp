// Reports of script exceptions: a context stopped by an exception is reported with its function; a context that
// holds no exception now (prepared again, finished, or unprepared after one) reports nothing, even when the
// function of its earlier exception has gone with its module.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <functional>
#include <string>

#include "script/internal/script_exception_report.h"
#include "tests/script/script_fixture.h"
#include "tests/support/log_capture.h"

using namespace AngelScript;

namespace {

class ScriptExceptionReport : public qvtest::ScriptFixture {};

TEST_F(ScriptExceptionReport, OnlyAContextStoppedByAnExceptionIsReported)
{
    const char* const code = "int divide(int z) { return 1 / z; }\n"
                             "int zero() { return divide(0); }\n"
                             "int one() { return 1; }\n";
    const struct {
        const char* what;
        std::function<void(asIScriptContext*)> after; // what follows the run that ends in an exception
        bool reported;
    } cases[] = {
        {"the exception", [](asIScriptContext*) {}, true},
        {"unprepared after it", [](asIScriptContext* c) { c->Unprepare(); }, false},
        {"the module discarded after the unprepare",
         [this](asIScriptContext* c) {
             c->Unprepare();
             engine->DiscardModule("test");
             engine->GarbageCollect();
         },
         false},
        {"prepared again", [this](asIScriptContext* c) {
             c->Prepare(engine->GetModule("test")->GetFunctionByDecl("int one()"));
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(build(code)) << messageText();
        asIScriptContext* context = run("int zero()");
        ASSERT_EQ(context->GetState(), asEXECUTION_EXCEPTION);
        c.after(context);
        qvtest::LogCapture log;
        reportScriptException(context);
        const size_t at = log.text().find("Script Exception: Divide by zero\n test::int divide(int)\n");
        EXPECT_EQ(at, c.reported ? 0u : std::string::npos) << log.text();
        EXPECT_EQ(log.text().empty(), !c.reported) << log.text();
        context->Unprepare();
    }
}

} // namespace
