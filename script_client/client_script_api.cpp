// The client scripts' global functions that are neither universe objects nor GUI elements: text joining, the camera
// and the selection, time and game speed, the menus, saving, and the network role. The client engine's functions
// run on the thread that runs the GUI scripts (the GUI worker within a frame, or the main thread); whatever must
// happen on the main thread (closing the device, opening a window) is queued for its step between frames.
#include "script_client/internal/client_script_api.h"
#include "app/app_state.h"
#include "foundation/foundation_state.h"
#include "script/script_runs.h"
#include "script/script_state.h"
#include "script_client/internal/script_profiling.h"

#include <angelscript.h>
#include <irrlicht/irrlicht.h>

#include <ctime>
#include <memory>

#include "app/IShellMenus.h"
#include "app/IShellNetwork.h"
#include "app/config_settings.h"
#include "app/config_update.h"
#include "app/event_handler.h"
#include "app/game_speed.h"
#include "app/main_thread_queue.h"
#include "app/process_state.h"
#include "app/save_game.h"
#include "app/session_state.h"
#include "foundation/log.h"
#include "foundation/random.h"
#include "foundation/system_lock.h"
#include "foundation/thread_data.h"
#include "render/render_state.h"
#include "render/objects/graphics_object.h"
#include "render/orbit_camera.h"
#include "render/view/selection.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "universe/galaxy.h"
#include "universe/generic_object.h"
#include "universe/object_flags.h"
#include "universe/solar_system.h"
#include "universe/network_link.h"
#include "universe/object_registry.h"
#include "universe/universe_state.h"

using namespace AngelScript;
using namespace irr;

