// The script test mode: every script file built in fresh engines, problems counted and named, and optionally the
// interface documentation written.
#include "script/internal/script_test_mode.h"

#include <angelscript.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/data_folders.h"
#include "foundation/foundation_state.h"
#include "foundation/log.h"
#include "foundation/mods.h"
#include "foundation/paths.h"
#include "foundation/xml_files.h"
#include "script/api_docs.h"
#include "script/script_engines.h"
#include "script/script_files.h"
#include "script/script_links.h"
#include "script/script_loader.h"
#include "script/script_state.h"

using namespace AngelScript;


namespace {

// What one run found. Filled on the main thread: by the message observer, by the log sink and by the callbacks.
struct TestRun {
    unsigned files = 0, errors = 0, warnings = 0;
    std::vector<std::string> problems;
};
TestRun run;

void observeMessage(bool server, const asSMessageInfo* message)
{
    if (message->type == asMSGTYPE_WARNING)
        ++run.warnings;
    if (message->type != asMSGTYPE_ERROR)
        return;
    ++run.errors;
    char line[2048];
    std::snprintf(line, sizeof line, "%s:%i:%i: error: %s (%s engine)",
                  message->section && *message->section ? message->section : "<registration>", message->row,
                  message->col, message->message, server ? "server" : "client");
    run.problems.push_back(line);
}

// The loader reports missing files, missing includes and unbound imports only in the log; these lines count as
// errors too. A sink must not log, so it only records.
void watchLog(const char* text)
{
    static const char* const loaderErrors[] = {"Failed to load script file", "AS Error: #include",
                                               "Unable to bind all functions", "Unknown error while binding",
                                               "Failed to initialize the global variables"};
    for (const char* start : loaderErrors) {
        if (std::string_view(text).rfind(start, 0) == 0) {
            ++run.errors;
            std::string line(text);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            run.problems.push_back(line);
        }
    }
}

// The walker hands each folder's files; every ".as" file (any letter case) is built into the engine, as a
// module named after the file.
void loadFolder(const char* label, bool server, const FolderFiles& files)
{
    logPrint("Loading %i %s Scripts...\n", int(files.size()), label);
    for (const auto& [name, path] : files) {
        if (name.size() < 3 || lowerAscii(name.substr(name.size() - 3)) != ".as")
            continue;
        ++run.files;
        loadScriptFile(server ? scriptState.serverEngine : scriptState.clientEngine, path);
    }
}

void loadTestServerScripts(const FolderFiles& files) { loadFolder("Server", true, files); }
void loadTestClientScripts(const FolderFiles& files) { loadFolder("Client", false, files); }
void loadTestGuiScripts(const FolderFiles& files) { loadFolder("GUI", false, files); }
void loadTestMapScripts(const FolderFiles& files) { loadFolder("Map", true, files); }

void loadAchievements()
{
    const ModInfo* mod = findMod(foundationState.activeModName);
    const std::string path = mod ? findFileInModChain(*mod, "Game Data/achievements.xml") : "Game Data/achievements.xml";
    if (irr::io::IXMLReader* reader = createXmlReaderFromFile(resolvePathNoCase(path))) {
        scriptEmpireLink->loadAchievements(reader);
        reader->drop();
    }
}

void registerTestFolders()
{
    addFolderCallback(loadTestClientScripts, "Game Data/scripts/client/");
    addFolderCallback(loadTestServerScripts, "Game Data/scripts/server/");
    addFolderCallback(loadTestServerScripts, "Game Data/scripts/shared/");
    addFolderCallback(loadTestClientScripts, "Game Data/scripts/shared/");
    addFolderCallback(loadTestGuiScripts, "Game Data/gui/");
    addFolderCallback(loadTestMapScripts, "Maps/");
}

// As a session's engines, but with the byte code left as compiled and no instructions for generated code. The test
// hook QUORVANE_TEST_SCRIPT_JIT=1 keeps the session's engines as they are, the compiler of generated code included,
// so that a test sees what that compiler makes of every script of the game.
void createTestEngines()
{
    const char* jit = std::getenv("QUORVANE_TEST_SCRIPT_JIT");
    if (jit && *jit == '1') {
        setUpScriptEngines(true);
        return;
    }
    setUpScriptEngines(false);
    for (asIScriptEngine* engine : {scriptState.serverEngine, scriptState.clientEngine}) {
        engine->SetEngineProperty(asEP_OPTIMIZE_BYTECODE, 0);
        engine->SetEngineProperty(asEP_INCLUDE_JIT_INSTRUCTIONS, 0);
    }
}

void writeDocs()
{
    std::error_code ec;
    std::filesystem::create_directory("api", ec);
    writeApiDocs("api/server", scriptState.serverEngine);
    writeApiDocs("api/client", scriptState.clientEngine);
}

int report()
{
    for (const std::string& problem : run.problems)
        std::fprintf(stderr, "%s\n", problem.c_str());
    std::printf("Script test: %u script files built, %u errors, %u warnings\n", run.files, run.errors, run.warnings);
    std::fflush(stdout);
    return run.errors ? 1 : 0;
}

}

int runScriptTest(bool dumpApi)
{
    run = TestRun();
    rescanMods();
    loadAchievements();
    registerTestFolders();
    scriptState.scriptMessageObserver = observeMessage;
    addLogSink(watchLog);
    logPrint("Registering script hooks...\n");
    createTestEngines();
    logPrint("Building script files...\n");
    switchMod(foundationState.activeModName);
    bindAllImports();
    clearScriptSourceCache();
    discardScriptModules();
    removeConsoleLogSink(watchLog);
    scriptState.scriptMessageObserver = nullptr;
    if (dumpApi)
        writeDocs();
    releaseScriptEngines();
    logPrint("Finished\n");
    return report();
}
