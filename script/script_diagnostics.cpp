// The variable snapshot: a per-engine table of type kinds, and one log line per local variable.
#include "script/internal/script_diagnostics.h"

#include <angelscript.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>

#include "foundation/log.h"
#include "script/script_links.h"
#include "script/script_side.h"
#include "script/script_string.h"

using namespace AngelScript;

namespace {

enum TypeKind {
    K_Float = 0, K_Double, K_Bool, K_Int8, K_Int16, K_Int, K_Int64, K_UInt8, K_UInt16, K_UInt, K_UInt64,
    K_String, K_Vector, K_State = 14, K_Event, K_Object,
};

// By engine, then by type id. Written while an engine is set up, read by printVals on any script thread.
std::mutex tableLock;
std::map<const asIScriptEngine*, std::map<int, int>> typeKindTables;

// The kinds whose types the engine names by declaration; each is left out when the engine lacks the type.
struct DeclaredKind {
    const char* declaration;
    int kind;
};
const DeclaredKind declaredKinds[] = {
    {"string@", K_String}, {"string", K_String}, {"vector", K_Vector},
    {"State@", K_State},   {"Event@", K_Event},  {"Object@", K_Object},
};

// A text of at most 33 characters whole, a longer one cut to 30 and "...".
std::string shortText(const std::wstring& text)
{
    char buffer[256];
    if (text.size() <= 33)
        std::snprintf(buffer, sizeof buffer, "%ls", text.c_str());
    else
        std::snprintf(buffer, sizeof buffer, "%.30ls...", text.c_str());
    return buffer;
}

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...)
{
    char buffer[256];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, arguments);
    va_end(arguments);
    return buffer;
}

std::string primitiveText(int kind, const void* at)
{
    switch (kind) {
    case K_Float: return format("%f", *static_cast<const float*>(at));
    case K_Double: return format("%f", *static_cast<const double*>(at));
    case K_Bool: return *static_cast<const unsigned char*>(at) == 1 ? "true" : "false";
    case K_Int8: return format("%i", int(*static_cast<const std::int8_t*>(at)));
    case K_Int16: return format("%i", int(*static_cast<const std::int16_t*>(at)));
    case K_Int: return format("%i", *static_cast<const std::int32_t*>(at));
    case K_Int64: return format("%" PRId64, *static_cast<const std::int64_t*>(at));
    case K_UInt8: return format("%u", unsigned(*static_cast<const std::uint8_t*>(at)));
    case K_UInt16: return format("%u", unsigned(*static_cast<const std::uint16_t*>(at)));
    case K_UInt: return format("%u", *static_cast<const std::uint32_t*>(at));
    case K_UInt64: return format("%" PRIu64, *static_cast<const std::uint64_t*>(at));
    default: return "<Not a simple type>";
    }
}

// The engine hands the universe types over as the objects themselves.
std::string objectText(const void* object)
{
    const ScriptSnapshotLink& types = *scriptSnapshotLink;
    if (!types.showsObjects())
        return "<Not a simple type>";
    return shortText(types.objectName(*static_cast<const generic_object*>(object)));
}

std::string eventText(const void* event)
{
    const ScriptSnapshotLink& types = *scriptSnapshotLink;
    const generic_object* object = nullptr;
    const generic_object* target = nullptr;
    float time = 0;
    if (!types.eventFigures(*static_cast<const EffectEvent*>(event), object, target, time))
        return "<Not a simple type>";
    const auto name = [&types](const generic_object* o) {
        return o && types.showsObjects() ? types.objectName(*o) : L"<Null>";
    };
    return format("%ls->%ls, %.2f", name(object).c_str(), name(target).c_str(), time);
}

std::string stateText(const void* state)
{
    float value = 0, cargo = 0, maximum = 0, required = 0;
    if (!scriptSnapshotLink->stateFigures(*static_cast<const State*>(state), value, cargo, maximum, required))
        return "<Not a simple type>";
    return format("%.2f(%.2f)/%.2f(%.2f)", value, cargo, maximum, required);
}

// A handle variable's address holds the object pointer; an object variable's address is the object itself.
std::string valueText(int kind, int typeId, const void* at)
{
    if (kind < K_String)
        return primitiveText(kind, at);
    const void* object = (typeId & asTYPEID_OBJHANDLE) ? *static_cast<void* const*>(at) : at;
    if (!object)
        return "<Null Handle>";
    switch (kind) {
    case K_String: return shortText(static_cast<const ScriptString*>(object)->wide());
    case K_Vector: {
        const auto* xyz = static_cast<const float*>(object);
        return format("<%f, %f, %f>", xyz[0], xyz[1], xyz[2]);
    }
    case K_State: return stateText(object);
    case K_Event: return eventText(object);
    case K_Object: return objectText(object);
    default: return "<Not a simple type>";
    }
}

// The kind of a type id in the engine's table, or -1.
int kindOf(const asIScriptEngine* engine, int typeId)
{
    std::lock_guard<std::mutex> hold(tableLock);
    const auto table = typeKindTables.find(engine);
    if (table == typeKindTables.end())
        return -1;
    const auto entry = table->second.find(typeId);
    return entry == table->second.end() ? -1 : entry->second;
}

std::string variableLine(asIScriptContext* context, int index)
{
    const char* declaration = context->GetVarDeclaration(asUINT(index));
    std::string line = std::string(" ") + (declaration ? declaration : "?") + ": ";
    const void* at = context->GetAddressOfVar(asUINT(index));
    if (!at)
        return line + "<Invalid Variable>\n";
    const int typeId = context->GetVarTypeId(asUINT(index));
    const int kind = kindOf(context->GetEngine(), typeId);
    return line + (kind < 0 ? "<Not a simple type>" : valueText(kind, typeId, at)) + "\n";
}

}

void buildTypeKindTable(asIScriptEngine* engine)
{
    // The engine's fixed ids of the primitive types, float first as the kinds are numbered.
    const int primitiveIds[] = {asTYPEID_FLOAT, asTYPEID_DOUBLE, asTYPEID_BOOL,  asTYPEID_INT8,
                                asTYPEID_INT16, asTYPEID_INT32,  asTYPEID_INT64, asTYPEID_UINT8,
                                asTYPEID_UINT16, asTYPEID_UINT32, asTYPEID_UINT64};
    std::map<int, int> table;
    for (int kind = K_Float; kind <= K_UInt64; ++kind)
        table[primitiveIds[kind]] = kind;
    const bool client = scriptSideOf(engine) == ScriptSide::client;
    for (const DeclaredKind& entry : declaredKinds) {
        if (client && entry.kind == K_Event)
            continue;
        const int typeId = engine->GetTypeIdByDecl(entry.declaration);
        if (typeId >= 0)
            table[typeId] = entry.kind;
    }
    std::lock_guard<std::mutex> hold(tableLock);
    typeKindTables[engine] = std::move(table);
}

void printScriptSnapshot(asIScriptContext* context)
{
    const asIScriptFunction* function = context ? context->GetFunction(0) : nullptr;
    const int count = function ? context->GetVarCount(0) : 0;
    if (count <= 0)
        return;
    const char* section = nullptr;
    const int line = context->GetLineNumber(0, nullptr, &section);
    logPrint("Script snapshot: %s::%s\n  %s(%i)\n", function->GetModuleName() ? function->GetModuleName() : "",
             function->GetName(), section ? section : "", line);
    for (int i = 0; i < count; ++i)
        logPrint("%s", variableLine(context, i).c_str());
}

void printVals()
{
    printScriptSnapshot(asGetActiveContext());
}
