// The GUI callback table: the four kinds of entry, what each owns, and script callbacks in a client engine.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <string>

#include "app/gui_event_type.h"
#include "foundation/thread_data.h"
#include "gui/gui_callbacks.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/support/log_capture.h"

using namespace AngelScript;

namespace {

// The callback is a plain function with nowhere to keep a count, so the count lives here. The test
// that reads it sets it to zero first.
int functionRuns = 0;
bool consumingFunction(const GUIEvent&)
{
    ++functionRuns;
    return true;
}

// Counts its own deletion and how often it ran.
class CountedCallback : public GuiCallback {
public:
    // Keeps a reference to the counter, so the counter must outlive the object. The tests declare
    // it first, or in an outer scope, because the destructor still writes to it.
    explicit CountedCallback(int& deletions)
        : deleted(deletions)
    {
    }
    ~CountedCallback() override { ++deleted; }
    bool OnEvent(const GUIEvent&) override
    {
        ++runs;
        return true;
    }
    int runs = 0;

private:
    int& deleted;
};

// The tests find these globals and functions by name, so a rename here must be followed there.
// `onClick` consumes type 5 only, which lets a test tell the script's answer from a fixed one.
// `fails` compiles, but its integer division by zero raises a script exception when it runs.
const char* const handlerScript = R"(
int destroyed = 0;
int lastType = -1;
class Handler {
    ~Handler() { destroyed++; }
    bool OnEvent(const GUIEvent& e) { lastType = e.EventType; return true; }
}
class NoHandler { }
Handler@ makeHandler() { return Handler(); }
NoHandler@ makeNoHandler() { return NoHandler(); }
bool onClick(const GUIEvent@ e) { lastType = e.EventType; return e.EventType == 5; }
void returnsNothing(const GUIEvent@ e) { }
bool fails(const GUIEvent@ e) { int zero = 0; return 1 / zero == 0; }
)";

// A client engine with the GUI event type registered as the scripts see it, and a module "gui" of handlers.
class GuiCallbacks : public testing::Test {
protected:
    // The order matters: the engine must exist before the type is registered on it, and GUIEvent
    // with its property must be registered before the build, because the handlers name them.
    void SetUp() override
    {
        createScriptEngines(false);
        initThreadData(); // this thread's contexts come from the new engines
        // NOCOUNT means that script handles to an event keep no reference count, so they do not
        // prolong its life. `dispatch` passes a temporary, which is gone once the callback
        // returns.
        ASSERT_GE(scriptState.clientEngine->RegisterObjectType("GUIEvent", 0, asOBJ_REF | asOBJ_NOCOUNT), 0);
        ASSERT_GE(scriptState.clientEngine->RegisterObjectProperty("GUIEvent", "int EventType", asOFFSET(GUIEvent, EventType)), 0);
        asIScriptModule* module = scriptState.clientEngine->GetModule("gui", asGM_ALWAYS_CREATE);
        module->AddScriptSection("gui", handlerScript);
        qvtest::LogCapture messages;
        ASSERT_GE(module->Build(), 0) << messages.text();
    }
    // Works backwards from SetUp. The table goes first, since it may hold script objects that need
    // a live engine to be released, and then the thread's contexts, before the engines they come
    // from. The last call gives the thread its data again.
    void TearDown() override
    {
        clearGuiCallbackTable();
        freeThreadData();
        releaseScriptEngines();
        initThreadData();
    }

    // Returns the module's own storage, so a test can reset a script variable as well as read it.
    // The name must be that of an int global in the module, because the cast is unchecked.
    int& global(const char* name) const
    {
        asIScriptModule* module = scriptState.clientEngine->GetModule("gui");
        return *static_cast<int*>(module->GetAddressOfGlobalVar(module->GetGlobalVarIndexByName(name)));
    }
    // A new script object from the module's maker; the caller owns the reference.
    asIScriptObject* make(const char* maker) const
    {
        asIScriptContext* context = scriptState.clientEngine->CreateContext();
        context->Prepare(scriptState.clientEngine->GetModule("gui")->GetFunctionByName(maker));
        context->Execute();
        auto* object = static_cast<asIScriptObject*>(context->GetReturnObject());
        // The returned object belongs to the context and would go with it. The extra reference,
        // taken before the context is released, is the one handed to the caller.
        object->AddRef();
        context->Release();
        return object;
    }
    // False means either that there is no entry or that the entry did not consume the event. Tests
    // that must tell these apart also ask `findGuiCallback`.
    bool dispatch(int id, int type = GEVT_Clicked) const
    {
        const GuiCallbackEntry* entry = findGuiCallback(id);
        return entry && runGuiCallback(*entry, GUIEvent{nullptr, nullptr, type});
    }
};

