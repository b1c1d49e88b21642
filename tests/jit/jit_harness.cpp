// The differential harness: two engines alike but for the compiler, and the capture of a run.
#include "tests/jit/jit_harness.h"

#include <cstring>
#include <sstream>

#include "script/registration.h"

using namespace AngelScript;

namespace {

// Builds one script in two engines with the same settings and natives, only one of them given the
// compiler, runs the same function in both and returns two records for a test to compare. A build
// must come before a run, which looks its function up in the module "test". While a context
// executes, this pointer links the plain function record() to the record being filled; being
// thread_local, it serves one run at a time on each thread.
thread_local ScriptRun* recording = nullptr;

void record(asINT64 value)
{
    // The pointer is set only around Execute(), so a call from a global's initialiser during the
    // build adds nothing to a trace.
    if (recording)
        recording->trace.push_back(value);
}

// Registered as returning bool: only its low byte is the value, the rest of the register is whatever was there.
int wideBool() { return 0x100; }

asINT64 passThrough(asINT64 value) { return value; }

void collectMessage(const asSMessageInfo* message, void* param)
{
    // Warnings and information are dropped, so a script that builds with warnings still reports no
    // errors.
    if (message->type != asMSGTYPE_ERROR)
        return;
    auto* messages = static_cast<std::string*>(param);
    *messages += std::string(message->section) + " (" + std::to_string(message->row) + ", " +
                 std::to_string(message->col) + "): " + message->message + "\n";
}

struct CallbackLimit {
    unsigned calls = 0;
    unsigned abortAt = 0;
};

void limitCallback(asIScriptContext* context, CallbackLimit* limit)
{
    // Counting before the test makes the limit one-based: with abortAt 3, two calls pass and the
    // third aborts.
    if (++limit->calls == limit->abortAt)
        context->Abort();
}

std::string valueText(int typeId, const void* address)
{
    switch (typeId) {
    case asTYPEID_BOOL: return std::to_string(int(*static_cast<const bool*>(address)));
    case asTYPEID_INT8: return std::to_string(*static_cast<const int8_t*>(address));
    case asTYPEID_INT16: return std::to_string(*static_cast<const int16_t*>(address));
    case asTYPEID_INT32: return std::to_string(*static_cast<const int32_t*>(address));
    case asTYPEID_INT64: return std::to_string(*static_cast<const int64_t*>(address));
    case asTYPEID_UINT8: return std::to_string(*static_cast<const uint8_t*>(address));
    case asTYPEID_UINT16: return std::to_string(*static_cast<const uint16_t*>(address));
    case asTYPEID_UINT32: return std::to_string(*static_cast<const uint32_t*>(address));
    case asTYPEID_UINT64: return std::to_string(*static_cast<const uint64_t*>(address));
    case asTYPEID_FLOAT: return std::to_string(*static_cast<const float*>(address));
    case asTYPEID_DOUBLE: return std::to_string(*static_cast<const double*>(address));
    }
    // Other types, such as handles and objects, get the same text in both engines, so only
    // primitive globals are compared by value.
    return "?";
}

// The globals int a = 3 and bool b = true give "a=3;b=1;". Walking by index keeps the order alike
// in both engines, as the texts are compared whole.
std::string globalsText(asIScriptModule* module)
{
    std::string text;
    for (asUINT i = 0; i < module->GetGlobalVarCount(); ++i) {
        const char* name = nullptr;
        int typeId = 0;
        module->GetGlobalVar(i, &name, nullptr, &typeId);
        text += std::string(name) + "=" + valueText(typeId, module->GetAddressOfGlobalVar(i)) + ";";
    }
    return text;
}

} // namespace

std::ostream& operator<<(std::ostream& out, const ScriptRun& run)
{
    // std::hex stays set on the stream, so std::dec must follow before the trace and the line
    // number are written.
    out << "{state " << run.state << ", returned 0x" << std::hex << run.returned << std::dec << ", trace [";
    for (int64_t v : run.trace)
        out << v << " ";
    out << "], globals " << run.globals << ", exception \"" << run.exception << "\" line " << run.line;
    if (!run.buildErrors.empty())
        out << ", build errors " << run.buildErrors;
    return out << "}";
}

