// The galaxy view's mouse input on the null driver, with a recording platform and camera and a client module "gui"
// whose hooks write what they were given: press, move and release sequences with modifiers and times, the hover,
// the edge scroll, the formation of the move-to-point order and the cargo dialog's amounts.
#include <gtest/gtest.h>

#include <angelscript.h>
#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/event_handler.h"
#include "app/config_settings.h"
#include "controls/galaxy_view_input.h"
#include "script/script_state.h"
#include "tests/controls/galaxy_view_recorders.h"
#include "controls/internal/move_to_point.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/universe_empire_link.h"
#include "universe/galaxy.h"
#include "universe/galaxy_teardown.h"
#include "foundation/thread_data.h"
#include "orders/object_ai.h"
#include "render/render_state.h"
#include "render/objects/graphics_object.h"
#include "render/view/selection.h"
#include "script/script_engines.h"
#include "script/script_registrars.h"
#include "script_client/script_client_library.h"
#include "tests/universe/universe_fixture.h"
#include "render/objects/object_factory.h"
#include "universe/empire_link.h"
#include "universe/graphics_link.h"
#include "universe/object_registry.h"
#include "universe/universe_state.h"

using namespace irr;
using namespace AngelScript;
using qvtest::RecordingCamera;
using qvtest::RecordingPlatform;

namespace {

// A global, as the script engine calls plain functions that know nothing of the fixture; SetUp
// empties it.
std::vector<std::string> hookLog;

// Writes entries such as "click 12", or "cycle null" when there is no object, and the tests
// compare these texts directly.
void note(const std::string& hook, generic_object* object)
{
    hookLog.push_back(hook + (object ? " " + std::to_string(object->getUID()) : std::string(" null")));
}

// The number comes from hookModule and picks the name by position, from 0 for onClick to 6 for the
// context hook, so the two lists must keep the same order.
void scriptNote(int which, generic_object* object)
{
    static const char* const names[] = {"click", "double", "right", "box", "paint", "cycle", "context"};
    note(names[which], object);
    // For a parameter declared as Object@, AngelScript hands the callee a reference of its own. It
    // is given back here, or the count would grow by one with each hook call.
    if (object)
        releaseObject(object);
}

// Free functions in place of methods: asCALL_CDECL_OBJLAST passes the object as the last argument.
void addRefObject(generic_object* object) { object->addRef(); }
void releaseScriptObject(generic_object* object) { releaseObject(object); }

// Registered for the object type phase, so that Object exists before later declarations name it.
// Size 0 with asOBJ_REF means that scripts handle it by reference and never as a value. The note
// function is added here too, since its declaration needs the type.
void registerTestObjectType(asIScriptEngine* engine, bool)
{
    engine->RegisterObjectType("Object", 0, asOBJ_REF);
    engine->RegisterObjectBehaviour("Object", asBEHAVE_ADDREF, "void f()", asFUNCTION(addRefObject),
                                    asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour("Object", asBEHAVE_RELEASE, "void f()", asFUNCTION(releaseScriptObject),
                                    asCALL_CDECL_OBJLAST);
    engine->RegisterGlobalFunction("void note(int, Object@)", asFUNCTION(scriptNote), asCALL_CDECL);
}

// The numbers are indexes into scriptNote's names. The context hook is also called while nothing
// is hovered, and its null test keeps those calls out of the log.
const char* const hookModule = R"(
void onClick(Object@ o) { note(0, o); }
void onDoubleClick(Object@ o) { note(1, o); }
void onRightClick(Object@ o) { note(2, o); }
void onBoxSelect(Object@ o) { note(3, o); }
void onPaintSelect(Object@ o) { note(4, o); }
void onCycleSelection() { note(5, null); }
void OnMouseOverContext(Object@ o, pos2di p) { if (o !is null) note(6, o); }
)";

// A unit's handler that keeps the orders it is given.
class RecordingAI : public ObjectAI {
public:
    // Despite its name it keeps the earlier orders, so the list shows all that was handed over,
    // while replaced and appended tell which way each one came.
    void setOrder(std::unique_ptr<Order> order, bool) override { orders.push_back(std::move(order)), ++replaced; }
    // Kept without counting, as in insertOrderBefore: an order that took one of these ways shows
    // up in orders while both counters stay as they were.
    void insertBeforeAutomation(std::unique_ptr<Order> order) override { orders.push_back(std::move(order)); }
    void appendOrder(std::unique_ptr<Order> order) override { orders.push_back(std::move(order)), ++appended; }
    void insertOrderBefore(std::unique_ptr<Order> order, const Order*) override { orders.push_back(std::move(order)); }
    void removeOrdersOfType(unsigned, bool) override {}
    void clearOrders(bool) override { orders.clear(); }
    bool hasOrderAfter(const Order*, bool) const override { return false; }
    core::vector3df getFinalDestination() const override { return {}; }
    core::vector3df getWaypoint(unsigned) const override { return {}; }
    bool hasOrderOfType(unsigned) const override { return false; }
    bool hasOrder(const Order*) const override { return false; }
    void removeOrderAt(unsigned) override {}
    void removeOrder(const Order*) override {}
    unsigned getOrderCount() const override { return unsigned(orders.size()); }
    Order* getOrder(unsigned index) const override { return index < orders.size() ? orders[index].get() : nullptr; }
    void tick(float) override {}
    float rateTarget(const generic_object*) const override { return 1.f; }
    bool orbits() const override { return false; }

