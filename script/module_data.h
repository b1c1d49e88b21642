// Module data in save files: what a script module writes through its onSaveFileWrite entry point, stored as one
// entry per module at the end of a save, and handed back to its onSaveFileLoad when the save is loaded.
#pragma once
#include <memory>
#include <string>

namespace AngelScript {
class asIScriptFunction;
}
class SaveFileReader;
class SaveFileWriter;

// How module data reach scripts: as the script XML types over memory. The XML interface fills this when it
// registers its types; while it has not, no module can declare the entry points and nothing is saved.
struct ModuleDataStreams {
    // A new XMLWriter, with the one reference that the caller hands to the script, appending its text to `sink`.
    // The writer shares the sink, so a handle that a script keeps never writes into freed memory.
    void* (*openWriter)(std::shared_ptr<std::string> sink) = nullptr;
    // A new XMLReader over the bytes, with the one reference that the caller hands to the script.
    void* (*openReader)(std::string bytes) = nullptr;
};

// Runs `save` ("void onSaveFileWrite(XMLWriter@)") on a fresh context of its engine and, when it finished having
// written something, writes the module's entry: engine flag (1 byte: 1 server, 0 client), data length L (signed
// 32 bits), the module name (16-bit length and bytes), then the L bytes. A module may write any length that fits
// L; the loader accepts the same.
void saveModuleData(SaveFileWriter& out, AngelScript::asIScriptFunction* save, const std::string& moduleName,
                    bool serverEngineFlag);

// Reads module entries up to the end of the file (they are the last section of a save) and runs each module's
// "void onSaveFileLoad(XMLReader@)" with its data. Entries of modules that are gone, or that cannot load, are
// skipped. A failing script does not stop the load; a damaged entry throws SaveFileError.
void loadScriptModuleData(SaveFileReader& in);