namespace {

// --- text ---

ScriptString* combineTexts(std::initializer_list<const ScriptString*> parts)
{
    // Null handles are skipped, so joining "a", null and "c" gives "ac", and three nulls give a
    // new empty string rather than null. Work is done on UTF-16 units, without conversion.
    std::u16string joined;
    for (const ScriptString* part : parts)
        if (part)
            joined += part->units();
    // The scripts see a plain "string@" result, so the reference that comes with the new string
    // passes to the caller.
    return new ScriptString(std::move(joined));
}
// The script engine needs a native with a fixed parameter list for each overload. The handles are
// declared "@+", so the engine releases them and no holder is needed here.
ScriptString* combine3(const ScriptString* a, const ScriptString* b, const ScriptString* c)
{
    return combineTexts({a, b, c});
}
ScriptString* combine4(const ScriptString* a, const ScriptString* b, const ScriptString* c, const ScriptString* d)
{
    return combineTexts({a, b, c, d});
}
ScriptString* combine5(const ScriptString* a, const ScriptString* b, const ScriptString* c, const ScriptString* d,
                       const ScriptString* e)
{
    return combineTexts({a, b, c, d, e});
}

// --- camera and selection ---

// A handle the native received as "Object@": released when the call ends.
struct HeldArgument {
    // May be null, since a script can pass a null handle.
    generic_object* object;
    explicit HeldArgument(generic_object* o) : object(o) {}
    ~HeldArgument()
    {
        if (object)
            releaseObject(object);
    }
    // A copy would release the same reference twice.
    HeldArgument(const HeldArgument&) = delete;
    HeldArgument& operator=(const HeldArgument&) = delete;
};

// Null stays null, so callers can test the result once for both a missing object and an object
// without graphics.
graphicsObject* graphicsOf(generic_object* object) { return object ? sceneGraphics(object->getGraphics()) : nullptr; }

// Adds the reference that a native returning "Object@" owes the script. Without it, the script's
// later release would take away a reference that belongs to someone else. Null passes through.
generic_object* handOut(generic_object* object)
{
    if (object)
        object->addRef();
    return object;
}

// The orbit camera belongs to the main thread: the GUI worker's changes wait for the frame's main-thread step. A
// graphics object to follow is held until then.
void followLater(graphicsObject* g, bool zoom)
{
    // The grab is taken on the calling thread, before the work is queued, so the graphics object
    // can't go away between this call and the main thread's step.
    if (g)
        g->grab();
    // Released however the work ends: run, or dropped with the queue at the session's end.
    std::shared_ptr<graphicsObject> held(g, [](graphicsObject* object) {
        if (object)
            releaseGraphicsObject(object);
    });
    // The closure shares ownership through the pointer, so copying it adds no further grab and the
    // last copy gives the single one back. A null object is passed on as null.
    runOnMainThread([held, zoom] { cameraFollowObject(renderState.orbitCamera, held.get(), zoom); });
}

// A null object is not filtered out here: it reaches cameraFollowObject as null, unlike in
// cameraZoomTo.
void setCameraFocus(generic_object* object)
{
    HeldArgument held(object);
    followLater(graphicsOf(object), true);
}

generic_object* getCameraFocus()
{
    return handOut(renderState.orbitCamera.followed ? renderState.orbitCamera.followed->getObject() : nullptr);
}

// Applies a selection the way a click would, following the modifier keys. A null object clears the
// selection, whereas an object that has no graphics leaves it as it was.
void selectObject(generic_object* object)
{
    // Releases the script's reference on each of the return paths below, after the graphics object
    // has been used.
    HeldArgument held(object);
    graphicsObject* g = graphicsOf(object);
    if (!object) {
        selectOnly(nullptr);
        return;
    }
    if (!g)
        return;
    // Shift is tested first, so with both keys down the object is added. Control alone toggles: a
    // selected object is taken out, an unselected one is added. With neither key, it replaces the
    // whole selection.
    if (appState.shiftDown.load(std::memory_order_relaxed))
        addToSelection(g);
    else if (appState.controlDown.load(std::memory_order_relaxed))
        g->selected.load(std::memory_order_relaxed) ? deselectObject(g) : addToSelection(g);
    else
        selectOnly(g);
}

// An object without graphics can't be in the selection, so it is passed over, as is null.
void deselectScriptObject(generic_object* object)
{
    HeldArgument held(object);
    if (graphicsObject* g = graphicsOf(object))
        deselectObject(g);
}

void addSelectedObject(generic_object* object)
{
    HeldArgument held(object);
    if (graphicsObject* g = graphicsOf(object))
        addToSelection(g);
}

bool isSelected(generic_object* object)
{
    // Asking also costs a reference: the declaration takes "Object@", so the handle must be
    // released here too.
    HeldArgument held(object);
    graphicsObject* g = graphicsOf(object);
    return g && g->selected.load(std::memory_order_relaxed);
}

// Estimates the square that the followed object covers on screen, from its radius and the camera's
// frustum. It returns false without touching the output when there is nothing to measure.
bool getApparentPos(core::recti& out)
{
    graphicsObject* focus = renderState.orbitCamera.followed;
    scene::ICameraSceneNode* node = renderState.orbitCamera.node;
    if (!focus || !node || !focus->getNode() || !renderState.device.driver)
        return false;
    const core::vector3df eye = node->getAbsolutePosition();
    const core::vector3df place = focus->getNode()->getAbsolutePosition();
    // Rejects an object behind the camera or practically at the eye. With the target 10 units
    // ahead, an object 50 units ahead gives 500 and passes, while one 50 units behind gives -500
    // and fails.
    if ((node->getTarget() - eye).dotProduct(place - eye) < 0.1f)
        return false;
    const scene::SViewFrustum* frustum = node->getViewFrustum();
    // The height of the far plane in world units, which against the screen height gives the pixels
    // per unit at that depth.
    const float farHeight = (frustum->getFarLeftUp() - frustum->getFarLeftDown()).getLength();
    const core::vector3df farCentre = (frustum->getFarLeftUp() + frustum->getFarLeftDown() +
                                       frustum->getFarRightUp() + frustum->getFarRightDown()) /
                                      4.f;
    const core::dimension2du screen = renderState.device.driver->getScreenSize();
    // Both values are divisors below.
    if (farHeight <= 0 || renderState.orbitCamera.currentDistance <= 0)
        return false;
    // Takes the pixels per unit at the far plane and scales them up to the object's distance. With
    // radius 10, a screen 1000 high, a far plane 2000 high at distance 1000 and a camera distance
    // of 100, this is 10 * 0.5 * 10 = 50 pixels.
    const int s = int(focus->radius * (float(screen.Height) / farHeight) *
                      ((farCentre - eye).getLength() / renderState.orbitCamera.currentDistance));
    // The square is centred on the screen, not on a projected position, since the camera follows
    // this object. On a 1600 by 1000 screen, a half side of 50 gives the corners (750, 450) and
    // (850, 550).
    const int w = int(screen.Width) / 2, h = int(screen.Height) / 2;
    out = core::recti(w - s, h - s, w + s, h + s);
    return true;
}

// Declared with "@+", so the engine releases the handle; a HeldArgument here would release it a
// second time. Null leaves the camera as it is.
void cameraZoomTo(generic_object* object, bool, bool zoom)
{
    if (graphicsObject* g = graphicsOf(object))
        followLater(g, zoom);
}

void cameraResetView()
{
    runOnMainThread([] { cameraAimAtTarget(renderState.orbitCamera, false); });
}
void scriptCameraSetTopDown(float yaw)
{
    runOnMainThread([yaw] { cameraSetTopDown(renderState.orbitCamera, yaw); });
}
// The value is captured by copy because the change may run after this call has returned.
void cameraSetDistance(float distance)
{
    runOnMainThread([distance] { renderState.orbitCamera.distance = distance; });
}
// The getters read the camera directly instead of queueing, so a change made just before by one of
// the setters may not show yet. Rotation, pitch and yaw are the target values.
core::quaternion getCameraRotation() { return renderState.orbitCamera.targetOrientation; }
float getCameraDistance() { return renderState.orbitCamera.distance; }
float getCameraPitch() { return renderState.orbitCamera.targetPitch; }
float getCameraYaw() { return renderState.orbitCamera.targetYaw; }
core::vector3df getCameraDestination() { return renderState.orbitCamera.destination; }
bool getCameraFreeform() { return renderState.orbitCamera.freeform; }

void setCameraFreeform(bool freeform)
{
    // The comparison is made inside the queued work, against the mode in force at that moment. The
    // camera is aimed again only when the mode really changes and a camera node exists.
    runOnMainThread([freeform] {
        if (freeform != renderState.orbitCamera.freeform) {
            renderState.orbitCamera.freeform = freeform;
            if (renderState.orbitCamera.node)
                cameraAimAtTarget(renderState.orbitCamera, true);
        }
    });
    // The setting is stored at once by the caller, even when the mode is already the requested
    // one.
    updateConfigValue("General", "bFreeformCamera", freeform ? "true" : "false");
}

generic_object* getSoleSelectedObject()
{
    // The lock is held until handOut has added its reference, as the return value is computed
    // before the guard is destroyed. Released earlier, the object could leave the selection and
    // die in between.
    SelectionLockGuard hold;
    graphicsObject* g = getSoleSelected();
    return handOut(g ? g->getObject() : nullptr);
}

generic_object* getSelectedObjectAt(unsigned n)
{
    SelectionLockGuard hold;
    // The count and the access fall under the same lock, so the index can't go stale between them.
    // An index past the end gives null.
    graphicsObject* g = n < getSelectedObjectCount() ? getSelectedAt(n) : nullptr;
    return handOut(g ? g->getObject() : nullptr);
}

unsigned scriptSelectedCount() { return getSelectedObjectCount(); }
unsigned scriptSelectionId() { return getSelectionId(); }
unsigned scriptSubSelection() { return getSubSelection(); }
void scriptSetSubSelection(unsigned index) { setSubSelection(index); }

} // namespace