    std::vector<std::unique_ptr<Order>> orders;
    int replaced = 0, appended = 0;
};

class GalaxyViewInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The null driver gives a scene manager without a window or a graphics card, enough for
        // the empty nodes that make attaches.
        device = createDevice(video::EDT_NULL);
        ASSERT_NE(device, nullptr);
        initDeviceGlobals(device);
        // The link is global to the test program, so the one found here is put back in TearDown.
        previousLink = graphicsLink.get();
        installUniverseGraphicsLink();
        createScriptEngines(false);
        // The thread's data is rebuilt once the new engines exist. TearDown runs the other way: it
        // frees the data, releases the engines and then sets the data up again. Keep both orders.
        freeThreadData();
        initThreadData();
        clearScriptRegistrars();
        // Registrars are just collected here; runScriptRegistrars calls them later, by which time
        // the client library has added its own.
        addEngineRegistrar(ScriptPhase::objectTypes, registerTestObjectType);
        registerScriptClientLibrary();
        runScriptRegistrars();
        installGalaxyViewPlatform(&platform);
        installGalaxyViewCamera(&camera);
        // Button, drag and hover state outlives a fixture, so what an earlier test left has to go.
        resetGalaxyViewInput();
        hookLog.clear();
        appState.shiftDown = appState.controlDown = appState.altDown = false;
        // Pinned to fixed values because the moves that the tests expect depend on them.
        configSettings.bEdgeScroll = true;
        configSettings.bMiddlePanLocal = true;
        configSettings.bResetOnMiddle = true;
        configSettings.bCentralZoomOut = false;
        // Three objects of radius 2 that the tests use by index; the script tests reach the same
        // three through thing(i).
        for (int i = 0; i < 3; ++i)
            things.push_back(make(2.f));
    }
    void TearDown() override
    {
        // The selection refers to graphics that the loop below removes, so it is emptied while
        // they still exist.
        selectOnly(nullptr);
        resetGalaxyViewInput();
        installGalaxyViewPlatform(nullptr);
        installGalaxyViewCamera(nullptr);
        appState.shiftDown = appState.controlDown = appState.altDown = false;
        // Graphics go before their object. The list holds what make built; things from
        // BoxSelection's put are not in it.
        for (generic_object* object : objects) {
            if (object->getGraphics())
                object->getGraphics()->remove(true);
            object->kill(true);
        }
        clearObjectRegistry();
        freeThreadData();
        releaseScriptEngines();
        initThreadData();
        clearScriptRegistrars();
        graphicsLink.install(previousLink);
        initDeviceGlobals(nullptr);
        // Last, because the scene nodes used above belong to this device.
        device->drop();
    }

    // Builds an object and its graphics with the same radius on both, and returns the graphics;
    // the object is reached through getObject. A null mover makes an object that cannot be ordered
    // to fly.
    graphicsObject* make(float radius, std::unique_ptr<MoveHandler> mover = nullptr)
    {
        auto* object = new qvtest::CountingObject(std::move(mover));
        object->radius = radius;
        auto* g = new graphicsObject(object, device->getSceneManager()->addEmptySceneNode(nullptr, -1));
        g->radius = radius;
        object->setGraphics(g);
        objects.push_back(object);
        return g;
    }

    // Builds `int f()` with the body after the prelude in the client engine and runs it.
    int eval(const std::string& body, const std::string& prelude = "")
    {
        // asGM_ALWAYS_CREATE throws away the module of an earlier snippet, so f and the prelude's
        // classes can be defined again in each call.
        asIScriptModule* module = scriptState.clientEngine->GetModule("snippet", asGM_ALWAYS_CREATE);
        const std::string code = prelude + "\nint f() {\n" + body + "\n}\n";
        module->AddScriptSection("snippet", code.c_str());
        // -1000 stands for a failed build and -1001 for a run that did not finish, values that no
        // test expects. ADD_FAILURE is used because the ASSERT macros cannot return from a
        // function with a result.
        if (module->Build() < 0) {
            ADD_FAILURE() << "does not build: " << body;
            return -1000;
        }
        asIScriptContext* context = scriptState.clientEngine->CreateContext();
        context->Prepare(module->GetFunctionByName("f"));
        const int state = context->Execute();
        // The return value has a meaning only after a finished run, and it must be read before the
        // context is released.
        const int result = state == asEXECUTION_FINISHED ? int(context->GetReturnDWord()) : -1001;
        context->Release();
        return result;
    }

    // Until this runs, the client engine has no module "gui" and the view falls back on its own
    // selection rules. SetUp makes new engines, so the hooks last for one test.
    void loadHooks()
    {
        asIScriptModule* module = scriptState.clientEngine->GetModule("gui", asGM_ALWAYS_CREATE);
        module->AddScriptSection("gui", hookModule);
        ASSERT_GE(module->Build(), 0);
    }

    static std::string uidOf(graphicsObject* g) { return std::to_string(g->getObject()->getUID()); }

    // One mouse event at a point.
    bool mouse(EMOUSE_INPUT_EVENT kind, int x, int y, float wheel = 0)
    {
        SEvent event{};
        event.EventType = EET_MOUSE_INPUT_EVENT;
        event.MouseInput.Event = kind;
        event.MouseInput.X = x;
        event.MouseInput.Y = y;
        event.MouseInput.Wheel = wheel;
        // The platform's cursor moves along with the event, so both sources the view can ask give
        // the same point.
        platform.at = core::position2di(x, y);
        return onGameViewMouseEvent(event);
    }
    // Press and release at one point with no move between them, so it cannot count as a drag.
    void click(int x, int y)
    {
        mouse(EMIE_LMOUSE_PRESSED_DOWN, x, y);
        mouse(EMIE_LMOUSE_LEFT_UP, x, y);
    }
    // Hover an object the way a frame does: the mouse moved, then the mouse-over step.
    void hover(graphicsObject* g)
    {
        // The object under the cursor is set first, and the one-pixel move is needed because the
        // hover is picked anew only after the mouse has moved.
        platform.under = g;
        mouse(EMIE_MOUSE_MOVED, platform.at.X + 1, platform.at.Y);
        updateMouseOver();
    }
    std::string hooks() const
    {
        std::string text;
        // rfind with position 0 is a starts-with test. Context entries come with each mouse-over
        // step and would bury the click entries, so they are left out.
        for (const std::string& h : hookLog)
            if (h.rfind("context", 0) != 0)
                text += h + ";";
        return text;
    }

    IrrlichtDevice* device = nullptr;
    GraphicsLink* previousLink = nullptr;
    RecordingPlatform platform;
    RecordingCamera camera;
    std::vector<graphicsObject*> things;
    // Each object that make built, for TearDown to kill; things holds the graphics of the first
    // three alone.
    std::vector<generic_object*> objects;
};

