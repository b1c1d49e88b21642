// The script library's session state in one record: the two engines, the load lists and rules of the session,
// the module-data streams, the garbage collector's flags and the hooks that see messages and loading texts.
#pragma once
#include <atomic>
#include <string>

#include "script/module_data.h"
#include "script/rule_settings.h"
#include "script/script_loader.h"

namespace AngelScript {
class asIScriptEngine;
struct asSMessageInfo;
}

struct ScriptState {
    // Game rules, AI, map scripts and object hooks run in the server engine; the interface and client scripts in
    // the client engine. Both are null outside a game session. The loader thread writes them (createScriptEngines)
    // before the session reads them (it waits for the loader's done flag), and only the session's end clears them
    // (releaseScriptEngines).
    AngelScript::asIScriptEngine* serverEngine = nullptr;
    AngelScript::asIScriptEngine* clientEngine = nullptr;
    // Also sees every message of both engines, whatever the log level (the script test mode counts them); null for
    // none. Set only while no engine compiles or registers; never reset.
    void (*scriptMessageObserver)(bool server, const AngelScript::asSMessageInfo* message) = nullptr;

    // The script files and settings of the session to load. The session fills them on the main thread before the
    // loader starts; the loader thread reads them.
    ScriptLoadLists scriptLoadLists;
    // Where "updateLoadScreen" of map and server scripts sends its text: the session points it at the loading
    // screen before the loader starts. Null (the script test) shows nothing.
    void (*loadingTextSink)(const std::wstring& text) = nullptr;
    // The game rules the session's settings give. The loader thread reads them from the game settings while it
    // loads the session's scripts; others read them while the session runs.
    RuleSettings ruleSettings;
    // Filled by the XML interface when it registers its types (loader thread, each session); read by module saves
    // and loads.
    ModuleDataStreams moduleDataStreams;
    // Per engine (0 the server, 1 the client): raised by the collector while it collects, seen by every run that
    // starts (script/script_runs.h); sequentially consistent on both sides.
    std::atomic<bool> collecting[2] = {};
};
extern ScriptState scriptState;