TEST_F(GuiCallbacks, UnboundAndLookedUpIdsConsumeNothing)
{
    EXPECT_FALSE(dispatch(17)) << "no entry";
    // Called for its side effect: asking for an unknown id creates the entry, whereas the
    // `findGuiCallback` inside `dispatch` leaves the id unbound.
    getGuiCallbackEntry(17);
    EXPECT_EQ(findGuiCallback(17)->kind(), 1u) << "a fresh entry is a script function with none";
    EXPECT_FALSE(dispatch(17));
    EXPECT_EQ(guiCallbackCount(), 1u) << "the looked-up id still counts";
}

TEST_F(GuiCallbacks, EachKindRunsAndTwoElementsOfOneIdShareIt)
{
    functionRuns = 0;
    bindGuiCallbackFunction(-5495, consumingFunction);
    EXPECT_TRUE(dispatch(-5495));
    // The second dispatch stands for another element with the same id. Both reach the one entry,
    // so the count becomes 2.
    EXPECT_TRUE(dispatch(-5495));
    EXPECT_EQ(functionRuns, 2);

    bindGuiCallbackByName("gui", "onClick", 1000);
    EXPECT_EQ(findGuiCallback(1000)->kind(), 1u);
    EXPECT_TRUE(dispatch(1000, GEVT_Clicked));
    EXPECT_FALSE(dispatch(1000, GEVT_Mouse_Over)) << "the script's own answer";
    // The changed `lastType` shows that the function did run for the mouse-over and that the false
    // above was its return value, not a missing entry.
    EXPECT_EQ(global("lastType"), GEVT_Mouse_Over);

    int deleted = 0;
    CountedCallback native(deleted);
    setGuiCallbackObject(1001, &native);
    EXPECT_TRUE(dispatch(1001));
    EXPECT_EQ(native.runs, 1);

    asIScriptObject* handler = make("makeHandler");
    bindGuiCallbackObject(1002, handler);
    // From here the table's reference alone keeps the handler alive, so the dispatch below also
    // proves that binding took one.
    handler->Release();
    EXPECT_TRUE(dispatch(1002, GEVT_Closed));
    EXPECT_EQ(global("lastType"), GEVT_Closed);
}

// Whatever replaces a script object, the object is released exactly once; native objects are never deleted.
TEST_F(GuiCallbacks, AScriptObjectIsReleasedOnceByEveryRouteAndNativeObjectsNever)
{
    int deleted = 0;
    CountedCallback native(deleted);
    // Each route is a captureless lambda, so that it converts to the plain function pointer.
    // Routes ignore the parameters they do not need.
    const struct {
        const char* name;
        void (*replace)(int id, GuiCallback* native);
    } routes[] = {
        {"function by name", [](int id, GuiCallback*) { bindGuiCallbackByName("gui", "onClick", id); }},
        {"native function", [](int id, GuiCallback*) { bindGuiCallbackFunction(id, consumingFunction); }},
        {"native object", [](int id, GuiCallback* object) { setGuiCallbackObject(id, object); }},
        {"erase", [](int id, GuiCallback*) { eraseGuiCallback(id); }},
        {"clear", [](int, GuiCallback*) { clearGuiCallbackTable(); }},
        {"failed bind by name", [](int id, GuiCallback*) { bindGuiCallbackByName("gui", "missing", id); }},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.name);
        global("destroyed") = 0;
        asIScriptObject* handler = make("makeHandler");
        bindGuiCallbackObject(7, handler);
        bindGuiCallbackObject(7, handler); // rebinding the object it holds keeps it alive
        // The references run: 1 from `make`, 2 after the first bind, still 2 after the rebind, 1
        // after this release. The route then takes the last one. A rebind that leaked a reference
        // would leave `destroyed` at 0 after the route.
        handler->Release();
        EXPECT_EQ(global("destroyed"), 0);
        route.replace(7, &native);
        EXPECT_EQ(global("destroyed"), 1);
        // A second clearing, after the object has gone, shows that no stale entry releases it
        // again.
        clearGuiCallbackTable();
        EXPECT_EQ(global("destroyed"), 1);
    }
    setGuiCallbackObject(8, &native);
    bindGuiCallbackFunction(8, consumingFunction);
    clearGuiCallbackTable();
    EXPECT_EQ(deleted, 0) << "the table never deletes a native object";
}