TEST_F(GalaxyViewInput, ClicksWithoutHooksSelectByTheModifiersAndADoubleClickFollows)
{
    graphicsObject* a = things[0];
    graphicsObject* b = things[1];
    // No hooks are loaded, so the view applies its own rules: plain click replaces, Shift adds,
    // Ctrl toggles.
    hover(a);
    click(401, 300);
    EXPECT_EQ(getSoleSelected(), a) << "a plain click selects only the object";
    hover(b);
    appState.shiftDown = true;
    click(402, 300);
    EXPECT_EQ(getSelectedObjectCount(), 2u) << "Shift adds";
    appState.shiftDown = false;
    appState.controlDown = true;
    click(402, 300);
    EXPECT_EQ(getSelectedObjectCount(), 1u) << "Ctrl removes a selected object";
    EXPECT_FALSE(b->selected.load());
    appState.controlDown = false;

    hover(a);
    // The test moves the clock through platform.time, so the double-click window is checked
    // without real waiting.
    platform.time += 100;
    click(403, 300);
    EXPECT_EQ(camera.all(), "follow 5 0;") << "the second click on the sole selection within 700 ms follows it";

    camera.moves.clear();
    // 701 falls just outside the window and 699 below just inside it, which pins the 700 ms limit
    // from both sides. The late click starts a new window, and the next one is measured from
    // there.
    platform.time += 701;
    click(403, 300);
    EXPECT_EQ(camera.all(), "") << "after 700 ms a click only arms a new window";
    platform.time += 699;
    click(403, 300);
    EXPECT_EQ(camera.all(), "follow 5 0;");
}

TEST_F(GalaxyViewInput, HooksDecideWhatClicksMean)
{
    loadHooks();
    graphicsObject* a = things[0];
    hover(a);
    click(401, 300);
    EXPECT_EQ(hooks(), "click " + uidOf(a) + ";");
    EXPECT_EQ(getSelectedObjectCount(), 0u) << "the hook selects, not the view";

    // With the hook loaded a click no longer selects, so the test selects the object itself to
    // reach the double-click path.
    selectOnly(a);
    hookLog.clear();
    platform.time += 701;
    click(401, 300);
    EXPECT_EQ(hooks(), "") << "a click on the sole selection after 700 ms arms the double click";
    platform.time += 10;
    click(401, 300);
    EXPECT_EQ(hooks(), "double " + uidOf(a) + ";");

    hookLog.clear();
    appState.controlDown = true;
    click(401, 300);
    EXPECT_EQ(hooks(), "click " + uidOf(a) + ";") << "Ctrl+click on the sole selection goes to onClick";
    appState.controlDown = false;

    hookLog.clear();
    // No mouse-over step follows this change, yet the hook must get the new object: a right click
    // goes by what lies under the cursor now, not by the older hover.
    platform.under = things[2];
    mouse(EMIE_RMOUSE_PRESSED_DOWN, 401, 300);
    mouse(EMIE_RMOUSE_LEFT_UP, 401, 300);
    EXPECT_EQ(hooks(), "right " + uidOf(things[2]) + ";");
    EXPECT_EQ(hoveredObject(), nullptr) << "a right release clears the hover";

    hookLog.clear();
    // onCycleSelection takes no object and notes null itself, hence the text "cycle null".
    cycleSelection();
    EXPECT_EQ(hooks(), "cycle null;");
}

TEST_F(GalaxyViewInput, EmptySpaceClearsTheSelectionThenStopsTheFollow)
{
    selectOnly(things[0]);
    // The id changes along with the selection, so code that kept the old one can tell that
    // something happened.
    const uint32_t id = getSelectionId();
    platform.under = nullptr;
    click(10, 10);
    EXPECT_EQ(getSelectedObjectCount(), 0u);
    EXPECT_NE(getSelectionId(), id);
    EXPECT_EQ(camera.all(), "");
    // The first click used itself up on clearing. With nothing left to clear, the second one
    // reaches the camera.
    click(10, 10);
    EXPECT_EQ(camera.all(), "stop 0 0;");
}

TEST_F(GalaxyViewInput, LeftDragsDrawABoxAndSelectOnlyBeyondTwoPixels)
{
    struct Drag {
        const char* name;
        core::position2di from, to;
        bool selects;
        core::recti handed;
    };
    // The order of the handed corners depends on the horizontal direction alone. Dragging right
    // gives upper left to lower right, so (100,150) to (200,100) becomes 100,100,200,150; dragging
    // left gives the reverse, 200,150,100,100. In the last two rows one side is just 2 pixels,
    // which is not enough even with the other side 50 or 100 long.
    const Drag drags[] = {
        {"down-right", {100, 100}, {200, 150}, true, {100, 100, 200, 150}},
        {"up-left", {200, 150}, {100, 100}, true, {200, 150, 100, 100}},
        {"up-right", {100, 150}, {200, 100}, true, {100, 100, 200, 150}},
        {"down-left", {200, 100}, {100, 150}, true, {200, 150, 100, 100}},
        {"two pixels wide", {100, 100}, {102, 150}, false, {}},
        {"two pixels high", {100, 100}, {200, 98}, false, {}},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.name);
        platform.boxes.clear();
        // One object is selected before each drag and no object is put under the cursor, so a
        // release taken for a click would clear the selection and the count at the end would be 0.
        selectOnly(things[0]);
        mouse(EMIE_LMOUSE_PRESSED_DOWN, d.from.X, d.from.Y);
        // A stop halfway, because the box can be asked for only while the drag is on.
        mouse(EMIE_MOUSE_MOVED, (d.from.X + d.to.X) / 2, (d.from.Y + d.to.Y) / 2 + 1);
        core::position2di a, b;
        EXPECT_TRUE(selectionBox(a, b)) << "the box shows while the left button drags";
        mouse(EMIE_MOUSE_MOVED, d.to.X, d.to.Y);
        mouse(EMIE_LMOUSE_LEFT_UP, d.to.X, d.to.Y);
        EXPECT_FALSE(selectionBox(a, b));
        // An ASSERT, as the next step reads boxes[0].
        ASSERT_EQ(platform.boxes.size(), d.selects ? 1u : 0u);
        if (d.selects) {
            EXPECT_EQ(platform.boxes[0], d.handed);
        }
        EXPECT_EQ(getSelectedObjectCount(), 1u) << "a drag is never a click";
    }
    // Up-right and down-left hand over the same diagonal as the same box drawn the other way.
    EXPECT_EQ(drags[2].handed.UpperLeftCorner, drags[0].handed.UpperLeftCorner);
}

