// The research script types as the program registers them: with the design library's positions and subsystem
// definitions, on both engines, over the game's own technologies.
#include <angelscript.h>

#include <string>

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/entry/game_content_fixture.h"

using namespace qvtest;
using namespace AngelScript;

namespace {

class ResearchScriptContent : public GameContentTest {
protected:
    // Builds the source and runs its "int check()": -1000 when it does not build, -2000 when it stops.
    int check(asIScriptEngine* engine, const std::string& source)
    {
        asIScriptModule* module = engine->GetModule("research", asGM_ALWAYS_CREATE);
        module->AddScriptSection("research", source.c_str(), source.size());
        asIScriptFunction* function = module->Build() >= 0 ? module->GetFunctionByDecl("int check()") : nullptr;
        if (!function)
            return -1000;
        asIScriptContext* ctx = engine->CreateContext();
        ctx->Prepare(function);
        const int result = ctx->Execute() == asEXECUTION_FINISHED ? int(ctx->GetReturnDWord()) : -2000;
        ctx->Release();
        engine->DiscardModule("research");
        return result;
    }
};

// Weaponry sits at (2, 0) and ties the mass driver to its first level.
TEST_F(ResearchScriptContent, TechnologiesShowTheirPlaceAndTiesOnBothEngines)
{
    const std::string source = "int check() {\n"
                               "  const WebItemDesc@ d = getWebItemDesc(\"Weaponry\");\n"
                               "  pos2df at = d.position;\n"
                               "  const subSystemDef@ tie = d.getTie(0);\n"
                               "  if (tie is null || d.getTie(d.getTieCount()) !is null) return -1;\n"
                               "  return int(at.x) * 100 + int(at.y) * 10 + int(d.getTieLevel(0));\n"
                               "}\n";
    for (asIScriptEngine* engine : {scriptState.serverEngine, scriptState.clientEngine})
        EXPECT_EQ(check(engine, source), 201) << (engine == scriptState.serverEngine ? "server" : "client") << "\n"
                                              << log.text();
}

} // namespace