// One script context serves the whole loop and is prepared anew for each object, so it is taken
// here and returned in the destructor.
ScriptedEachSelected::ScriptedEachSelected(asIScriptFunction* act, asIScriptObject* object, bool systems)
    : method(act), callback(object), context(takeClientContext()), lockSystems(systems)
{
}

// Gives back the context and the lock kept from the last object visited. Either may be absent.
ScriptedEachSelected::~ScriptedEachSelected()
{
    if (context)
        releaseClientContext(context);
    if (lockedSystem)
        unlockSystem(lockedSystem);
}

// Called once for each selected object by forEachSelected. The system lock is kept from one call
// to the next, so neighbouring objects of the same system share a single locking.
void ScriptedEachSelected::act(graphicsObject* g)
{
    generic_object* object = g ? g->getObject() : nullptr;
    if (!object || !context)
        return;
    // Keeps the object alive through the lock wait and the script call; released at the end of
    // this method.
    object->addRef();
    SystemLockable* system = object->enclosingSystem();
    // Locks change only when the caller asked for them, the game runs on several threads, and this
    // object is in another system than the one already held.
    if (lockSystems && !foundationState.singleThreaded && system != lockedSystem) {
        // The old lock is given up before waiting for the next, so this loop doesn't hold one
        // system while it waits for another.
        if (lockedSystem)
            unlockSystem(lockedSystem);
        lockedSystem = nullptr;
        // The object may move to another system while the lock is awaited: take the one it is in then.
        while (system) {
            lockSystem(system, false);
            // Checked again under the lock. If the object was in A but moved to B during the wait,
            // A is unlocked and B is tried. If it now has no system, the loop ends with nothing
            // locked.
            SystemLockable* now = object->enclosingSystem();
            if (now == system)
                break;
            unlockSystem(system);
            system = now;
        }
        lockedSystem = system;
    }
    // Prepare returns a negative code on failure. The script call is then skipped, but the
    // reference taken above is still released.
    if (context->Prepare(method) >= 0) {
        // For the call the object's system is the thread's home system: a foreign lock the script takes first
        // gives that system's lock up, so the script never waits on another system while holding its own.
        ThreadData& thread = threadData();
        SystemLockable* const formerHome = thread.homeSystem;
        // Must be put back after the call, because the thread's home system belongs to whatever
        // work surrounds this loop.
        thread.homeSystem = system;
        context->SetObject(callback);
        // A separate reference from the one above: the script function releases its own handle
        // argument, and this method releases the other.
        object->addRef(); // the script's handle
        context->SetArgAddress(0, object);
        runScript(context);
        thread.homeSystem = formerHome;
    }
    releaseObject(object);
}