TEST_F(GalaxyViewInput, AnEventAtTheDragOriginIsTheCursorPutBackAndIsIgnored)
{
    mouse(EMIE_RMOUSE_PRESSED_DOWN, 300, 200);
    mouse(EMIE_MOUSE_MOVED, 310, 200);
    EXPECT_EQ(camera.all(), "yaw 10 0;");
    updateGameView(); // puts the cursor back to the origin
    EXPECT_EQ(platform.at, core::position2di(300, 200));
    // Putting the cursor back makes the system report a move to the origin. Read as a real move
    // from 310 to 300, it would turn the camera back by 10.
    mouse(EMIE_MOUSE_MOVED, 300, 200);
    // Measured from the origin this is 305 - 300 = 5; measured from the last drag point, 310, it
    // would be -5.
    mouse(EMIE_MOUSE_MOVED, 305, 200);
    EXPECT_EQ(camera.all(), "yaw 10 0;yaw 5 0;") << "deltas run from the origin, the origin event moved nothing";
    EXPECT_FALSE(platform.visible) << "camera drags hide the cursor";
    mouse(EMIE_RMOUSE_LEFT_UP, 305, 200);
    EXPECT_TRUE(platform.visible);
}

TEST_F(GalaxyViewInput, DragModesFollowTheButtonsAndModifiers)
{
    struct Case {
        const char* name;
        bool left, right, middle, shift, ctrl, alt;
        const char* moves;
    };
    // The move is 10 right and 6 up, so dx = 10 and dy = -6. The chord pans by 5 per pixel, giving
    // 50 and -30, and by four times that with Shift. Zoom, forward and the middle button's pan use
    // a tenth of a pixel, so -6 becomes -0.6 and 10 becomes 1.
    const Case cases[] = {
        {"chord pans with Ctrl", true, true, false, false, true, false, "pan 50 -30;"},
        {"chord pans faster with Shift", true, true, false, true, true, false, "pan 200 -120;"},
        {"chord zooms", true, true, false, false, false, false, "zoom -0.6;"},
        {"right zooms with Shift", false, true, false, true, false, false, "zoom -0.6;"},
        {"middle pans", false, false, true, false, false, false, "pan 1 -0.6;"},
        {"middle with Ctrl moves forward", false, false, true, false, true, false, "forward -0.6;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The buttons of the previous case are never released, so the state has to be reset or
        // they would join the next case.
        resetGalaxyViewInput();
        camera.moves.clear();
        appState.shiftDown = c.shift;
        appState.controlDown = false;
        appState.altDown = c.alt;
        if (c.left)
            mouse(EMIE_LMOUSE_PRESSED_DOWN, 400, 300);
        if (c.right)
            mouse(EMIE_RMOUSE_PRESSED_DOWN, 400, 300);
        if (c.middle)
            mouse(EMIE_MMOUSE_PRESSED_DOWN, 400, 300);
        // Ctrl goes down after the buttons, so the drag mode must follow the modifiers at the time
        // of the move and not those at the press.
        appState.controlDown = c.ctrl;
        mouse(EMIE_MOUSE_MOVED, 410, 294);
        std::string text = camera.all();
        // Strip the trailing " 0" of one-value moves for the table.
        std::string compact;
        // The recorder writes two values for each move. "zoom -0.6 0" is cut to "zoom -0.6", while
        // a pan keeps both, since its second value is real.
        for (const std::string& m : camera.moves) {
            std::string line = m;
            if (line.size() > 2 && line.compare(line.size() - 2, 2, " 0") == 0 && line.rfind("pan", 0) != 0)
                line.erase(line.size() - 2);
            compact += line + ";";
        }
        EXPECT_EQ(compact, c.moves) << text;
        appState.controlDown = appState.shiftDown = appState.altDown = false;
    }
}

TEST_F(GalaxyViewInput, TheHoverStaysUntilTheMouseMoves)
{
    platform.under = things[0];
    updateMouseOver();
    EXPECT_EQ(hoveredObject(), things[0]);
    // Nothing but a mouse move makes the view pick again, so the hover outlasts the object's
    // leaving.
    platform.under = nullptr; // the object moved away from under a still cursor
    updateMouseOver();
    EXPECT_EQ(hoveredObject(), things[0]);
    EXPECT_TRUE(isHoveredObject(things[0]));
    mouse(EMIE_MOUSE_MOVED, 420, 300);
    updateMouseOver();
    EXPECT_EQ(hoveredObject(), nullptr);
    platform.under = things[1];
    platform.guiRect = {0, 0, 800, 600};
    updateMouseOver();
    EXPECT_EQ(hoveredObject(), nullptr) << "nothing is picked under a GUI element";
}

TEST_F(GalaxyViewInput, TheContextHookGetsTheHoverEveryFrame)
{
    loadHooks();
    platform.under = things[1];
    // Two steps without a move between them must give two entries: the hook runs once per step,
    // not once per change of the hover.
    updateMouseOver();
    updateMouseOver();
    const std::string context = "context " + uidOf(things[1]);
    EXPECT_EQ(std::count(hookLog.begin(), hookLog.end(), context), 2);
}

TEST_F(GalaxyViewInput, EdgeBandsAreTwoPixelsLowAndOneHigh)
{
    struct Step {
        core::position2di cursor;
        float side, ahead;
    };
    // One frame in the middle first, so the bands start out as left before the keyboard value is
    // set.
    platform.at = core::position2di(400, 300);
    updateGameView();
    camera.side = 0.5f; // keyboard scrolling started elsewhere
    // The steps run in order, each on the state the last one left. The first leaves the keyboard's
    // 0.5 alone, because the cursor comes from no band. After a band has scrolled, leaving it sets
    // the speed to 0, as at x = 2. Left and top scroll at 1 and right and bottom at the last
    // pixel, 799 and 599. A cursor outside the window, at -5, scrolls nothing.
    const Step steps[] = {
        {{400, 300}, 0.5f, 0}, {{1, 300}, -1, 0},   {{0, 300}, -1, 0},  {{2, 300}, 0, 0},
        {{799, 300}, 1, 0},    {{798, 300}, 0, 0},  {{400, 1}, 0, -1},  {{400, 300}, 0, 0}, {{400, 599}, 0, 1},
        {{400, 598}, 0, 0},    {{-5, -5}, 0, 0},
    };
    for (const Step& s : steps) {
        platform.at = s.cursor;
        updateGameView();
        EXPECT_EQ(camera.side, s.side) << s.cursor.X << "," << s.cursor.Y;
        EXPECT_EQ(camera.ahead, s.ahead) << s.cursor.X << "," << s.cursor.Y;
    }
}

TEST_F(GalaxyViewInput, LosingTheFocusReleasesButtonsAndModifiers)
{
    platform.focused = true;
    onWindowFocusChange();
    EXPECT_EQ(platform.clips, 1);
    // Held across the loss of focus: the release would go to another window and never arrive here.
    mouse(EMIE_RMOUSE_PRESSED_DOWN, 400, 300);
    appState.shiftDown = appState.controlDown = appState.altDown = true;
    platform.focused = false;
    onWindowFocusChange();
    EXPECT_FALSE(appState.shiftDown.load() || appState.controlDown.load() || appState.altDown.load());
    // With the button still held, this move of 20 pixels would show up as a yaw.
    mouse(EMIE_MOUSE_MOVED, 420, 300);
    EXPECT_EQ(camera.all(), "") << "the right button no longer drags";
}

TEST_F(GalaxyViewInput, PressesOverTheGuiAreConsumedAndIgnored)
{
    platform.guiRect = {0, 0, 100, 100};
    // True means that the event was consumed. Had the press also reached the view, the move after
    // it would have started a box.
    EXPECT_TRUE(mouse(EMIE_LMOUSE_PRESSED_DOWN, 50, 50));
    EXPECT_TRUE(mouse(EMIE_MOUSE_MOVED, 80, 80));
    core::position2di a, b;
    EXPECT_FALSE(selectionBox(a, b)) << "the press never reached the view";
}

TEST_F(GalaxyViewInput, TheWheelOverTheGuiIsConsumedAndZoomsNothing)
{
    platform.guiRect = {0, 0, 100, 100};
    EXPECT_TRUE(mouse(EMIE_MOUSE_WHEEL, 50, 50, 1.f));
    EXPECT_TRUE(mouse(EMIE_MOUSE_WHEEL, 50, 50, -1.f));
    EXPECT_EQ(camera.all(), "");
    // The same wheel step outside the rectangle must zoom, which shows that the empty result above
    // comes from the GUI and not from a dead wheel.
    EXPECT_TRUE(mouse(EMIE_MOUSE_WHEEL, 400, 300, -1.f));
    EXPECT_EQ(camera.all(), "zoomRay -1 0;") << "beside the GUI the wheel zooms";
}

TEST_F(GalaxyViewInput, WheelZoomsTowardTheHoverAndFollowsFromNearby)
{
    graphicsObject* g = things[0];
    g->getNode()->setPosition({400, 990, 300}); // 10 from the camera: within 8 radii of 2
    // No frame is drawn here, so the absolute position would stay at its old value until this
    // call.
    g->getNode()->updateAbsolutePosition();
    platform.under = g;
    updateMouseOver();
    mouse(EMIE_MOUSE_WHEEL, 400, 300, 1.f);
    EXPECT_EQ(camera.all(), "follow 5 0;");
    camera.moves.clear();
    // While the camera follows, zooming out is a plain zoom and not the zoom along the cursor's
    // ray, which would pull the view off the object.
    mouse(EMIE_MOUSE_WHEEL, 400, 300, -1.f);
    mouse(EMIE_MOUSE_WHEEL, 400, 300, -1.f);
    EXPECT_EQ(camera.all(), "zoom -1 0;zoom -1 0;") << "zooming out keeps following";
    // With nothing followed, zooming out goes along the ray by default; this setting makes it a
    // plain zoom too.
    configSettings.bCentralZoomOut = true;
    camera.following = nullptr;
    camera.moves.clear();
    mouse(EMIE_MOUSE_WHEEL, 400, 300, -1.f);
    EXPECT_EQ(camera.all(), "zoom -1 0;");
}

// --- move-to-point formation ---

class Formation : public GalaxyViewInput {};

TEST_F(Formation, EveryUnitGetsAPlaceOfItsOwn)
{
    for (unsigned n : {1u, 8u, 50u, 100u}) {
        SCOPED_TRACE(n);
        GiveMoveToPointOrder order({0, 0, 0}, {1, 0, 0}, 5.f);
        // place is called directly here, so the test sets the row length itself. The division is
        // in whole numbers: 50 / 7 = 7 and 100 / 7 = 14, with 7 as the least.
        order.columns = std::max(7u, n / 7);
        std::set<std::pair<int, int>> places;
        for (unsigned k = 0; k < n; ++k) {
            const core::vector3df p = order.place(k);
            // Rounding takes out float noise; with a spacing of 5 it cannot merge two different
            // places.
            places.insert({int(std::lround(p.X)), int(std::lround(p.Z))});
        }
        EXPECT_EQ(places.size(), n);
        EXPECT_EQ(order.columns, n == 100 ? 14u : 7u);
    }
    GiveMoveToPointOrder eight({0, 0, 0}, {1, 0, 0}, 5.f);
    eight.columns = 7;
    // The facing is +X, so Z runs sideways. The first unit stands in the middle and the others
    // alternate outward: 0, -5, 5, -10, 10, -15, 15.
    const float sides[] = {0, -1, 1, -2, 2, -3, 3};
    for (unsigned k = 0; k < 7; ++k)
        EXPECT_FLOAT_EQ(eight.place(k).Z, sides[k] * 5.f) << k;
    EXPECT_FLOAT_EQ(eight.place(7).X, -5.f) << "the eighth unit starts the second row";
    // The second row does not start in the middle again.
    EXPECT_FLOAT_EQ(eight.place(7).Z, 20.f);
}

TEST_F(Formation, OrdersReplaceOrAppendAndSkipWhatCannotFly)
{
    std::vector<RecordingAI*> handlers;
    std::vector<graphicsObject*> units;
    for (int i = 0; i < 4; ++i) {
        // The third unit gets no mover, which is what makes it unable to fly; the others drift.
        graphicsObject* g = make(1.f, i == 2 ? nullptr : std::make_unique<qvtest::DriftMover>());
        auto* ai = new RecordingAI;
        g->getObject()->setObjectAI(ai);
        handlers.push_back(ai);
        units.push_back(g);
        addToSelection(g);
    }
    {
        GiveMoveToPointOrder order({100, 0, 0}, {1, 0, 0}, 5.f);
        forEachSelected(order);
    }
    EXPECT_EQ(handlers[0]->replaced, 1);
    EXPECT_EQ(handlers[1]->replaced, 1);
    EXPECT_EQ(handlers[2]->orders.size(), 0u) << "a unit without a mobile mover gets nothing";
    EXPECT_EQ(handlers[3]->replaced, 1) << "the units after a skipped one still get their orders";
    std::set<std::pair<int, int>> places;
    for (int i : {0, 1, 3}) {
        ASSERT_EQ(handlers[size_t(i)]->orders.size(), 1u);
        const core::vector3df p = handlers[size_t(i)]->getOrder(0)->getTargetPoint();
        places.insert({int(std::lround(p.X)), int(std::lround(p.Z))});
    }
    // Three places at the sides 0, -5 and 5. Had the skipped unit used one up, the last unit would
    // stand at -10.
    EXPECT_EQ(places, (std::set<std::pair<int, int>>{{100, 0}, {100, -5}, {100, 5}}))
        << "the skipped unit took no place";

    appState.shiftDown = true;
    {
        GiveMoveToPointOrder order({100, 0, 0}, {1, 0, 0}, 5.f);
        forEachSelected(order);
    }
    EXPECT_EQ(handlers[0]->appended, 1) << "Shift appends";
    // Still 1 from the first pass: with Shift held, the second order must not replace anything.
    EXPECT_EQ(handlers[0]->replaced, 1);
}

TEST(CargoAmount, TextsBecomeAmountsAndModes)
{
    struct Case {
        const wchar_t* text;
        bool gives;
        float amount;
        bool percent;
    };
    // A percentage becomes a fraction and is capped, so 150% gives 1, and "all" in any case counts
    // as 100%. A bare number is an amount in itself. Zero and text without a number give nothing.
    const Case cases[] = {
        {L"50%", true, 0.5f, true}, {L"150%", true, 1.f, true}, {L"ALL", true, 1.f, true},
        {L"all", true, 1.f, true},  {L"12", true, 12.f, false}, {L"abc", false, 0.f, false},
        {L"0", false, 0.f, false},
    };
    for (const Case& c : cases) {
        float amount = -1;
        bool percent = false;
        EXPECT_EQ(parseCargoAmount(c.text, amount, percent), c.gives) << std::wstring(c.text).size();
        // The outputs are looked at only after a success; what a refused text leaves in them is
        // not laid down.
        if (c.gives) {
            EXPECT_FLOAT_EQ(amount, c.amount);
            EXPECT_EQ(percent, c.percent);
        }
    }
}

} // namespace

