// The services a game session uses until the subsystems above the shell register theirs: each does nothing, so
// that a session runs (and its tests run) without them.
#include "app/ISaveDrivers.h"
#include "app/ISessionEmpires.h"
#include "app/ISessionGui.h"
#include "app/ISessionGuiScripts.h"
#include "app/ISessionOrders.h"
#include "app/ISessionRender.h"
#include "app/ISessionScripts.h"
#include "app/ISessionUniverse.h"
#include "foundation/log.h"

namespace {

// Gives each session link an object to fall back on, so that code can call through the link with
// nothing registered. The classes hold no state: their methods have empty bodies or return a fixed
// answer, and only a failed load also writes to the log. The answers agree with each other, such
// as no galaxy and a size of 0. The objects must stay defined above the links at the end of the
// file, because definitions in one file are initialised from top to bottom.
class NullSessionScripts : public ISessionScripts {
public:
    void startLoading(bool) override { }
    // True at once because startLoading() starts nothing; with false, a caller that polls for the
    // end would wait for good.
    bool loadingDone() override { return true; }
    void setResourcesReady() override { }
    void collectGarbage(bool, ScriptGcKind) override { }
    void tickServerModules(float) override { }
    void tickGuiModules(float) override { }
    void initModules() override { }
    void deinitModules() override { }
    void clearModules() override { }
    void releaseScripts() override { }
};

class NullSessionUniverse : public ISessionUniverse {
public:
    void beginSession() override { }
    void resetObjectIds() override { }
    // False tells the caller that no map script ran, whatever name it passed.
    bool runMapScript(const std::string&) override { return false; }
    void finishGalaxySetup(bool) override { }
    bool hasGalaxy() const override { return false; }
    float galaxySize() const override { return 0; }
    unsigned startSystemProcessing(int) override { return 0; }
    void pauseSystemProcessing() override { }
    void resumeSystemProcessing() override { }
    void tickGalaxy(float) override { }
    void destroyGalaxy() override { }
    void reportLeakedObjects() override { }
    void clearObjects() override { }
};

class NullSessionEmpires : public ISessionEmpires {
public:
    void createEmpires() override { }
    void tickEmpires(float) override { }
    void activatePlayerEmpire() override { }
    void clearData() override { }
};

// Overrides nothing, so calls run the interface's own bodies; a pure virtual function added to
// ISessionOrders would stop nullSessionOrders below from compiling.
class NullSessionOrders : public ISessionOrders {};

class NullSessionGui : public ISessionGui {
public:
    void clearCallbacks() override { }
    // The handler is dropped, so an id bound through this object never leads to a call.
    void bindCallback(int, bool (*)(const GUIEvent&)) override { }
    void loadSkin() override { }
    void clearSkin() override { }
};

class NullSaveDrivers : public ISaveDrivers {
public:
    void writeSaveGame(const std::string&, int) override { }
    // Logs the name before failing, so that a load without effect leaves a trace.
    bool loadSavedGame(const std::string& name) override
    {
        logError("Cannot load '%s': this build reads no saved games yet\n", name.c_str());
        return false;
    }
};

NullSessionScripts nullSessionScripts;
NullSessionUniverse nullSessionUniverse;
NullSessionEmpires nullSessionEmpires;
NullSessionOrders nullSessionOrders;
NullSessionGui nullSessionGui;
ISessionGuiScripts nullSessionGuiScripts;
NullSaveDrivers nullSaveDrivers;

}

UpwardLink<ISessionScripts> sessionScripts("sessionScripts", "script", nullSessionScripts);
// The interface itself serves as the object, which compiles only while it has no pure virtual
// function.
static ISessionRender nullSessionRender; // draws nothing
UpwardLink<ISessionRender> sessionRender("sessionRender", "render", nullSessionRender);
UpwardLink<ISessionUniverse> sessionUniverse("sessionUniverse", "universe", nullSessionUniverse);
UpwardLink<ISessionEmpires> sessionEmpires("sessionEmpires", "empire", nullSessionEmpires);
UpwardLink<ISessionOrders> sessionOrders("sessionOrders", "orders", nullSessionOrders);
UpwardLink<ISessionGui> sessionGui("sessionGui", "gui", nullSessionGui);
UpwardLink<ISessionGuiScripts> sessionGuiScripts("sessionGuiScripts", "script_client", nullSessionGuiScripts);
UpwardLink<ISaveDrivers> saveDrivers("saveDrivers", "app", nullSaveDrivers);
