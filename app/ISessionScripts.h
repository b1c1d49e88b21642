// What a game session asks of the script host: the loader, the module entry points, garbage collection and the
// engines' release.
#pragma once
#include "foundation/upward_link.h"

// The three kinds of collection step the session's collection worker asks for.
enum class ScriptGcKind {
    detectStep,   // one step of garbage detection
    destroyCycle, // a full cycle of destroying the garbage already known
    fullCycle,    // a full collection
};

class ISessionScripts {
public:
    virtual ~ISessionScripts() = default;
    // Main thread. Hands the discovered script and data lists to the loader and starts it: on a thread of its
    // own when `threaded`, else here, returning when it is done. The loader's stage texts reach the loading
    // screen through postLoadingStage; the loader never draws.
    virtual void startLoading(bool threaded) = 0;
    // True once the loader has finished (its thread has ended). Main thread.
    virtual bool loadingDone() = 0;
    // Tells the loader that the graphics resources are loaded, so it may load the files that refer to them.
    virtual void setResourcesReady() = 0;

    // One collection step of one engine. The collection worker (or the main thread when single-threaded).
    virtual void collectGarbage(bool serverEngine, ScriptGcKind kind) = 0;
    // The module worker (or the main thread): every server module's tick with the frame's real time.
    virtual void tickServerModules(float frameTime) = 0;
    // The GUI worker (or the main thread): every GUI module's tick.
    virtual void tickGuiModules(float frameTime) = 0;

    // Main thread, after the galaxy exists: the GUI modules' init, then the server modules'.
    virtual void initModules() = 0;
    // Main thread, the workers stopped: the GUI modules' deinit, then the server modules'.
    virtual void deinitModules() = 0;
    // Frees both module tables (nothing of theirs runs any more).
    virtual void clearModules() = 0;
    // Discards every script module and releases both engines; they are null afterwards.
    virtual void releaseScripts() = 0;
};

// Installed by the script library's registration; until then the null default (a host that loads nothing).
extern UpwardLink<ISessionScripts> sessionScripts;
