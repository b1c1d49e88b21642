// Script module data in save files: the writer of one module's entry and the reader of every entry.
#include "script/module_data.h"

#include <angelscript.h>

#include <cstdint>
#include <limits>

#include "foundation/log.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "script/function_hook.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_runs.h"
#include "script/script_state.h"

using namespace AngelScript;


namespace {

// Entries from this file version on begin with the engine flag; older ones belong to the client engine.
constexpr int32_t engineFlagVersion = 34;

void releaseHandle(asIScriptFunction* function, void* handle)
{
    int typeId = 0;
    function->GetParam(0, &typeId);
    asIScriptEngine* engine = function->GetEngine();
    if (asITypeInfo* type = engine->GetTypeInfoById(typeId); type && handle)
        engine->ReleaseScriptObject(handle, type);
}

// Runs `function` with `handle` (a new object whose one reference the script takes over) as its only argument, on
// a fresh context that reports exceptions. True when it finished.
bool runWithHandle(asIScriptFunction* function, void* handle)
{
    asIScriptContext* context = createScriptContext(function->GetEngine());
    bool finished = false;
    if (context && context->Prepare(function) >= 0) {
        context->SetArgAddress(0, handle);
        finished = runScript(context) == asEXECUTION_FINISHED;
    } else {
        releaseHandle(function, handle); // never handed over
    }
    if (context)
        context->Release();
    return finished;
}

void writeEntry(SaveFileWriter& out, const std::string& moduleName, bool serverEngineFlag, const std::string& data)
{
    out.write(static_cast<uint8_t>(serverEngineFlag ? 1 : 0));
    out.write(static_cast<int32_t>(data.size()));
    writeSaveStringNarrow(moduleName, out);
    out.write(data.data(), data.size());
}

void skipBytes(SaveFileReader& in, int32_t length)
{
    if (!in.seek(length))
        throw SaveFileError(4, "Unexpected end of file within mass data");
}

void loadEntry(SaveFileReader& in)
{
    const bool server = in.version() >= engineFlagVersion && in.read<uint8_t>() == 1;
    const int32_t length = in.read<int32_t>();
    std::string moduleName;
    readSaveStringNarrow(moduleName, in);
    if (length <= 0)
        throw SaveFileError(5, "Empty script module data");
    if (uint64_t(length) > in.bytesLeft())
        throw SaveFileError(4, "Unexpected end of file within mass data");
    asIScriptFunction* load =
        getFunctionIdByDecl(server ? scriptState.serverEngine : scriptState.clientEngine, moduleName, "void onSaveFileLoad(XMLReader@)");
    if (!load || !scriptState.moduleDataStreams.openReader) {
        skipBytes(in, length);
        return;
    }
    std::string data(size_t(length), '\0');
    in.readExact(data.data(), data.size());
    runWithHandle(load, scriptState.moduleDataStreams.openReader(std::move(data)));
}

} // namespace

void saveModuleData(SaveFileWriter& out, asIScriptFunction* save, const std::string& moduleName,
                    bool serverEngineFlag)
{
    if (!save || !scriptState.moduleDataStreams.openWriter)
        return;
    auto sink = std::make_shared<std::string>();
    // A module whose function failed gets no entry: half-written data would only fail its load later.
    if (!runWithHandle(save, scriptState.moduleDataStreams.openWriter(sink)) || sink->empty())
        return;
    if (sink->size() > size_t(std::numeric_limits<int32_t>::max())) {
        logError("Module '%s' wrote too much save data (%zu bytes); its data is not saved\n", moduleName.c_str(),
                 sink->size());
        return;
    }
    writeEntry(out, moduleName, serverEngineFlag, *sink);
}

void loadScriptModuleData(SaveFileReader& in)
{
    while (in.bytesLeft() > 0)
        loadEntry(in);
}
