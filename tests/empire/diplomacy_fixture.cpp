// The diplomacy fixture: engines set up with the empire registrars, and the scripts' notes.
#include "tests/empire/diplomacy_fixture.h"

#include <angelscript.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "empire/diplomacy/clause_registry.h"
#include "empire/diplomacy/diplomacy_strings.h"
#include "empire/internal/empire_script_registrars.h"
#include "empire/traits.h"
#include "foundation/post_object_tree.h"
#include "foundation/thread_data.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_loader.h"
#include "script/script_registrars.h"
#include "script/script_string.h"
#include "tests/support/temp_home.h"

using namespace AngelScript;

namespace qvtest {

namespace {

std::mutex notesLock;
std::vector<std::string> noted;

void note(const ScriptString& text)
{
    std::lock_guard<std::mutex> hold(notesLock);
    noted.push_back(text.narrow());
}

int idOf(const empire* e) { return e ? e->ID : -1; }

} // namespace

void DiplomacyScripts::SetUp()
{
    clearNotes();
    installThreadContextHooks();
    clearScriptRegistrars();
    addEmpireScriptRegistrars();
    setUpScriptEngines(false);
    for (asIScriptEngine* engine : {serverEngine, clientEngine}) {
        engine->RegisterGlobalFunction("void note(const string &in)", asFUNCTION(note), asCALL_CDECL);
        engine->RegisterGlobalFunction("int idOf(const Empire@)", asFUNCTION(idOf), asCALL_CDECL);
    }
    initThreadData(); // this thread's spare contexts come from the new engines
    game = std::make_unique<GameEmpires>();
}

void DiplomacyScripts::TearDown()
{
    game.reset(); // the empires hold treaties, whose clauses run hooks of the engine
    clearPostLoadSteps();
    clearClauses();
    clearTraits();
    clearDiplomacyStrings();
    releaseScriptEngines();
    initThreadData();
    clearScriptRegistrars();
}

void DiplomacyScripts::buildServerModule(const std::string& name, const std::string& code)
{
    asIScriptModule* module = serverEngine->GetModule(name.c_str(), asGM_ALWAYS_CREATE);
    module->AddScriptSection(name.c_str(), code.c_str());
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
    log.clear();
}

std::vector<std::string> DiplomacyScripts::notes()
{
    std::lock_guard<std::mutex> hold(notesLock);
    return noted;
}

void DiplomacyScripts::clearNotes()
{
    std::lock_guard<std::mutex> hold(notesLock);
    noted.clear();
}

}