TEST_F(GuiCallbacks, FailedBindsByNameEraseAndByObjectKeep)
{
    qvtest::LogCapture log;
    const std::string longName(200, 'x');
    const struct {
        const char* module;
        std::string function;
    } failures[] = {{"gui", "missing"}, {"gui", "returnsNothing"}, {"gui", ""}, {"", "onClick"},
        {"nomodule", "onClick"}, {"gui", longName}};
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.module + (" :: " + failure.function));
        // A working binding is set up afresh in each round, so a null lookup afterwards can only
        // come from the failed bind.
        bindGuiCallbackFunction(3, consumingFunction);
        bindGuiCallbackByName(failure.module, failure.function.c_str(), 3);
        EXPECT_EQ(findGuiCallback(3), nullptr) << "a failed bind drops the working binding too";
    }
    EXPECT_NE(log.text().find("GUI Hook Error: Invalid function specified 'gui::missing'\n"), std::string::npos);

    bindGuiCallbackFunction(4, consumingFunction);
    asIScriptObject* plain = make("makeNoHandler");
    bindGuiCallbackObject(4, plain);
    plain->Release();
    ASSERT_NE(findGuiCallback(4), nullptr);
    // Kind 0 is the native function bound just above, so the rejected object replaced nothing.
    EXPECT_EQ(findGuiCallback(4)->kind(), 0u) << "the earlier binding stays";
    EXPECT_NE(log.text().find("GUI Hook Error: class lacks OnEvent method."), std::string::npos);
}

TEST_F(GuiCallbacks, ALongFunctionNameBindsWhole)
{
    // The name has 2 + 198 = 200 characters, as many as the undeclared long name in the failure
    // cases. Length alone is therefore not what makes that bind fail.
    const std::string name = "on" + std::string(198, 'L');
    asIScriptModule* module = scriptState.clientEngine->GetModule("gui");
    const std::string code = "bool " + name + "(const GUIEvent@ e) { return true; }";
    asIScriptFunction* added = nullptr;
    ASSERT_GE(module->CompileFunction("long", code.c_str(), 0, asCOMP_ADD_TO_MODULE, &added), 0);
    // `CompileFunction` hands out a reference of its own. The module keeps the function because of
    // the add flag, so it can still be found by name.
    added->Release();
    bindGuiCallbackByName("gui", name.c_str(), 9);
    EXPECT_TRUE(dispatch(9));
}

// The exception ends the function before it returns a value, and the caller must treat that as not
// consumed.
TEST_F(GuiCallbacks, AScriptThatFailsConsumesNothing)
{
    bindGuiCallbackByName("gui", "fails", 10);
    EXPECT_FALSE(dispatch(10));
}

TEST_F(GuiCallbacks, ADestroyedNativeObjectLeavesNoEntry)
{
    // Declared outside the inner block because the destructor writes to it as the block ends. That
    // same destruction must remove the object's entries under both ids.
    int deleted = 0;
    {
        CountedCallback native(deleted);
        setGuiCallbackObject(11, &native);
        setGuiCallbackObject(12, &native);
        bindGuiCallbackFunction(13, consumingFunction);
    }
    EXPECT_EQ(findGuiCallback(11), nullptr);
    EXPECT_EQ(findGuiCallback(12), nullptr);
    EXPECT_NE(findGuiCallback(13), nullptr) << "other entries stay";
}

}
