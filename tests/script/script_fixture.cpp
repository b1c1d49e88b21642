// A plain script engine with the script value types registered.
#include "tests/script/script_fixture.h"

#include "foundation/text_convert.h"
#include "script/internal/script_math.h"
#include "script/internal/script_array.h"
#include "script/internal/script_dictionary.h"
#include "script/script_string.h"

using namespace AngelScript;

namespace qvtest {

namespace {

// Compiles and runs small script snippets in an engine of the fixture's own and hands results back
// as plain C++ values. The callback below collects errors and warnings in the fixture's message
// list, which build() empties first, so the text shown on a failure belongs to the latest build. A
// snippet goes through build() into the module "test", then through run() on one reused context,
// from which the eval helpers read the return value before another run replaces it. Running
// anything needs an earlier build().
void recordMessage(const asSMessageInfo* msg, void* param)
{
    if (msg->type == asMSGTYPE_INFORMATION)
        return;
    auto* out = static_cast<std::vector<std::string>*>(param);
    out->push_back(std::string(msg->section) + "(" + std::to_string(msg->row) + "): " + msg->message);
}

}

ScriptFixture::ScriptFixture(bool generic)
{
    engine = asCreateScriptEngine();
    // Set before the registrations, so that their errors land in the list that the check at the
    // end of the constructor expects to be empty.
    engine->SetMessageCallback(asFUNCTION(recordMessage), &messages, asCALL_CDECL);
    engine->SetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES, 1);
    engine->SetEngineProperty(asEP_USE_CHARACTER_LITERALS, 1);
    registerScriptArray(engine);
    generic ? registerScriptMathGeneric(engine) : registerScriptMath(engine);
    registerScriptString(engine);
    generic ? registerScriptDictionaryGeneric(engine) : registerScriptDictionary(engine);
    EXPECT_TRUE(messages.empty()) << messageText();
}

ScriptFixture::~ScriptFixture()
{
    // The context exists only once a test has run something, and it goes before the engine that
    // made it.
    if (ctx)
        ctx->Release();
    engine->ShutDownAndRelease();
}

bool ScriptFixture::build(const std::string& code)
{
    messages.clear();
    asIScriptModule* mod = engine->GetModule("test", asGM_ALWAYS_CREATE);
    mod->AddScriptSection("test", code.c_str(), code.size());
    // Build() gives a negative code on errors; warnings alone still count as success but stay in
    // the messages.
    return mod->Build() >= 0;
}

asIScriptContext* ScriptFixture::run(const char* decl)
{
    if (!ctx)
        ctx = engine->CreateContext();
    asIScriptFunction* func = engine->GetModule("test")->GetFunctionByDecl(decl);
    EXPECT_NE(func, nullptr) << decl;
    // EXPECT_NE records the failure without leaving the function, so a null function must be kept
    // from Prepare here.
    if (!func)
        return ctx;
    ctx->Prepare(func);
    ctx->Execute();
    return ctx;
}

std::string ScriptFixture::exceptionOf(const char* decl)
{
    asIScriptContext* c = run(decl);
    if (c->GetState() == asEXECUTION_EXCEPTION)
        return c->GetExceptionString();
    EXPECT_EQ(c->GetState(), asEXECUTION_FINISHED);
    return "";
}

void ScriptFixture::expectFinished(const char* decl)
{
    asIScriptContext* c = run(decl);
    EXPECT_EQ(c->GetState(), asEXECUTION_FINISHED)
        << (c->GetState() == asEXECUTION_EXCEPTION ? c->GetExceptionString() : "");
}

int ScriptFixture::evalInt(const std::string& body, const std::string& prelude)
{
    EXPECT_TRUE(build(prelude + "\nint f() {" + body + "}")) << body << "\n" << messageText();
    expectFinished("int f()");
    return int(ctx->GetReturnDWord());
}

float ScriptFixture::evalFloat(const std::string& body, const std::string& prelude)
{
    EXPECT_TRUE(build(prelude + "\nfloat f() {" + body + "}")) << body << "\n" << messageText();
    expectFinished("float f()");
    return ctx->GetReturnFloat();
}

std::u16string ScriptFixture::evalUnits(const std::string& body, const std::string& prelude)
{
    EXPECT_TRUE(build(prelude + "\nstring f() {" + body + "}")) << body << "\n" << messageText();
    expectFinished("string f()");
    auto* s = static_cast<ScriptString*>(ctx->GetReturnObject());
    // A null handle yields a visible marker, so a comparison fails readably instead of crashing.
    return s ? s->units() : u"<null>";
}

std::string ScriptFixture::evalText(const std::string& body, const std::string& prelude)
{
    return toNarrow(fromUtf16(evalUnits(body, prelude)));
}

unsigned ScriptFixture::collectGarbage()
{
    engine->GarbageCollect(asGC_FULL_CYCLE);
    asUINT alive = 0;
    engine->GetGCStatistics(&alive);
    return alive;
}

std::string ScriptFixture::messageText() const
{
    std::string text;
    for (const auto& m : messages)
        text += m + "\n";
    return text;
}

}