// Runs the script's callback over the selection. A null callback does nothing, and a class without
// a matching method is logged and skipped before a context is taken.
void doForEachSelectedObject(asIScriptObject* callback, bool lockSystems)
{
    if (!callback)
        return;
    // Looked up on the object's own class by its exact declaration, which must stay the same as
    // the one registered for the SelectedCallback interface.
    asIScriptFunction* method = callback->GetObjectType()->GetMethodByDecl("void act(Object@)");
    if (!method) {
        logError("Each Selected hook error: class lacks act method.\n");
        return;
    }
    // Lives through the whole loop; its destructor then returns the context and the last lock.
    ScriptedEachSelected action(method, callback, lockSystems);
    forEachSelected(action);
}

// A child of the galaxy drawn with the thread's generator, under the galaxy's lock (children come and go as
// objects leave and enter deep space); null when it is not a system or there is none. The engine adds the
// caller's reference to the auto handle; the galaxy's children list keeps the system alive.
solarSystem* getRandomSystem()
{
    objGalaxy* galaxy = universeState.currentGalaxy;
    if (!galaxy)
        return nullptr;
    solarSystem* system = nullptr;
    lockSystem(galaxy, false);
    const auto& children = galaxy->getChildren();
    // The empty case must be kept out, since size() - 1 would wrap round to a huge number. With
    // five children the draw is given 4, the last valid index.
    if (!children.empty()) {
        generic_object* child = children[mtRandomMax(std::uint32_t(children.size() - 1))];
        // The kind is tested before the cast. A child of another kind isn't drawn again, so the
        // result is null even when the galaxy has systems.
        if (child->getKind() == kindSystem)
            system = static_cast<solarSystem*>(child);
    }
    unlockSystem(galaxy);
    return system;
}