namespace {

// Lets the plain function below reach the fixture's objects; SetUp points it at the current
// fixture.
std::vector<graphicsObject*>* scriptThings = nullptr;

generic_object* scriptThing(int i)
{
    generic_object* object = (*scriptThings)[size_t(i)]->getObject();
    // A function returning Object@ hands the script a reference that the script will release, so
    // one is added first. The index is not checked: snippets must stay within 0 to 2.
    object->addRef();
    return object;
}

class ScriptSelection : public GalaxyViewInput {
protected:
    void SetUp() override
    {
        GalaxyViewInput::SetUp();
        scriptThings = &things;
        // Comes after the base SetUp because the declaration names Object, which must already be
        // registered. The engine is new for each test, so the name is not taken.
        scriptState.clientEngine->RegisterGlobalFunction("Object@ thing(int)", asFUNCTION(scriptThing), asCALL_CDECL);
    }
};

TEST_F(ScriptSelection, TheSelectionFunctionsFollowTheModifiers)
{
    struct Snippet {
        const char* name;
        bool shift, ctrl;
        const char* body;
        int expected;
    };
    // The snippets share one selection and build on each other. Where two facts are returned, the
    // tens are the count and the ones a yes or no. After the first, thing 1 is selected alone;
    // Shift adds thing 0, so 2 * 10 + 1 = 21; Ctrl takes thing 1 off, so 10; null clears, giving 0
    // * 10 + 1 = 1. Moving a row changes the numbers of those after it.
    const Snippet snippets[] = {
        {"select only", false, false, "selectObject(thing(0)); selectObject(thing(1)); return getSelectedObjectCount();",
         1},
        {"shift adds and keeps the rest", true, false,
         "selectObject(thing(0)); return getSelectedObjectCount() * 10 + (isSelected(thing(1)) ? 1 : 0);", 21},
        {"control toggles a selected object off", false, true,
         "selectObject(thing(1)); return getSelectedObjectCount() * 10 + (isSelected(thing(1)) ? 1 : 0);", 10},
        {"null clears and changes the id", false, false,
         "addSelectedObject(thing(2)); uint id = getSelectionId(); selectObject(null);"
         " return getSelectedObjectCount() * 10 + (getSelectionId() != id ? 1 : 0);",
         1},
        {"no sole object while two are selected", false, false,
         "addSelectedObject(thing(0)); addSelectedObject(thing(1)); return getSelectedObject() is null ? 1 : 0;", 1},
        {"an index out of range is null", false, false,
         "addSelectedObject(thing(2)); return getSelectedObject(5) is null && getSelectedObject(2) !is null ? 1 : 0;",
         1},
        {"deselect", false, false, "deselectObject(thing(2)); return isSelected(thing(2)) ? 0 : 1;", 1},
        {"nothing focused has no apparent place", false, false,
         "recti r; return getApparentPos(r) ? 0 : 1;", 1},
    };
    selectOnly(things[0]);
    for (const Snippet& s : snippets) {
        appState.shiftDown = s.shift;
        appState.controlDown = s.ctrl;
        EXPECT_EQ(eval(s.body), s.expected) << s.name;
    }
    appState.shiftDown = appState.controlDown = false;
}

TEST_F(ScriptSelection, EachSelectedRunsTheCallbackAndAClassWithoutActIsRefused)
{
    for (graphicsObject* g : things)
        addToSelection(g);
    // The callback deselects the very object it is given, so walking the live selection could skip
    // its neighbours.
    const std::string prelude = R"(
class Counter : SelectedCallback { int n = 0; void act(Object@ o) { if (o !is null) ++n; deselectObject(o); } }
)";
    // Three visits and an empty selection give 3 * 10 + 0 = 30.
    EXPECT_EQ(eval("Counter c; doForEachSelectedObject(c, true); return c.n * 10 + getSelectedObjectCount();", prelude),
              30)
        << "every object is visited, and the callback may change the selection";
}

} // namespace

