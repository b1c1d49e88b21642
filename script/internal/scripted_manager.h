// Server script modules: the game-rule modules of the server engine with their five entry points.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/mutex.h"

namespace AngelScript {
class asIScriptFunction;
}
class SaveFileWriter;
class empire;

namespace scripted_manager {

// Entry points are null when the module does not define them (or its build failed).
struct script_module {
    AngelScript::asIScriptFunction* init = nullptr;    // "void init()"
    AngelScript::asIScriptFunction* deinit = nullptr;  // "void deinit()"
    AngelScript::asIScriptFunction* tick = nullptr;    // "void tick(float)"
    AngelScript::asIScriptFunction* save = nullptr;    // "void onSaveFileWrite(XMLWriter@)"
    int failuresLeft = 3;                              // failed ticks tolerated over the whole game
    int profilerSection = -1;                          // in serverModuleProfiler; -1 without a tick
    AngelScript::asIScriptFunction* message = nullptr; // "void onMessage(Empire@,uint,string@,float)"
    std::string name;
    // Held while any entry point runs: a module's scripts never run on two threads at once (its tick on the
    // module worker, a message from a script on the GUI worker).
    Mutex running;
};

// Offers a module of the server engine to the table, which keeps it with whatever entry points it defines.
// Loader thread, before anything runs.
void addModule(const std::string& name);

// Session thread: init at a game's start, deinit at its end. A module whose call fails is removed.
void initModules();
void deinitModules();

// Module worker, once per frame, with the frame time in seconds. A module is removed at its fourth failed tick.
void tickModules(float frameTime);

// Save driver: one entry per module whose onSaveFileWrite wrote something.
void saveModules(SaveFileWriter& out);

// Runs the named module's onMessage, when it has one. Any thread.
void sendMessage(const std::string& name, empire* sender, uint32_t number, const std::wstring& text, float value);

// Frees every record. Session thread, while nothing runs.
void clear();

// The modules in the table, in order (for the session and the tests).
size_t moduleCount();
bool hasModule(const std::string& name);

} // namespace scripted_manager
