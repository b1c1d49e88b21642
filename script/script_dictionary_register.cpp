// Registration of the script dictionary with its methods bound directly.
#include "script/internal/dictionary_type.h"
#include "script/registration.h"
#include "script/internal/script_dictionary.h"
#include "script/script_exception.h"
#include "script/script_string.h"

#include <angelscript.h>

using namespace AngelScript;

namespace {

void createDictionary(asIScriptGeneric* gen)
{
    auto* type = static_cast<asITypeInfo*>(gen->GetAuxiliary());
    *static_cast<CScriptDictionary**>(gen->GetAddressOfReturnLocation()) =
        guardNative<CScriptDictionary*>(nullptr, [&] { return CScriptDictionary::create(type); });
}

// The typed overloads pass their number by address with its type fixed here: the engine's stack aligns it to 4
// bytes only, so the dictionary copies it rather than bind an int64& or double& to it. Storing can allocate (the
// key's copy, the entry): a failure becomes a script exception.
void setAny(const ScriptString& key, void* value, int typeId, CScriptDictionary& dict)
{
    guardNative([&] { dict.set(key, value, typeId); });
}

template <int TypeId>
void setTyped(const ScriptString& key, void* value, CScriptDictionary& dict)
{
    setAny(key, value, TypeId, dict);
}

template <int TypeId>
bool getTyped(const ScriptString& key, void* value, const CScriptDictionary& dict)
{
    return dict.get(key, value, TypeId);
}

template <int TypeId>
bool getCurrentTyped(void* value, const CScriptDictionary& dict)
{
    return dict.getCurrent(value, TypeId);
}

bool getCurrentName(ScriptString& name, const CScriptDictionary& dict)
{
    return guardNative(false, [&] { return dict.getCurrentName(name); });
}

void registerMethods(asIScriptEngine* engine)
{
    registerScriptMethods(engine, "dictionary", {
        {"void set(const string &, ?&in)", asFUNCTION(setAny), asCALL_CDECL_OBJLAST},
        {"bool get(const string &, ?&out) const", asMETHOD(CScriptDictionary, get), asCALL_THISCALL},
        {"void set(const string &, int64&in)", asFUNCTION(setTyped<asTYPEID_INT64>), asCALL_CDECL_OBJLAST},
        {"bool get(const string &, int64&out) const", asFUNCTION(getTyped<asTYPEID_INT64>), asCALL_CDECL_OBJLAST},
        {"void set(const string &, double&in)", asFUNCTION(setTyped<asTYPEID_DOUBLE>), asCALL_CDECL_OBJLAST},
        {"bool get(const string &, double&out) const", asFUNCTION(getTyped<asTYPEID_DOUBLE>),
         asCALL_CDECL_OBJLAST},
        {"bool exists(const string &) const", asMETHOD(CScriptDictionary, exists), asCALL_THISCALL},
        {"void delete(const string &)", asMETHOD(CScriptDictionary, remove), asCALL_THISCALL},
        {"void deleteAll()", asMETHOD(CScriptDictionary, deleteAll), asCALL_THISCALL},
        {"bool resetIter() const", asMETHOD(CScriptDictionary, resetIter), asCALL_THISCALL},
        {"bool advance() const", asMETHOD(CScriptDictionary, advance), asCALL_THISCALL},
        {"bool getCurrent(?&out) const", asMETHOD(CScriptDictionary, getCurrent), asCALL_THISCALL},
        {"bool getCurrent(int64&out) const", asFUNCTION(getCurrentTyped<asTYPEID_INT64>), asCALL_CDECL_OBJLAST},
        {"bool getCurrent(double&out) const", asFUNCTION(getCurrentTyped<asTYPEID_DOUBLE>), asCALL_CDECL_OBJLAST},
        {"bool getCurrentName(string&out) const", asFUNCTION(getCurrentName), asCALL_CDECL_OBJLAST},
    });
}

}

void registerDictionaryType(asIScriptEngine* engine)
{
    const int typeId = engine->RegisterObjectType("dictionary", 0, asOBJ_REF | asOBJ_GC);
    if (typeId < 0)
        return; // the engine has reported why
    engine->RegisterObjectBehaviour("dictionary", asBEHAVE_FACTORY, "dictionary@ f()", asFUNCTION(createDictionary),
                                    asCALL_GENERIC, engine->GetTypeInfoById(typeId));
}

// A rejected declaration is reported by the engine through its message callback; registration goes on.
void registerScriptDictionary(asIScriptEngine* engine)
{
    registerDictionaryType(engine);
    registerGcBehaviours<CScriptDictionary>(engine, "dictionary");
    registerMethods(engine);
}