namespace {

// A thing of a given kind and owner.
class Owned : public generic_object {
public:
    Owned(empire* who, int kind) : generic_object(nullptr, nullptr, who, 0), kindCode(kind) {}
    // Lets a plain object pass as a ship or a planet, so the box's preferences can be tried
    // without building either.
    int getKind() const override { return kindCode; }
    int kindCode;
};

// A view from straight above with parallel rays: the screen point (x, y) lies over the world point (x, 0, -y).
class TopDownPlatform : public RecordingPlatform {
public:
    // The ray does not depend on the height, so raising the camera changes how far away things are
    // but not where they appear. The point (180, 300) meets the plane at (180, 0, -300), and a
    // radius in the world is the same number of pixels.
    core::line3df rayThrough(const core::position2di& p) const override
    {
        return {core::vector3df(float(p.X), 1000, -float(p.Y)), core::vector3df(float(p.X), -1000, -float(p.Y))};
    }
    core::vector3df cameraPosition() const override { return {400, height, -300}; }
    core::vector3df cameraTarget() const override { return {400, 0, -300}; }
    void cameraClip(float& nearValue, float& farValue) const override
    {
        nearValue = 1;
        // Moves with the height, so things on the plane stay inside the clip range even from
        // 200000.
        farValue = height + 1000;
    }
    float height = 1000;
};

class BoxSelection : public GalaxyViewInput {
protected:
    void SetUp() override
    {
        GalaxyViewInput::SetUp();
        // Takes the place of the platform that the base SetUp installed. The mouse helper still
        // moves that other one's cursor, so these tests call boxSelect directly.
        installGalaxyViewPlatform(&topDown);
        // The empire library answers what objects ask of their owners, as in the program: without it the owners
        // given below would read as none.
        previousLink = empireLink.get();
        installUniverseEmpireLink();
        previousActive = getActiveEmpire();
        // Makes ours the player's own empire, the one whose things a box prefers.
        setActiveEmpire(&ours);
        galaxy = new objGalaxy();
        // With radius 150 the systems cover x from 50 to 350 and from 450 to 750, so a box can
        // catch one without touching the other.
        for (float x : {200.f, 600.f}) {
            auto* system = new solarSystem();
            system->radius = 150.f;
            system->position = {x, 0, -300};
            system->setParent(galaxy);
            system->setGraphics(make(150.f));
            systems.push_back(system);
        }
        galaxy->finishSetup(false);
        // Published after both systems are in and the setup is finished.
        universeState.currentGalaxy = galaxy;
    }
    void TearDown() override
    {
        // Emptied while the objects still exist, before the galaxy is killed.
        selectOnly(nullptr);
        // Taken back before the kill, so that nothing can reach the dying galaxy through the
        // global; the flag is up just for the length of the kill.
        universeState.currentGalaxy = nullptr;
        universeState.galaxyTearingDown.store(true);
        galaxy->kill(true);
        universeState.galaxyTearingDown.store(false);
        // The active empire is a member of this fixture, so the pointer must not outlive it.
        setActiveEmpire(previousActive);
        empireLink.install(previousLink);
        // The base goes last: it drops the device that holds the scene nodes and clears the
        // registry.
        GalaxyViewInput::TearDown();
    }
    // A thing at the screen point inside the system, with graphics.
    generic_object* put(solarSystem* system, empire* owner, int kind, int x, int y, float radius = 2.f)
    {
        auto* thing = new Owned(owner, kind);
        thing->radius = radius;
        thing->position = {float(x), 0, -float(y)};
        thing->setParent(system);
        auto* g = new graphicsObject(thing, device->getSceneManager()->addEmptySceneNode(nullptr, -1));
        g->radius = radius;
        thing->setGraphics(g);
        return thing;
    }
    bool selected(generic_object* o) { return sceneGraphics(o->getGraphics())->selected.load(); }

