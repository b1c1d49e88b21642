// Tables of script declarations and their bindings.
#include "script/registration.h"

#include <atomic>
#include <cstring>

using namespace AngelScript;

namespace {

// Runs when the engine destroys a function that holds user data under nativeCallKey. That slot
// owns the record, so nothing else may delete it.
void freeNativeCallRecord(asIScriptFunction* function)
{
    delete static_cast<NativeCallRecord*>(function->GetUserData(nativeCallKey));
}

// These need the engine's own argument handling, which only its call of the native does.
bool declarationAllowsDirect(const char* decl)
{
    // A plain text search of the declaration: "void f(const ?&in)" gives false, and so does any
    // parameter written with "@+".
    return std::strstr(decl, "@+") == nullptr && std::strchr(decl, '?') == nullptr;
}

// `id` is what the registration returned: the new function's id, or an error.
void recordNativeCall(asIScriptEngine* engine, int id, const char* decl, const asSFuncPtr& func, asDWORD callConv,
                      bool direct)
{
    // A rejected registration returns a negative id, which ends here without a record.
    asIScriptFunction* function = id >= 0 ? engine->GetFunctionById(id) : nullptr;
    // A function that already has a record keeps it; overwriting the slot would leak the first
    // one.
    if (!function || function->GetFuncType() != asFUNC_SYSTEM || function->GetUserData(nativeCallKey))
        return;
    engine->SetFunctionUserDataCleanupCallback(freeNativeCallRecord, nativeCallKey);
    // The row's mark alone is not enough: a row marked direct whose declaration contains "@+" is
    // stored with direct false.
    function->SetUserData(new NativeCallRecord{func, callConv, direct && declarationAllowsDirect(decl)},
                          nativeCallKey);
}

// A depth rather than a flag, so brackets may nest: after two enters and one leave the thread
// still counts as inside.
thread_local int directCallDepth = 0;
// Shared by all threads, unlike the depth. Relaxed order is enough because the count guards no
// other data.
std::atomic<unsigned long> directFaults{0};

} // namespace

const NativeCallRecord* findNativeCallRecord(asIScriptFunction* function)
{
    return function ? static_cast<const NativeCallRecord*>(function->GetUserData(nativeCallKey)) : nullptr;
}

void enterDirectNativeCall() { ++directCallDepth; }
void leaveDirectNativeCall() { --directCallDepth; }
bool insideDirectNativeCall() { return directCallDepth > 0; }
unsigned long directNativeFaults() { return directFaults.load(std::memory_order_relaxed); }
void countDirectNativeFault() { directFaults.fetch_add(1, std::memory_order_relaxed); }

void registerScriptMethods(asIScriptEngine* engine, const char* type,
                           std::initializer_list<ScriptMethodBinding> methods)
{
    // Registration runs first, as its returned id is the argument that tells recordNativeCall
    // which function to tag.
    for (const auto& m : methods)
        recordNativeCall(engine, engine->RegisterObjectMethod(type, m.decl, m.func, m.callConv), m.decl, m.func,
                         m.callConv, m.direct);
}

void registerScriptBehaviours(asIScriptEngine* engine, const char* type,
                              std::initializer_list<ScriptBehaviourBinding> behaviours)
{
    for (const auto& b : behaviours)
        recordNativeCall(engine, engine->RegisterObjectBehaviour(type, b.behaviour, b.decl, b.func, b.callConv),
                         b.decl, b.func, b.callConv, b.direct);
}

void registerScriptProperties(asIScriptEngine* engine, const char* type,
                              std::initializer_list<ScriptPropertyBinding> properties)
{
    // Properties are read by offset and have no function, so no record is made.
    for (const auto& p : properties)
        engine->RegisterObjectProperty(type, p.decl, p.offset);
}

void registerScriptFunctions(asIScriptEngine* engine, std::initializer_list<ScriptFunctionBinding> functions)
{
    // The record must name the same convention as the registration, since generated code calls the
    // native by it.
    for (const ScriptFunctionBinding& f : functions)
        recordNativeCall(engine, engine->RegisterGlobalFunction(f.decl, f.func, asCALL_CDECL), f.decl, f.func,
                         asCALL_CDECL, f.direct);
}

void registerScriptEnum(asIScriptEngine* engine, const char* type, std::initializer_list<ScriptEnumValue> values)
{
    // The type has to exist before its values can be added to it.
    engine->RegisterEnum(type);
    for (const ScriptEnumValue& v : values)
        engine->RegisterEnumValue(type, v.name, v.value);
}
