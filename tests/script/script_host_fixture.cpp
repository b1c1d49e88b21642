// The script host fixture: engines, stand-in types, a captured log and a temporary working folder.
#include "tests/script/script_host_fixture.h"

#include <angelscript.h>

#include <fstream>
#include <mutex>

#include "foundation/data_folders.h"
#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "foundation/thread_data.h"
#include "script/function_hook.h"
#include "script/module_data.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_files.h"
#include "script/script_links.h"
#include "script/script_loader.h"
#include "script/script_state.h"
#include "script/scripted_gui_manager.h"
#include "script/internal/scripted_manager.h"
#include "script/internal/server_message.h"
#include "tests/support/temp_home.h"

using namespace AngelScript;

namespace qvtest {

namespace {

std::mutex notesLock;
std::vector<int> noted;

// Scripts call this as a plain C function. The lock lets scripts on several threads append to the
// one list, and notes() takes it too, to copy the list out whole.
void note(int value)
{
    std::lock_guard<std::mutex> hold(notesLock);
    noted.push_back(value);
}

template <class T>
void registerCounted(asIScriptEngine* engine, const char* name)
{
    // A reference type without asOBJ_NOCOUNT must have both the add-reference and the release
    // behaviour, or the engine rejects its configuration.
    engine->RegisterObjectType(name, 0, asOBJ_REF);
    engine->RegisterObjectBehaviour(name, asBEHAVE_ADDREF, "void f()", asMETHOD(T, addRef), asCALL_THISCALL);
    engine->RegisterObjectBehaviour(name, asBEHAVE_RELEASE, "void f()", asMETHOD(T, release), asCALL_THISCALL);
}

void registerStandIns(asIScriptEngine* engine)
{
    // Uncounted: the engine neither counts nor frees these objects, so a test must keep them alive
    // for as long as a script can hold them.
    engine->RegisterObjectType("Empire", 0, asOBJ_REF | asOBJ_NOCOUNT);
    engine->RegisterObjectProperty("Empire", "int id", asOFFSET(FakeEmpire, id));
    engine->RegisterObjectType("WebItem", 0, asOBJ_REF | asOBJ_NOCOUNT);
    registerCounted<FakeObject>(engine, "Object");
    engine->RegisterObjectProperty("Object", "int id", asOFFSET(FakeObject, id));
    engine->RegisterGlobalFunction("void note(int)", asFUNCTION(note), asCALL_CDECL);
}

} // namespace

void ScriptHostFixture::SetUp()
{
    folder = makeTempDir("qvscripthost");
    oldWorkingFolder = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    clearLog();
    clearNotes();
    installThreadContextHooks();
    setUpScriptEngines(false);
    // The engines exist only after setUpScriptEngines, and scripts naming these types compile only
    // once they are registered, so this comes before anything is built.
    registerStandIns(scriptState.serverEngine);
    registerStandIns(scriptState.clientEngine);
    initThreadData(); // this thread's spare contexts come from the new engines
}

void ScriptHostFixture::TearDown()
{
    scripted_manager::clear();
    scripted_gui_manager::clear();
    clearScriptSourceCache();
    releaseScriptEngines();
    initThreadData(); // gives back this thread's contexts of the old engines
    scriptState.moduleDataStreams = {};
    scriptEmpireLink.install(nullptr);
    scriptNetworkLink.install(nullptr);
    scriptState.loadingTextSink = nullptr;
    scriptState.scriptLoadLists = {};
    foundationState.activeModName.assign(1, '/'); // the base game
    clearMods();
    // Relative paths must stop pointing into the folder before it goes, and some platforms refuse
    // to delete the current folder.
    std::filesystem::current_path(oldWorkingFolder);
    std::filesystem::remove_all(folder);
}

void ScriptHostFixture::write(const std::string& relativePath, const std::string& text)
{
    const std::filesystem::path path = folder / relativePath;
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps line ends as given. The temporary stream closes at the end of the
    // statement, so the file is complete when this returns.
    std::ofstream(path, std::ios::binary) << text;
}

std::string ScriptHostFixture::log() const
{
    return captured.text();
}

void ScriptHostFixture::clearLog()
{
    captured.clear();
}

asIScriptFunction* ScriptHostFixture::function(const std::string& module, const std::string& decl, bool server) const
{
    return getFunctionIdByDecl(server ? scriptState.serverEngine : scriptState.clientEngine, module, decl);
}

int ScriptHostFixture::callInt(asIScriptFunction* f, int fallback) const
{
    HookCall call(f);
    // A call that could not be prepared and one that failed while running both give the fallback,
    // so a test should choose a value the function cannot return.
    if (call && call.execute())
        return int(call->GetReturnDWord());
    return fallback;
}

std::vector<int> ScriptHostFixture::notes()
{
    std::lock_guard<std::mutex> hold(notesLock);
    return noted;
}

void ScriptHostFixture::clearNotes()
{
    std::lock_guard<std::mutex> hold(notesLock);
    noted.clear();
}

}
