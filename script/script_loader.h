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

// The scripts of each engine in load order, filled by the script rows of the data-file table (app/data_files.h)
// when the loader runs their phase, and the session's settings. Only the loader touches them until it is done; it
// empties each list it builds.
struct ScriptLoadLists {
    std::vector<std::string> serverScripts, clientScripts, guiScripts;
    NamedRegistry<float>* gameSettings = nullptr; // the session's game settings, merged with the formula constants
};

// The thread body: creates and fills the engines, builds the scripts, merges the rule settings, loads the data
// phases up to the diplomacy (waiting for resourcesReady after the effects), then sets done. Returns 0.
int loadScriptsAndData(LoaderFlags* flags);

// The same on the session's own thread, called before the session loads its resources: nothing could set
// resourcesReady meanwhile, so this does not wait for it (the later phases then load before the graphics
// resources).
void loadScriptsAndDataInline(LoaderFlags& flags);

// The engine set-up alone (the script test mode runs it without the compiler of generated code).
void setUpScriptEngines(bool withJit);

// The script stage alone: builds every listed script into its module, offers the server and GUI modules to their
// tables, binds imports.
void buildScriptModules();