namespace {

// --- time and speed ---

unsigned getCurrentTime()
{
    // The local time of day in minutes since midnight, from 0 to 1439: 14:30 gives 14 * 60 + 30 =
    // 870. The reentrant localtime_r fills a local buffer, so threads don't share one.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return unsigned(local.tm_hour * 60 + local.tm_min);
}
float getCurrentGameTime() { return float(currentGameTime()); }
float getGameSpeedFactor() { return float(gameSpeed()); }
float getRealGameSpeedFactor() { return float(realGameSpeed()); }
void setGameSpeedFactor(float speed) { setGameSpeed(double(speed)); }
// This and togglePause are the two script overloads of pauseGame. They need separate C++ names
// because asFUNCTION can't choose between overloads.
void pauseGameTo(bool paused) { setGamePaused(paused); }
void togglePause() { toggleGamePause(); }

// --- IRC, quitting, saving and the menus ---

void openIRC() { queueForMainThread([] { shellNetwork->openIrcWindow(); }); }
bool hasIRC() { return shellNetwork->hasIrcWindow(); }
void closeIRC() { queueForMainThread([] { shellNetwork->deleteIrcWindow(); }); }

void quitGame()
{
    // The device is tested when the queued work runs, not when the script calls, as it may be gone
    // by then.
    queueForMainThread([] {
        if (appState.engineDevice)
            appState.engineDevice->closeDevice();
    });
}

void returnToMainMenu()
{
    // Only lowers the session flag. The release order makes writes done before it visible to a
    // thread that reads the flag with acquire.
    queueForMainThread([] { appState.sessionActive.store(false, std::memory_order_release); });
}

void openSaveGameMenu() { queueForMainThread([] { shellMenus->openSaveGameMenu(); }); }

void openOptions()
{
    queueForMainThread([] {
        // An exception from the options menu ends here, so it doesn't escape into the main
        // thread's queue.
        try {
            shellMenus->openOptions();
        } catch (...) {
        }
    });
}

// Checks the network role, then the name, and only then requests the save. Setting a script
// exception doesn't leave this function by itself, hence the return after each one.
void saveGame(const ScriptString& name)
{
    if (networkLink->isClient()) {
        setScriptException("Only servers may save the game.");
        return;
    }
    try {
        // Called only for its check: the path is discarded, and a bad name shows itself by
        // throwing.
        savePathFor(name.narrow()); // the name must leave a plain file name in the Saves folder
    } catch (const std::exception&) {
        setScriptException("Invalid save name.");
        return;
    }
    requestSaveGame(name.narrow(), 0);
}

// Uses a fixed name, so no name check is needed. It passes the configured save rotation, where
// saveGame passes 0.
void quicksaveGame()
{
    if (networkLink->isClient()) {
        setScriptException("Only servers may save the game.");
        return;
    }
    requestSaveGame("quicksave", configSettings.iRotateSaves);
}

unsigned playerSaveCount() { return playerSavesWritten(); }

bool getShigatsu() { return processOptions.shigatsu; }
bool isClient() { return networkLink->isClient(); }
bool isServer() { return networkLink->isServer(); }

void requestObjectSync(generic_object* object)
{
    // Released on servers too, where the request itself is skipped.
    HeldArgument held(object);
    if (object && networkLink->isClient())
        networkLink->requestObjectSync(object);
}

// The natives here are plain functions, so they are registered with the C calling convention.
void globalFunction(asIScriptEngine* engine, const char* declaration, const asSFuncPtr& function)
{
    engine->RegisterGlobalFunction(declaration, function, asCALL_CDECL);
}

void registerCameraAndSelection(asIScriptEngine* e)
{
    // The declarations decide who releases a handle. With "Object@" the native owns the reference
    // and needs a HeldArgument; with "Object@+" the engine does it. Changing one side without the
    // other leaks a reference or releases it twice.
    globalFunction(e, "void setCameraFocus(const Object@)", asFUNCTION(setCameraFocus));
    globalFunction(e, "Object@ getCameraFocus()", asFUNCTION(getCameraFocus));
    globalFunction(e, "void selectObject(const Object@)", asFUNCTION(selectObject));
    globalFunction(e, "void deselectObject(const Object@)", asFUNCTION(deselectScriptObject));
    globalFunction(e, "void addSelectedObject(const Object@)", asFUNCTION(addSelectedObject));
    globalFunction(e, "bool isSelected(Object@)", asFUNCTION(isSelected));
    globalFunction(e, "bool getApparentPos(recti &out)", asFUNCTION(getApparentPos));
    globalFunction(e, "void cameraZoomTo(const Object@+, bool, bool)", asFUNCTION(cameraZoomTo));
    globalFunction(e, "void cameraResetView()", asFUNCTION(cameraResetView));
    globalFunction(e, "void cameraSetTopDown(float)", asFUNCTION(scriptCameraSetTopDown));
    globalFunction(e, "void cameraSetDistance(float)", asFUNCTION(cameraSetDistance));
    globalFunction(e, "quaternion getCameraRotation()", asFUNCTION(getCameraRotation));
    globalFunction(e, "float getCameraDistance()", asFUNCTION(getCameraDistance));
    globalFunction(e, "float getCameraPitch()", asFUNCTION(getCameraPitch));
    globalFunction(e, "float getCameraYaw()", asFUNCTION(getCameraYaw));
    globalFunction(e, "vector getCameraDestination()", asFUNCTION(getCameraDestination));
    globalFunction(e, "bool getCameraFreeform()", asFUNCTION(getCameraFreeform));
    globalFunction(e, "void setCameraFreeform(bool)", asFUNCTION(setCameraFreeform));
    globalFunction(e, "Object@ getSelectedObject()", asFUNCTION(getSoleSelectedObject));
    globalFunction(e, "Object@ getSelectedObject(uint)", asFUNCTION(getSelectedObjectAt));
    globalFunction(e, "uint getSelectedObjectCount()", asFUNCTION(scriptSelectedCount));
    globalFunction(e, "uint getSelectionId()", asFUNCTION(scriptSelectionId));
    globalFunction(e, "uint getSubSelection()", asFUNCTION(scriptSubSelection));
    globalFunction(e, "void setSubSelection(uint)", asFUNCTION(scriptSetSubSelection));
    // The interface and its method must be registered before the function below, whose declaration
    // names the type.
    e->RegisterInterface("SelectedCallback");
    e->RegisterInterfaceMethod("SelectedCallback", "void act(Object@)");
    globalFunction(e, "void doForEachSelectedObject(SelectedCallback&, bool)", asFUNCTION(doForEachSelectedObject));
}

void registerTimeAndSpeed(asIScriptEngine* e)
{
    globalFunction(e, "uint getCurrentTime()", asFUNCTION(getCurrentTime));
    globalFunction(e, "float getCurrentGameTime()", asFUNCTION(getCurrentGameTime));
    globalFunction(e, "float getGameSpeedFactor()", asFUNCTION(getGameSpeedFactor));
    globalFunction(e, "float getRealGameSpeedFactor()", asFUNCTION(getRealGameSpeedFactor));
    globalFunction(e, "void setGameSpeedFactor(float)", asFUNCTION(setGameSpeedFactor));
    globalFunction(e, "void pauseGame(bool)", asFUNCTION(pauseGameTo));
    globalFunction(e, "void pauseGame()", asFUNCTION(togglePause));
}

void registerMenusAndSaving(asIScriptEngine* e)
{
    globalFunction(e, "void openIRC()", asFUNCTION(openIRC));
    globalFunction(e, "bool hasIRC()", asFUNCTION(hasIRC));
    globalFunction(e, "void closeIRC()", asFUNCTION(closeIRC));
    globalFunction(e, "void quitGame()", asFUNCTION(quitGame));
    globalFunction(e, "void openSaveGameMenu()", asFUNCTION(openSaveGameMenu));
    globalFunction(e, "void saveGame(const string &)", asFUNCTION(saveGame));
    globalFunction(e, "void quicksaveGame()", asFUNCTION(quicksaveGame));
    globalFunction(e, "uint getPlayerSaveCount()", asFUNCTION(playerSaveCount));
    globalFunction(e, "void openOptions()", asFUNCTION(openOptions));
    globalFunction(e, "void returnToMainMenu()", asFUNCTION(returnToMainMenu));
}

void registerNetworkRole(asIScriptEngine* e)
{
    globalFunction(e, "bool get_shigatsu()", asFUNCTION(getShigatsu));
    globalFunction(e, "bool isClient()", asFUNCTION(isClient));
    globalFunction(e, "bool isServer()", asFUNCTION(isServer));
}

} // namespace

