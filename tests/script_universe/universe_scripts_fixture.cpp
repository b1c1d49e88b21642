// The universe interface's test fixture: registrations, engines, empires, a small galaxy and a recording network.
#include "tests/script_universe/universe_scripts_fixture.h"

#include <angelscript.h>
#include <irrlicht/SColor.h>
#include <irrlicht/vector3d.h>

#include <mutex>
#include <new>

#include "app/app_library.h"
#include "design/design_library.h"
#include "empire/empire.h"
#include "empire/empire_library.h"
#include "empire/empire_registry.h"
#include "foundation/foundation_library.h"
#include "foundation/thread_data.h"
#include "orders/orders_library.h"
#include "script/function_hook.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_library.h"
#include "script/script_loader.h"
#include "script/script_registrars.h"
#include "script/script_state.h"
#include "script_universe/script_universe_library.h"
#include "universe/galaxy.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/mobile_mover.h"
#include "universe/object_registry.h"
#include "universe/universe_library.h"

using namespace AngelScript;
using irr::core::vector3df;

namespace qvtest {

namespace {

// Gives each test a fresh world for running script snippets against real game objects, and keeps
// the messages sent over the network link. Registration happens once per process, while engines,
// empires and the galaxy are built in SetUp and torn down in TearDown. In between, run wraps a
// snippet into a function, builds it on the chosen engine and calls it with the fixture's objects.
// Recorded messages can be turned back into readable streams with received.
void constructVector(void* memory) { new (memory) vector3df(); }
void constructVectorXYZ(float x, float y, float z, void* memory) { new (memory) vector3df(x, y, z); }

// The flags describe the C++ type so the engine can pass it by value to native functions: all
// floats here, all ints for Color. A mismatch could corrupt arguments at the call.
void registerValueStandIns(asIScriptEngine* engine)
{
    engine->RegisterObjectType("vector", sizeof(vector3df),
                               asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_ALLFLOATS | asGetTypeTraits<vector3df>());
    engine->RegisterObjectBehaviour("vector", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(constructVector),
                                    asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour("vector", asBEHAVE_CONSTRUCT, "void f(float, float, float)",
                                    asFUNCTION(constructVectorXYZ), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectProperty("vector", "float x", asOFFSET(vector3df, X));
    engine->RegisterObjectProperty("vector", "float y", asOFFSET(vector3df, Y));
    engine->RegisterObjectProperty("vector", "float z", asOFFSET(vector3df, Z));
    // Only named by the universe's declarations here.
    engine->RegisterObjectType("Color", sizeof(irr::video::SColor),
                               asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_ALLINTS | asGetTypeTraits<irr::video::SColor>());
}

solarSystem* addSystem(objGalaxy* galaxy, float x)
{
    auto* system = new solarSystem();
    system->position = {x, 0, 0};
    system->setParent(galaxy);
    return system;
}

template <class T>
T* place(T* object, solarSystem* system)
{
    object->setParent(system);
    return object;
}

} // namespace

void registerUniverseLibrariesOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerFoundationLibrary();
        registerAppLibrary();
        registerScriptLibrary();
        registerUniverseLibrary();
        registerEmpireLibrary();
        registerDesignLibrary();
        registerOrdersLibrary();
        registerScriptUniverseLibrary();
        addEngineRegistrar(ScriptPhase::valueTypes, &registerValueStandIns);
    });
}

void RecordingNetwork::send(BitStream& message, MessageReliability delivery, unsigned char channel)
{
    const unsigned char* data = message.GetData();
    sent.push_back({std::vector<unsigned char>(data, data + message.GetNumberOfBytesUsed()),
                    message.GetNumberOfBitsUsed(), delivery, channel});
}

std::unique_ptr<BitStream> received(const RecordingNetwork::Sent& message)
{
    auto stream = std::make_unique<BitStream>(message.bytes.data(), message.bytes.size(), true);
    // Without this the stream would offer whole bytes: for a message of 13 bits kept in 2 bytes, a
    // reader could take 3 padding bits as data.
    stream->SetWriteOffset(message.bits);
    return stream;
}

void UniverseScripts::SetUp()
{
    registerUniverseLibrariesOnce();
    setUpScriptEngines(false);
    initThreadData(); // this thread's contexts come from the new engines
    createSpecialEmpires();
    one = addEmpire(1);
    two = addEmpire(2);
    setActiveEmpire(one);
    setPlayerEmpire(one);
    galaxy = new objGalaxy();
    home = addSystem(galaxy, 0);
    away = addSystem(galaxy, 5000);
    planet = place(new objHabitation(nullptr, one), home);
    ship = place(new objHulled(std::make_unique<MobileMover>(), one, nullptr), home);
    foreignPlanet = place(new objHabitation(nullptr, two), away);
    foreignShip = place(new objHulled(std::make_unique<MobileMover>(), two, nullptr), away);
    // Installed after the world is built, so nothing sent through the link while building it ends
    // up in the recorded messages.
    networkLink.install(&network);
}

void UniverseScripts::TearDown()
{
    // The link was given a pointer to a member of this fixture, so it is cleared first and cannot
    // dangle into the next test.
    networkLink.install(nullptr);
    // The objects go while their owning empires still exist.
    galaxy->kill(true);
    clearEmpires();
    freeThreadData(); // this thread's contexts go before their engines
    releaseScriptEngines();
    initThreadData();
    // Counted before the registry is cleared, which would hide a survivor; clearing afterwards
    // keeps one leak from failing the next test too.
    EXPECT_EQ(registeredObjectCount(), 0u) << "an object outlived its test";
    clearObjectRegistry();
}

int UniverseScripts::run(bool server, const std::string& body, std::string* exception, const std::string& prelude)
{
    asIScriptEngine* engine = server ? scriptState.serverEngine : scriptState.clientEngine;
    asIScriptModule* module = engine->GetModule("snippet", asGM_ALWAYS_CREATE);
    const std::string code =
        prelude + "\nint f(Object@ planet, Object@ ship, Object@ foreign, Object@ sys) {\n" + body + "\n}\n";
    module->AddScriptSection("snippet", code.c_str());
    if (module->Build() < 0) {
        ADD_FAILURE() << "does not build on the " << (server ? "server" : "client") << " engine:\n"
                      << code << "\n" << log();
        return -1;
    }
    HookCall call(module->GetFunctionByDecl("int f(Object@, Object@, Object@, Object@)"));
    generic_object* arguments[] = {planet, ship, foreignShip, home};
    for (unsigned i = 0; i < 4; ++i)
        passBorrowedObject(call.get(), i, arguments[i]);
    const bool finished = call.execute();
    // Passing exception makes a stopped script an acceptable outcome: the text goes to the caller
    // and the test does not fail here. Without it a stop is a failure.
    if (exception)
        *exception = !finished && call->GetExceptionString() ? call->GetExceptionString() : "";
    else if (!finished)
        ADD_FAILURE() << "stopped: " << (call->GetExceptionString() ? call->GetExceptionString() : "?") << "\n" << body;
    // The 32-bit result is read unsigned and cast back, so a script's -2 arrives as 4294967294 and
    // becomes -2 again. A result of -1 can also mean that the script did not finish.
    return finished ? int(call->GetReturnDWord()) : -1;
}

void UniverseScripts::expectSnippets(std::initializer_list<Snippet> cases, bool server)
{
    // No exception pointer is passed, so a snippet that stops fails the test even where -1 is
    // expected, and the remaining cases still run.
    for (const Snippet& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(server, c.body), c.expected) << c.body;
    }
}

}
