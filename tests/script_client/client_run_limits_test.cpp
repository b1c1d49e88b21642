// Interface scripts that loop or allocate without end are stopped with a logged script exception at their line, and
// the interface goes on without them.
#include <gtest/gtest.h>

#include <angelscript.h>
#include <irrlicht/irrlicht.h>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/thread_data.h"
#include "script/script_engines.h"
#include "script/script_limits.h"
#include "script/script_state.h"
#include "script/scripted_gui_manager.h"
#include "script_client/internal/scripted_gui_element.h"
#include "tests/script_client/client_scripts_fixture.h"
#include "tests/support/test_thread.h"

using namespace AngelScript;
namespace gui_modules = scripted_gui_manager;

namespace {

std::vector<int> noted;
void note(int value) { noted.push_back(value); }

// A stopped run must come back long before this, even on a loaded machine; a run that never ends fails the test.
constexpr std::chrono::seconds stopDeadline{30};

class ClientRunLimits : public qvtest::ClientScripts {
protected:
    void SetUp() override
    {
        ClientScripts::SetUp();
        scriptState.clientEngine->RegisterGlobalFunction("void note(int)", asFUNCTION(note), asCALL_CDECL);
        noted.clear();
        capScriptTimeLimits(std::chrono::milliseconds(300));
    }
    void TearDown() override
    {
        capScriptTimeLimits(std::chrono::milliseconds(0));
        gui_modules::clear(); // the table points into the engine's modules
        ClientScripts::TearDown();
    }

    // Builds a module of the client engine from "<name>.as" and offers it to the interface's module table.
    void addModule(const std::string& name, const std::string& code)
    {
        asIScriptModule* module = scriptState.clientEngine->GetModule(name.c_str(), asGM_ALWAYS_CREATE);
        module->AddScriptSection((name + ".as").c_str(), code.c_str());
        ASSERT_GE(module->Build(), 0) << log.text();
        gui_modules::addModule(name);
    }

    // Sends a mouse move to every scripted element, as the environment would to the one under the mouse.
    void moveMouseOverScriptedElements()
    {
        irr::SEvent event{};
        event.EventType = irr::EET_MOUSE_INPUT_EVENT;
        event.MouseInput.Event = irr::EMIE_MOUSE_MOVED;
        event.MouseInput.X = 5;
        event.MouseInput.Y = 5;
        for (irr::gui::IGUIElement* child : gui->getRootGUIElement()->getChildren())
            if (irr::gui::ScriptedGuiElement* scripted = irr::gui::ScriptedGuiElement::fromElement(child))
                scripted->OnEvent(event);
    }
};

// The module "runaway": the entry point under test runs `runaway`, the others note what ran. Its init makes a
// scripted element whose mouse handler is the event entry. The runaway statement's line is 2 (init), 5 (tick) or
// 12 (the handler).
std::string runawayModule(const std::string& init, const std::string& tick, const std::string& event)
{
    return "void init() {\n" + init + "\n}\n"
           "void tick(float t) {\n" + tick + "\n}\n"
           "class Handler : ScriptedGuiHandler {\n"
           "  void draw(GuiElement@ e) {}\n"
           "  EventReturn onKeyEvent(GuiElement@ e, const KeyEvent& k) { return ER_Pass; }\n"
           "  EventReturn onGUIEvent(GuiElement@ e, const GUIEvent& g) { return ER_Pass; }\n"
           "  EventReturn onMouseEvent(GuiElement@ e, const MouseEvent& m) {\n" + event + "\n"
           "    return ER_Pass;\n  }\n}\n"
           "GuiScripted@ element;\n";
}

const char* const makeElement = "  @element = GuiScripted(recti(0, 0, 10, 10), Handler(), null); note(1);";
const char* const steadyModule = "void init() { note(10); }\nvoid tick(float t) { note(11); }\n";

enum class Entry { init, tick, event };

struct Runaway {
    const char* name;
    const char* statement;
    const char* exception; // what the log's "Script Exception:" line says
};

const Runaway runaways[] = {
    {"EndlessLoop", "  int i = 0; while (true) { i++; }", "Script stopped: it ran for more than 0.3 seconds"},
    {"StringDoubling", "  string s = \"ab\"; while (true) { s += s; }", "Out of memory"},
    {"ArrayGrowth", "  array<int> a = {1}; while (true) { a.resize(a.length() * 2); }", "Out of memory"},
};

struct Place {
    Entry entry;
    const char* declaration;
    int line;
    std::vector<int> notes; // of both modules, when the runaway has been stopped and the interface went on
};

const Place places[] = {
    {Entry::init, "void init()", 2, {10, 11, 11}},
    {Entry::tick, "void tick(float)", 5, {1, 10, 11, 11}},
    {Entry::event, "EventReturn Handler::onMouseEvent(GuiElement@, const MouseEvent&inout)", 12, {1, 10, 2, 11, 2, 11}},
};

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

using RunawayCase = std::tuple<Place, Runaway>;

class RunawayInterfaceScript : public ClientRunLimits, public testing::WithParamInterface<RunawayCase> {};

TEST_P(RunawayInterfaceScript, IsStoppedAtItsLineAndTheOtherModulesGoOn)
{
    const auto& [place, runaway] = GetParam();
    const bool inInit = place.entry == Entry::init, inTick = place.entry == Entry::tick;
    addModule("runaway", runawayModule(inInit ? runaway.statement : makeElement,
                                       inTick ? runaway.statement : "  note(2);",
                                       place.entry == Entry::event ? runaway.statement : ""));
    addModule("steady", steadyModule);
    log.clear();
    // Each entry twice: a stopped runaway is not run again (a second stop would be logged again, and cost as much).
    qvtest::TestThread interface([&] {
        initThreadData();
        gui_modules::initModules();
        for (int frame = 0; frame < 2; ++frame) {
            moveMouseOverScriptedElements();
            gui_modules::tickModules(0.1f);
        }
        freeThreadData();
    });
    interface.join(stopDeadline);
    EXPECT_EQ(noted, place.notes);
    const std::string text = log.text();
    EXPECT_EQ(occurrences(text, "Script Exception:"), 1u) << text;
    EXPECT_NE(text.find(std::string("Script Exception: ") + runaway.exception + "\n runaway::" + place.declaration +
                        "\n  runaway.as(" + std::to_string(place.line) + ":"),
              std::string::npos)
        << text;
}

std::string caseName(const testing::TestParamInfo<RunawayCase>& info)
{
    const char* const entries[] = {"Init", "Tick", "Event"};
    std::string name = std::string(std::get<1>(info.param).name) + "In" + entries[int(std::get<0>(info.param).entry)];
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryEntry, RunawayInterfaceScript,
                         testing::Combine(testing::ValuesIn(places), testing::ValuesIn(runaways)), caseName);

} // namespace
