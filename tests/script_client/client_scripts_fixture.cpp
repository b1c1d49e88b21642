// The client script fixture: engines, registration, a null device and two test factories.
#include "tests/script_client/client_scripts_fixture.h"

#include <angelscript.h>
#include <irrlicht/irrlicht.h>

#include "app/app_state.h"
#include "app/gui_event_type.h"
#include "app/process_state.h"
#include "foundation/thread_data.h"
#include "gui/gui_callbacks.h"
#include "script/script_engines.h"
#include "script/script_registrars.h"
#include "script/script_state.h"
#include "script_client/gui_handles.h"
#include "script_client/internal/gui_script_services.h"
#include "script_client/script_client_library.h"
#include "script_client/internal/scripted_gui_element.h"

using namespace AngelScript;
using irr::gui::IGUIElement;

namespace qvtest {

namespace {

// With a null parent Irrlicht hangs the window under the GUI root, as it does for any add call.
// The environment keeps the element's only reference, so the pointer goes through
// adoptScriptElement before a script gets it as a handle.
IGUIElement* makeWindow(const irr::core::recti& rect, IGUIElement* parent)
{
    return adoptScriptElement(appState.engineDevice->getGUIEnvironment()->addWindow(rect, false, L"w", parent), false);
}
IGUIElement* makeText(const irr::core::recti& rect, IGUIElement* parent)
{
    return adoptScriptElement(appState.engineDevice->getGUIEnvironment()->addStaticText(L"t", rect, false, true, parent),
                              false);
}

} // namespace

// Returns true, which tells Irrlicht the event is consumed, only when an entry is found for the
// caller's ID and its callback returns true. Events that give no record, have no caller or match
// no entry come back false, so Irrlicht goes on with its own handling.
bool ClientScripts::CallbackForwarder::OnEvent(const irr::SEvent& event)
{
    GUIEvent record;
    if (!makeGuiEvent(event, record) || !record.Caller)
        return false;
    const GuiCallbackEntry* entry = findGuiCallback(record.Caller->getID());
    return entry && runGuiCallback(*entry, record);
}

void ClientScripts::SetUp()
{
    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = irr::video::EDT_NULL;
    parameters.WindowSize = {800, 600};
    parameters.LoggingLevel = irr::ELL_NONE;
    device = irr::createDeviceEx(parameters);
    ASSERT_NE(device, nullptr);
    device->setEventReceiver(&forwarder);
    gui = device->getGUIEnvironment();
    // makeWindow and makeText reach the GUI through this pointer, so it must be set before a
    // script calls them.
    appState.engineDevice = device;
    createScriptEngines(false);
    freeThreadData(); // set up again: this thread's spare contexts come from the new engines
    initThreadData();
    clearScriptRegistrars();
    registerScriptClientLibrary();
    runScriptRegistrars();
    // Registered after the registrars have run, because the declaration names GuiElement and
    // recti, and the engine rejects types it does not know yet. The "@+" lets the engine release
    // the parent handle after the call; the returned handle has no "+", so the script takes over
    // one reference with it.
    scriptState.clientEngine->RegisterGlobalFunction("GuiElement@ makeWindow(const recti &in, GuiElement@+)",
                                         asFUNCTION(makeWindow), asCALL_CDECL);
    scriptState.clientEngine->RegisterGlobalFunction("GuiElement@ makeText(const recti &in, GuiElement@+)", asFUNCTION(makeText),
                                         asCALL_CDECL);
}

void ClientScripts::TearDown()
{
    // As a session ends: the stack and the animations first, then the modules' objects, the table, the engines.
    clearEscapeStack();
    clearGuiAnimations();
    resetEscapeMenuHook();
    removeLiveScriptedElements(); // their handlers are script objects: before the engines go
    releaseGuiTurnClaims();
    clearGuiCallbackTable();
    // This thread's spare contexts belong to the engines, so they go before the engines are
    // released.
    freeThreadData();
    releaseScriptEngines();
    initThreadData();
    clearScriptRegistrars();
    appState.engineDevice = nullptr;
    // The device is null when its creation failed in SetUp, since gtest runs TearDown after a
    // fatal SetUp failure too.
    if (device)
        device->drop();
}

// asGM_ALWAYS_CREATE replaces the module "gui" of the chosen engine, so functions from an earlier
// build are gone and one test can build many snippets in turn.
void ClientScripts::build(bool server, const std::string& code)
{
    asIScriptEngine* engine = server ? scriptState.serverEngine : scriptState.clientEngine;
    asIScriptModule* module = engine->GetModule("gui", asGM_ALWAYS_CREATE);
    module->AddScriptSection("gui", code.c_str());
    log.clear();
    ASSERT_GE(module->Build(), 0) << log.text();
}

int ClientScripts::run(bool server, const char* name, std::string* exception)
{
    asIScriptEngine* engine = server ? scriptState.serverEngine : scriptState.clientEngine;
    // AngelScript answers null both for an unknown name and for one with several overloads, so a
    // function run this way needs a unique name.
    asIScriptFunction* function = engine->GetModule("gui")->GetFunctionByName(name);
    if (!function) {
        ADD_FAILURE() << "no function " << name;
        return -1;
    }
    asIScriptContext* context = engine->CreateContext();
    context->Prepare(function);
    const int state = context->Execute();
    int result = 0;
    std::string thrown;
    // Only an int32 return value is read; a function of another return type gives 0. The cast
    // turns the unsigned DWORD 0xFFFFFFFF back into -1.
    if (state == asEXECUTION_FINISHED)
        result = function->GetReturnTypeId() == asTYPEID_INT32 ? int(context->GetReturnDWord()) : 0;
    else if (state == asEXECUTION_EXCEPTION)
        thrown = context->GetExceptionString();
    else
        thrown = "(did not finish)";
    // The exception text was copied into a std::string above, because the context owns the
    // original.
    context->Release();
    if (exception)
        *exception = thrown;
    else
        EXPECT_EQ(thrown, "") << "in " << name;
    return result;
}

int ClientScripts::eval(bool server, const std::string& body, std::string* exception, const std::string& prelude)
{
    build(server, prelude + "\nint f() {\n" + body + "\n}\n");
    return run(server, "f", exception);
}

void ClientScripts::expectSnippets(bool server, std::initializer_list<ClientSnippet> cases)
{
    // Each row is built and run afresh, and EXPECT lets later rows go on after a mismatch. A row
    // expecting 0 still fails on a script exception, since run checks the text itself when no
    // `exception` is passed.
    for (const ClientSnippet& c : cases)
        EXPECT_EQ(eval(server, c.body), c.expected) << c.name << (server ? " (server)" : " (client)");
}

}