    TopDownPlatform topDown;
    empire ours, theirs;
    empire* previousActive = nullptr;
    // Hides the base fixture's member of the same name. That one keeps the graphics link and this
    // one the empire link, and each TearDown restores its own.
    EmpireLink* previousLink = nullptr;
    objGalaxy* galaxy = nullptr;
    std::vector<solarSystem*> systems;
};

TEST_F(BoxSelection, OwnShipsComeFirstAndAnEmptyBoxStillClears)
{
    generic_object* ship = put(systems[0], &ours, kindHulled, 180, 300);
    generic_object* planet = put(systems[0], &ours, kindPlanet, 220, 300);
    generic_object* foreign = put(systems[0], &theirs, kindPlanet, 200, 320);
    // All three lie inside the box, so the result comes from the order of preference and not from
    // position.
    boxSelect({100, 200}, {300, 400});
    EXPECT_TRUE(selected(ship));
    EXPECT_FALSE(selected(planet)) << "own ships before own other things";
    EXPECT_FALSE(selected(foreign));

    boxSelect({100, 200}, {300, 400});
    EXPECT_EQ(getSelectedObjectCount(), 1u);
    appState.shiftDown = true;
    // Now two ships lie in the box, but one is already selected, so adding gives 2 and not 3.
    put(systems[0], &ours, kindHulled, 190, 250);
    boxSelect({100, 200}, {300, 400});
    EXPECT_EQ(getSelectedObjectCount(), 2u) << "Shift adds to what was selected";
    appState.shiftDown = false;
    boxSelect({500, 500}, {520, 520});
    EXPECT_EQ(getSelectedObjectCount(), 0u) << "a box that catches nothing still clears";
}

TEST_F(BoxSelection, ControlCatchesOnlyCentresInsideTheBox)
{
    // With radius 5 it reaches from 93 to 103 and crosses the side at 100, while its centre at 98
    // stays out.
    generic_object* edge = put(systems[0], &ours, kindHulled, 98, 300, 5.f); // 2 outside the left side
    boxSelect({100, 200}, {300, 400});
    EXPECT_TRUE(selected(edge)) << "a partial overlap counts";
    appState.controlDown = true;
    boxSelect({100, 200}, {300, 400});
    EXPECT_FALSE(selected(edge)) << "with Ctrl the centre must lie inside";
    appState.controlDown = false;
}

TEST_F(BoxSelection, FromFarAwayTheBoxSelectsSystems)
{
    put(systems[0], &ours, kindHulled, 200, 300);
    topDown.height = 200000; // every system beyond the range
    boxSelect({0, 0}, {800, 600});
    // The two are the systems; the ship inside the first one is not counted.
    EXPECT_EQ(getSelectedObjectCount(), 2u);
    EXPECT_TRUE(sceneGraphics(systems[0]->getGraphics())->selected.load());
    appState.controlDown = true;
    // The second system starts at 450 and so overlaps the box, but its centre at 600 is past 500,
    // and with Ctrl the centre decides.
    boxSelect({0, 0}, {500, 600}); // the second system's centre lies outside
    EXPECT_EQ(getSelectedObjectCount(), 1u);
    appState.controlDown = false;
}

// Compares the system set for the calling thread with the one around the object. Null and an
// object outside any system give false, so two missing systems do not pass as equal.
bool homeIsOwnSystem(generic_object* object)
{
    return object && object->enclosingSystem() && threadData().homeSystem == object->enclosingSystem();
}

TEST_F(BoxSelection, EachSelectedRunsWithTheObjectsSystemAsTheThreadsHome)
{
    // The + after the handle makes AngelScript release the reference itself, so this function must
    // not do it, unlike scriptNote.
    scriptState.clientEngine->RegisterGlobalFunction("bool homeIsOwnSystem(Object@+)", asFUNCTION(homeIsOwnSystem), asCALL_CDECL);
    addToSelection(sceneGraphics(put(systems[0], &ours, kindHulled, 200, 300)->getGraphics()));
    // In another system than the first ship, so the home must change between the two calls; set
    // once, it would match for one ship and the count would be 1.
    addToSelection(sceneGraphics(put(systems[1], &ours, kindHulled, 600, 300)->getGraphics()));
    const std::string prelude = R"(
class AtHome : SelectedCallback { int n = 0; void act(Object@ o) { if (homeIsOwnSystem(o)) ++n; } }
)";
    // Both ways of running the loop must set the home, with the systems locked and without.
    for (const char* locking : {"true", "false"})
        EXPECT_EQ(eval(std::string("AtHome c; doForEachSelectedObject(c, ") + locking + "); return c.n;", prelude), 2)
            << "locking systems: " << locking;
    EXPECT_EQ(threadData().homeSystem, nullptr) << "the thread has no home system after the calls";
}

TEST_F(BoxSelection, WithTheHookTheViewOnlyClears)
{
    loadHooks();
    generic_object* ship = put(systems[1], &ours, kindHulled, 600, 300);
    selectOnly(things[0]);
    boxSelect({500, 200}, {700, 400});
    // The earlier selection is gone and the ship was not added: it is passed to onBoxSelect, which
    // only notes it.
    EXPECT_EQ(getSelectedObjectCount(), 0u);
    EXPECT_EQ(hooks(), "box " + std::to_string(ship->getUID()) + ";");
}

} // namespace