EngineUnderTest::EngineUnderTest(asIJITCompiler* jit) : scriptEngine(asCreateScriptEngine())
{
    // As the program's engines (script_engines.cpp), with the JIT instructions in both, so that both run the same
    // bytecode: the interpreter steps over an entry nobody compiled.
    scriptEngine->SetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES, 1);
    scriptEngine->SetEngineProperty(asEP_USE_CHARACTER_LITERALS, 1);
    scriptEngine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, 1);
    scriptEngine->SetEngineProperty(asEP_OPTIMIZE_BYTECODE, 1);
    scriptEngine->SetEngineProperty(asEP_INCLUDE_JIT_INSTRUCTIONS, 1);
    scriptEngine->SetEngineProperty(asEP_PROPERTY_ACCESSOR_MODE, 2);
    if (jit)
        scriptEngine->SetJITCompiler(jit);
    // The engine keeps the address of messages, so this object must stay where it was made.
    scriptEngine->SetMessageCallback(asFUNCTION(collectMessage), &messages, asCALL_CDECL);
    scriptEngine->RegisterGlobalFunction("void record(int64)", asFUNCTION(record), asCALL_CDECL);
    // Marked direct: generated code calls these itself (record() may allocate, so it is left to the interpreter).
    registerScriptFunctions(scriptEngine, {{"bool wideBool()", asFUNCTION(wideBool), true},
                                           {"int64 passThrough(int64)", asFUNCTION(passThrough), true}});
}

// The compiler must still be alive here, as the engine gives its compiled functions back to it.
EngineUnderTest::~EngineUnderTest() { scriptEngine->ShutDownAndRelease(); }

bool EngineUnderTest::build(const std::string& script, std::string& errors)
{
    messages.clear();
    asIScriptModule* module = scriptEngine->GetModule("test", asGM_ALWAYS_CREATE);
    module->AddScriptSection("test", script.data(), script.size());
    const bool built = module->Build() >= 0;
    // A failed build gets some text even without a message, since callers tell failure by a
    // non-empty buildErrors.
    errors = messages.empty() && !built ? "build failed" : messages;
    return built;
}

ScriptRun EngineUnderTest::run(const char* decl, RunOptions options)
{
    ScriptRun result;
    asIScriptModule* module = scriptEngine->GetModule("test", asGM_ONLY_IF_EXISTS);
    asIScriptFunction* function = module ? module->GetFunctionByDecl(decl) : nullptr;
    if (!function) {
        result.buildErrors = std::string("no function ") + decl;
        return result;
    }
    asIScriptContext* context = scriptEngine->CreateContext();
    CallbackLimit limit{0, options.abortAtCallback};
    if (options.abortAtCallback)
        context->SetLineCallback(asFUNCTION(limitCallback), &limit, asCALL_CDECL);
    context->Prepare(function);
    recording = &result;
    result.state = context->Execute();
    recording = nullptr;
    if (result.state == asEXECUTION_FINISHED) {
        // Only the bytes of the declared type: above them the value register holds what a fresh context's memory
        // held, which differs between any two contexts.
        const int bytes = scriptEngine->GetSizeOfPrimitiveType(function->GetReturnTypeId());
        result.returned = context->GetReturnQWord();
        // For a bool, bytes is 1 and the mask 0xFF, so 0x100 becomes 0. A size of 8 is skipped
        // because shifting a 64-bit value by 64 is undefined; 0 marks a type that is not
        // primitive.
        if (bytes > 0 && bytes < 8)
            result.returned &= (uint64_t(1) << (8 * bytes)) - 1;
    }
    if (result.state == asEXECUTION_EXCEPTION) {
        result.exception = context->GetExceptionString();
        result.line = context->GetExceptionLineNumber();
    }
    context->Release();
    // Read after an abort or an exception too, so writes made before the stop are compared.
    result.globals = globalsText(module);
    return result;
}

BothRuns runBoth(asIJITCompiler* jit, const std::string& script, const char* decl, RunOptions options)
{
    BothRuns runs;
    EngineUnderTest interpreter(nullptr);
    EngineUnderTest compiled(jit);
    // If the interpreter's build fails, the other engine builds nothing and its errors stay empty,
    // so callers check the interpreted side first.
    if (!interpreter.build(script, runs.interpreted.buildErrors) || !compiled.build(script, runs.compiled.buildErrors))
        return runs;
    runs.interpreted = interpreter.run(decl, options);
    runs.compiled = compiled.run(decl, options);
    return runs;
}
