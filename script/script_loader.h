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

// What the data stage asks of the libraries above this one; each stores its functions at start-up. An entry left
// null loads nothing.
struct LoaderDataHooks {
    void (*loadClauses)(const std::string& path) = nullptr;
    void (*loadDiplomacyStrings)(const std::string& path) = nullptr;
    void (*loadEffectsFile)(const std::string& path) = nullptr;
    void (*loadTechnologies)(const std::string& path) = nullptr;
    void (*loadEffectorsFile)(const std::string& path) = nullptr;
    void (*loadSubSystemsFile)(const std::string& path) = nullptr;
    // Empty the registries the rule files filled, in this order, at the session's end (after the galaxy is gone,
    // before the engines whose script functions they name).
    void (*clearEffects)() = nullptr;
    void (*clearEffectors)() = nullptr;
    // Looks up the planet hooks in module "planet" and the ship hooks in module "ship" once the modules exist.
    void (*bindObjectHooks)() = nullptr;
    // Shows a text as the loading screen's stage text ("updateLoadScreen" of map and server scripts).
    void (*showLoadingText)(const std::wstring& text) = nullptr;
};
extern LoaderDataHooks loaderDataHooks;

// The thread body: creates and fills the engines, builds the scripts, loads the rule data (waiting for
// resourcesReady before the files that need graphics resources), then sets done. Returns 0.
int loadScriptsAndData(LoaderFlags* flags);

// The same on the session's own thread, called before the session loads its resources: nothing could set
// resourcesReady meanwhile, so this does not wait for it (the technology, effector and subsystem files then load
// before the graphics resources).
void loadScriptsAndDataInline(LoaderFlags& flags);

// The engine set-up alone (the script test mode runs it without the compiler of generated code).
void setUpScriptEngines(bool withJit);

// Runs the registries' clear hooks (see LoaderDataHooks).
void clearRuleData();

// The script stage alone: builds every listed script into its module, offers the server and GUI modules to their
// tables, binds imports.
void buildScriptModules();
