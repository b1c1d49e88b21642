// Registration of the script dictionary with its methods bound directly.
#include "script/internal/dictionary_type.h"
#include "script/script_dictionary.h"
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

// Storing can allocate (the key's copy, the entry): a failure becomes a script exception.
void setAny(const ScriptString& key, void* value, int typeId, CScriptDictionary& dict)
{
    guardNative([&] { dict.set(key, value, typeId); });
}

void setInt(const ScriptString& key, const std::int64_t& value, CScriptDictionary& dict)
{
    guardNative([&] { dict.setInt(key, value); });
}

void setFloat(const ScriptString& key, const double& value, CScriptDictionary& dict)
{
    guardNative([&] { dict.setFloat(key, value); });
}

bool getCurrentName(ScriptString& name, const CScriptDictionary& dict)
{
    return guardNative(false, [&] { return dict.getCurrentName(name); });
}

void registerBehaviours(asIScriptEngine* engine)
{
    engine->RegisterObjectBehaviour("dictionary", asBEHAVE_ADDREF, "void f()", asMETHOD(CScriptDictionary, addRef),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour("dictionary", asBEHAVE_RELEASE, "void f()",
                                    asMETHOD(CScriptDictionary, release), asCALL_THISCALL);
    engine->RegisterObjectBehaviour("dictionary", asBEHAVE_GETREFCOUNT, "int f()",
                                    asMETHOD(CScriptDictionary, refCount), asCALL_THISCALL);
    engine->RegisterObjectBehaviour("dictionary", asBEHAVE_SETGCFLAG, "void f()",
                                    asMETHOD(CScriptDictionary, setGcFlag), asCALL_THISCALL);
    engine->RegisterObjectBehaviour("dictionary", asBEHAVE_GETGCFLAG, "bool f()",
                                    asMETHOD(CScriptDictionary, gcFlag), asCALL_THISCALL);
    engine->RegisterObjectBehaviour("dictionary", asBEHAVE_ENUMREFS, "void f(int&in)",
                                    asMETHOD(CScriptDictionary, enumReferences), asCALL_THISCALL);
    engine->RegisterObjectBehaviour("dictionary", asBEHAVE_RELEASEREFS, "void f(int&in)",
                                    asMETHOD(CScriptDictionary, releaseAllReferences), asCALL_THISCALL);
}

void registerAccess(asIScriptEngine* engine)
{
    engine->RegisterObjectMethod("dictionary", "void set(const string &, ?&in)", asFUNCTION(setAny),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("dictionary", "bool get(const string &, ?&out) const",
                                 asMETHOD(CScriptDictionary, get), asCALL_THISCALL);
    engine->RegisterObjectMethod("dictionary", "void set(const string &, int64&in)", asFUNCTION(setInt),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("dictionary", "bool get(const string &, int64&out) const",
                                 asMETHOD(CScriptDictionary, getInt), asCALL_THISCALL);
    engine->RegisterObjectMethod("dictionary", "void set(const string &, double&in)", asFUNCTION(setFloat),
                                 asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod("dictionary", "bool get(const string &, double&out) const",
                                 asMETHOD(CScriptDictionary, getFloat), asCALL_THISCALL);
    engine->RegisterObjectMethod("dictionary", "bool exists(const string &) const",
                                 asMETHOD(CScriptDictionary, exists), asCALL_THISCALL);
    engine->RegisterObjectMethod("dictionary", "void delete(const string &)", asMETHOD(CScriptDictionary, remove),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("dictionary", "void deleteAll()", asMETHOD(CScriptDictionary, deleteAll),
                                 asCALL_THISCALL);
}

void registerCursor(asIScriptEngine* engine)
{
    engine->RegisterObjectMethod("dictionary", "bool resetIter() const", asMETHOD(CScriptDictionary, resetIter),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("dictionary", "bool advance() const", asMETHOD(CScriptDictionary, advance),
                                 asCALL_THISCALL);
    engine->RegisterObjectMethod("dictionary", "bool getCurrent(?&out) const",
                                 asMETHOD(CScriptDictionary, getCurrent), asCALL_THISCALL);
    engine->RegisterObjectMethod("dictionary", "bool getCurrent(int64&out) const",
                                 asMETHOD(CScriptDictionary, getCurrentInt), asCALL_THISCALL);
    engine->RegisterObjectMethod("dictionary", "bool getCurrent(double&out) const",
                                 asMETHOD(CScriptDictionary, getCurrentFloat), asCALL_THISCALL);
    engine->RegisterObjectMethod("dictionary", "bool getCurrentName(string&out) const", asFUNCTION(getCurrentName),
                                 asCALL_CDECL_OBJLAST);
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
    registerBehaviours(engine);
    registerAccess(engine);
    registerCursor(engine);
}