// Registers the functions on whichever engines exist. Text joining, profiling and the network role
// go to both engines; time, menus and saving go to the client engine, as do the camera and
// selection when the object type is known.
void registerClientFunctions()
{
    for (asIScriptEngine* e : {scriptState.serverEngine, scriptState.clientEngine}) {
        if (!e)
            continue;
        globalFunction(e, "string@ combine(const string@+,const string@+,const string@+)", asFUNCTION(combine3));
        globalFunction(e, "string@ combine(const string@+,const string@+,const string@+,const string@+)",
                       asFUNCTION(combine4));
        globalFunction(e,
                       "string@ combine(const string@+,const string@+,const string@+,const string@+,const string@+)",
                       asFUNCTION(combine5));
    }
    // (The active hull's functions come from the design library's own registrar.) The object functions need the
    // universe's `Object`: a set-up without the universe interface (a GUI-only tool) goes without them.
    const bool objects = scriptState.clientEngine && scriptState.clientEngine->GetTypeInfoByName("Object");
    // True only when the client engine exists, so no further null test is needed here or for
    // requestObjectSync below.
    if (objects)
        registerCameraAndSelection(scriptState.clientEngine);
    if (scriptState.clientEngine)
        registerTimeAndSpeed(scriptState.clientEngine);
    for (asIScriptEngine* e : {scriptState.serverEngine, scriptState.clientEngine})
        if (e)
            registerScriptProfiling(e);
    if (scriptState.clientEngine)
        registerMenusAndSaving(scriptState.clientEngine);
    for (asIScriptEngine* e : {scriptState.serverEngine, scriptState.clientEngine})
        if (e)
            registerNetworkRole(e);
    if (objects)
        globalFunction(scriptState.clientEngine, "void requestObjectSync(const Object@)", asFUNCTION(requestObjectSync));
    // (The server engine's "createGalaxyGasSprite" comes with the map-script makers, before this registrar.)
    if (scriptState.serverEngine && scriptState.serverEngine->GetTypeInfoByName("System"))
        globalFunction(scriptState.serverEngine, "System@+ getRandomSystem()", asFUNCTION(getRandomSystem));
}
