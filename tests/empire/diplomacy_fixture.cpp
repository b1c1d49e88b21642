// The diplomacy fixture: engines set up with the empire registrars, and the scripts' notes.
#include "tests/empire/diplomacy_fixture.h"

#include <angelscript.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "empire/diplomacy/clause_registry.h"
#include "empire/diplomacy/internal/diplomacy_strings.h"
#include "empire/internal/empire_script_registrars.h"
#include "empire/traits.h"
#include "foundation/post_object_tree.h"
#include "foundation/thread_data.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_loader.h"
#include "script/script_registrars.h"
#include "script/script_state.h"
#include "script/script_string.h"
#include "tests/support/temp_home.h"

using namespace AngelScript;

namespace qvtest {

namespace {

// Guards the list below for both the scripts that add notes and the tests that read or clear them.
std::mutex notesLock;
std::vector<std::string> noted;

// Keeps a narrowed copy, so the list holds no reference to a string of an engine that may be
// released before the notes are read.
void note(const ScriptString& text)
{
    std::lock_guard<std::mutex> hold(notesLock);
    noted.push_back(text.narrow());
}

// A null handle gives -1, so a script can note a missing empire without raising an exception.
int idOf(const empire* e) { return e ? e->ID : -1; }

} // namespace

// The order matters: old registrars are dropped so that none runs twice, the caller's come before
// the empire's, and the engines are then set up from them. The two helper functions are registered
// last because idOf names the Empire type, which the engine must already know.
void setUpEmpireEngines(const std::function<void()>& moreRegistrars)
{
    installThreadContextHooks();
    clearScriptRegistrars();
    if (moreRegistrars)
        moreRegistrars();
    addEmpireScriptRegistrars();
    setUpScriptEngines(false);
    for (asIScriptEngine* engine : {scriptState.serverEngine, scriptState.clientEngine}) {
        engine->RegisterGlobalFunction("void note(const string &in)", asFUNCTION(note), asCALL_CDECL);
        engine->RegisterGlobalFunction("int idOf(const Empire@)", asFUNCTION(idOf), asCALL_CDECL);
    }
    initThreadData(); // this thread's spare contexts come from the new engines
}

// Content loaded through the engines is cleared while they still exist. The thread data is renewed
// after their release because its spare contexts came from them.
void releaseEmpireEngines()
{
    clearPostLoadSteps();
    clearClauses();
    clearTraits();
    clearDiplomacyStrings();
    releaseScriptEngines();
    initThreadData();
    clearScriptRegistrars();
}

SnippetRun runSnippet(asIScriptEngine* engine, const std::string& code)
{
    SnippetRun run;
    // Always creating replaces a module of the same name, so no snippet sees the globals of an
    // earlier one.
    asIScriptModule* module = engine->GetModule("snippet", asGM_ALWAYS_CREATE);
    module->AddScriptSection("snippet", code.c_str());
    // If the code does not compile or lacks f, the result goes back with built still false, which
    // callers check before anything else.
    asIScriptFunction* f = module->Build() >= 0 ? module->GetFunctionByDecl("int f()") : nullptr;
    if (!f)
        return run;
    run.built = true;
    asIScriptContext* ctx = engine->CreateContext();
    ctx->Prepare(f);
    const int result = ctx->Execute();
    if (result == asEXECUTION_FINISHED)
        run.value = int(ctx->GetReturnDWord());
    else if (result == asEXECUTION_EXCEPTION)
        run.exception = ctx->GetExceptionString();
    else
        run.exception = "(execution result " + std::to_string(result) + ")";
    // An optional g runs in the same module after f, even when f raised an exception, and so can
    // report what f left in the module's globals.
    if (asIScriptFunction* g = module->GetFunctionByDecl("int g()")) {
        ctx->Prepare(g);
        if (ctx->Execute() == asEXECUTION_FINISHED)
            run.after = int(ctx->GetReturnDWord());
    }
    ctx->Release();
    engine->DiscardModule("snippet");
    return run;
}

void DiplomacyScripts::SetUp()
{
    clearNotes();
    setUpEmpireEngines();
    // The empires are made after the engines and, in TearDown, destroyed before them.
    game = std::make_unique<GameEmpires>();
}

void DiplomacyScripts::TearDown()
{
    game.reset(); // the empires hold treaties, whose clauses run hooks of the engine
    releaseEmpireEngines();
}

void DiplomacyScripts::buildServerModule(const std::string& name, const std::string& code)
{
    asIScriptModule* module = scriptState.serverEngine->GetModule(name.c_str(), asGM_ALWAYS_CREATE);
    module->AddScriptSection(name.c_str(), code.c_str());
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_GE(module->Build(), 0) << log.text();
}

void DiplomacyScripts::buildGameScript(const std::string& name, const std::string& relativePath)
{
    std::ifstream file(sourceDir() / relativePath, std::ios::binary);
    ASSERT_TRUE(file) << relativePath;
    std::ostringstream text;
    text << file.rdbuf();
    buildServerModule(name, text.str());
}

void DiplomacyScripts::startWith(const std::string& name, const std::string& code)
{
    e = game->add(1, L"Vask");
    other = game->add(2, L"Tellin");
    buildServerModule(name, code);
    // Messages from building the module are dropped, so a test sees only what its own steps log.
    log.clear();
}

std::vector<std::string> scriptNotes()
{
    std::lock_guard<std::mutex> hold(notesLock);
    // The copy is made while the lock is still held, so the caller may read it freely.
    return noted;
}

void clearScriptNotes()
{
    std::lock_guard<std::mutex> hold(notesLock);
    noted.clear();
}

std::vector<std::string> DiplomacyScripts::notes() { return scriptNotes(); }

void DiplomacyScripts::clearNotes() { clearScriptNotes(); }

}
