// GUI script modules: the interface modules of the client engine with their nine entry points.
#pragma once
#include <string>

#include "foundation/mutex.h"
#include "script/internal/context_wrapper.h"

namespace AngelScript {
class asIScriptFunction;
}
class SaveFileWriter;

namespace scripted_gui_manager {

// The entry points, by index.
enum EntryPoint {
    entryInit, entryTick, entryDeinit, entrySaveFileWrite, entryWar, entryTechDone, entryTechUnlocked,
    entryPlanetTaken, entryPlanetLost, entryPointCount
};

// The declaration of each entry point.
extern const char* const entryDeclarations[entryPointCount];

struct gui_module {
    // Null when absent or switched off; a switched-off entry point stays off until the table is rebuilt.
    AngelScript::asIScriptFunction* entries[entryPointCount] = {};
    // Failed runs tolerated, shared by every entry point of the module; a run stopped by the client run limits
    // switches every entry point off at once.
    int failuresLeft = 3;
    int profilerSection = -1; // in guiScriptProfiler; set only for modules with a tick
    std::string name;
    // Held while any entry point runs: the GUI worker's tick and the events raised on other threads never run
    // the module's scripts at once.
    Mutex running;
};

// Appends a module of the client engine. Loader thread, before anything runs.
void addModule(const std::string& name);

// Runs one entry point on the calling thread's spare client context; true when it ran to completion.
bool callEntryPoint(const ArgumentSetter* setter, gui_module& module, int index);

// Each runs the entry point of every module in table order.
void initModules();
void tickModules(float frameTime); // GUI worker, once per frame
void deinitModules();
// Game events for the local player; the objects stay the caller's.
void onWar(void* declaringEmpire);
void onTechDone(void* technology, int level); // level -1: progress without a level
void onTechUnlocked(void* technology);
void onPlanetTaken(void* planet);
void onPlanetLost(void* planet);

// Save driver: one entry per module whose onSaveFileWrite wrote something.
void saveModules(SaveFileWriter& out);

// Frees every record. Session thread, while nothing runs.
void clear();

size_t moduleCount();
// The module of that name, or null (for the session and the tests).
gui_module* findModule(const std::string& name);

} // namespace scripted_gui_manager
