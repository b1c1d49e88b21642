// The game's starter designs, made by the empire script for each new empire from the game's own parts, and the
// design scripts' layouts, one per script engine.
#include <angelscript.h>

#include <fstream>
#include <map>
#include <sstream>

#include "design/empire_designs.h"
#include "design/hull_list.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/entry/game_content_fixture.h"

using namespace qvtest;
using namespace AngelScript;

namespace {

// Runs AngelScript modules against one empire held by the fixture and checks what the design
// library made of their calls. SetUp makes that empire the active one, so designs finalized by a
// server script end up in its list, where the tests find them by name. Tests that build designs
// call setUpLevels first, then run or call. Both of these return an empty string on success and a
// short reason otherwise, so one string comparison covers build, lookup and execution.
class DesignContent : public GameContentTest {
protected:
    void SetUp() override
    {
        GameContentTest::SetUp();
        setActiveEmpire(&owner);
    }
    void TearDown() override
    {
        setActiveEmpire(nullptr);
        // setUpLevels hands the empire pointers into levels, which is declared after owner and so
        // destroyed before it. They are withdrawn here while both still exist.
        for (auto& [name, level] : levels)
            owner.techVariables.setSpace(nullptr, name);
        // Gives up one reference per design; the list is then emptied so that the empire keeps no
        // pointers to dropped designs.
        for (hull_list* design : owner.designs)
            design->drop();
        owner.designs.clear();
        GameContentTest::TearDown();
    }

    void setUpLevels()
    {
        for (auto& [name, level] : levels) {
            // Engineering and Sociology start at level 1, the other four at 0.
            level.set(L"Level", name == L"Engineering" || name == L"Sociology" ? 1.f : 0.f);
            owner.techVariables.setSpace(&level, name);
        }
    }
    // Builds `source` as a server or client module and runs its "void run()": "" when it finished, else the
    // script exception's text.
    std::string run(const std::string& source, asIScriptEngine* engine, const char* name = "designs")
    {
        // Any module of the same name on this engine is discarded first, so repeated runs under
        // the default name do not pile up.
        asIScriptModule* module = engine->GetModule(name, asGM_ALWAYS_CREATE);
        module->AddScriptSection(name, source.c_str(), source.size());
        if (module->Build() < 0)
            return "no build";
        return call(module, "void run()");
    }
    static std::string call(asIScriptModule* module, const char* declaration)
    {
        asIScriptFunction* function = module->GetFunctionByDecl(declaration);
        if (!function)
            return "no function";
        asIScriptContext* context = module->GetEngine()->CreateContext();
        context->Prepare(function);
        const int result = context->Execute();
        // Any end other than finishing or an exception, such as a suspended or aborted script,
        // reads "unfinished".
        std::string outcome = result == asEXECUTION_FINISHED ? "" : "unfinished";
        // The text is copied before the context that owns it is released.
        if (result == asEXECUTION_EXCEPTION)
            outcome = context->GetExceptionString();
        context->Release();
        return outcome;
    }

    empire owner{empire::PlaceholderTag{}};
    // The levels the research web publishes for a new empire.
    std::map<std::wstring, NamedValues> levels{
        {L"Engineering", {}}, {L"Sociology", {}}, {L"Materials", {}}, {L"Propulsion", {}}, {L"Weaponry", {}},
        {L"Shielding", {}}};
};

TEST_F(DesignContent, TheDesignScriptMakesTheStarterDesignsTheMapAsksFor)
{
    std::ifstream file(sourceDir() / "Game Data/scripts/server/designs.as");
    std::stringstream source;
    source << file.rdbuf();
    asIScriptModule* module = scriptState.serverEngine->GetModule("designs", asGM_ALWAYS_CREATE);
    module->AddScriptSection("designs", source.str().c_str(), source.str().size());
    ASSERT_GE(module->Build(), 0) << log.text();
    // Drops the build's messages, so the empty log expected below speaks only for the making of
    // the designs.
    log.clear();
    setUpLevels();
    ASSERT_EQ(call(module, "void makeStarterDesigns()"), "");
    EXPECT_EQ(log.text(), "") << "every starter design is within the rules";
    const struct {
        const wchar_t* name;
        int32_t role;
    } expected[] = {{L"Scout", 0}, {L"Colony Ship", 4}, {L"Frigate", 5}, {L"Freighter", 0}};
    for (const auto& e : expected) {
        const hull_list* design = designNamed(&owner, e.name);
        ASSERT_NE(design, nullptr) << e.name;
        EXPECT_EQ(design->roleCode, e.role);
        EXPECT_EQ(design->owner, &owner);
    }
    EXPECT_GT(designNamed(&owner, L"Frigate")->effectorSubsystems, 0u) << "its guns fire";
}

TEST_F(DesignContent, EachEngineFillsItsOwnLayout)
{
    setUpLevels();
    // Leaves a layout of two parts unfinalized: the hull in slot 0 and an engine in slot 1 whose
    // last argument links it to slot 0.
    ASSERT_EQ(run("void run() { clearActiveHull(); setActiveHullScale(2);\n"
                    "  addSysToActiveHull(getSubSystemDefByName(\"Hull\"), 1, pos2df(0, 0));\n"
                    "  addSysToActiveHull(getSubSystemDefByName(\"Engine\"), 0.5f, pos2df(-1, 0), 0); }",
                    scriptState.serverEngine),
              "")
        << log.text();
    log.clear();
    ASSERT_EQ(run("void run() { finalizeActiveHull(\"Window\"); }", scriptState.clientEngine, "window"), "");
    EXPECT_NE(log.text().find("Error: #LEE_SubSys"), std::string::npos) << "the client's layout is still empty";
    // A different module from the one that added the parts finalizes them: the layout belongs to
    // the engine, not to the module, and the client's failed attempt has not touched it.
    ASSERT_EQ(run("void run() { finalizeActiveHull(\"Runner\"); }", scriptState.serverEngine, "finish"), "");
    const hull_list* runner = designNamed(&owner, L"Runner");
    ASSERT_NE(runner, nullptr) << log.text();
    EXPECT_FLOAT_EQ(runner->scale(), 2);
    EXPECT_EQ(runner->slots[1].link, -1) << "an engine alters nothing, so its link is dropped";
}

TEST_F(DesignContent, MisuseRaisesTheScriptExceptions)
{
    const struct {
        const char* call;
        const char* text;
    } cases[] = {
        {"addSysToActiveHull(null, 1, pos2df(0, 0));", "Added null subSystemDef@ to layout"},
        {"setActiveHullScale(0);", "Attempted to set a hull scale <= 0"},
        {"finalizeActiveHull(\"\");", "Null string@ finalizing hull"},
    };
    for (const auto& c : cases) {
        // The comparison is exact, so a snippet that fails to build ("no build") or raises nothing
        // ("") fails too.
        EXPECT_EQ(run(std::string("void run() { ") + c.call + " }", scriptState.serverEngine), c.text) << c.call;
    }
}

} // namespace
