// The loader of a game session: script engines, registration, script modules and the rule data files.
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "foundation/named_registry.h"

// The session's handshake with the loader. Zeroed (constructed) before the loader starts.
struct LoaderFlags {
    std::atomic<bool> done{false};           // set by the loader as its very last action
    std::atomic<bool> resourcesReady{false}; // set by the session once its graphics resources are loaded
};

// What the session's data discovery found: lists of paths in load order. The loader empties each list it walks.
// The session fills them before starting the loader; only the loader touches them until it is done.
struct ScriptLoadLists {
    std::vector<std::string> serverScripts, clientScripts, guiScripts;
    std::vector<std::string> effectFiles, technologyFiles, effectorFiles, subSystemFiles;
    std::string formulaConstantsFile; // empty when none was found
    NamedRegistry<float>* gameSettings = nullptr; // the session's game settings, merged with the formula constants
};
extern ScriptLoadLists scriptLoadLists;

// Where "updateLoadScreen" of map and server scripts sends its text: the session points it at the loading screen
// before the loader starts. Null (the script test) shows nothing.
extern void (*loadingTextSink)(const std::wstring& text);

// The thread body: creates and fills the engines, builds the scripts, loads the rule data (waiting for
// resourcesReady before the files that need graphics resources), then sets done. Returns 0.
int loadScriptsAndData(LoaderFlags* flags);

// The same on the session's own thread, called before the session loads its resources: nothing could set
// resourcesReady meanwhile, so this does not wait for it (the technology, effector and subsystem files then load
// before the graphics resources).
void loadScriptsAndDataInline(LoaderFlags& flags);

// The engine set-up alone (the script test mode runs it without the compiler of generated code).
void setUpScriptEngines(bool withJit);

// The script stage alone: builds every listed script into its module, offers the server and GUI modules to their
// tables, binds imports.
void buildScriptModules();
