// Registration of the script dictionary through the generic call interface, for a script library built without
// native calls. The cursor methods are left out in this form.
#include "script/internal/dictionary_type.h"
#include "script/script_dictionary.h"
#include "script/script_exception.h"
#include "script/script_string.h"

#include <angelscript.h>

using namespace AngelScript;

namespace {

CScriptDictionary& self(asIScriptGeneric* gen)
{
    return *static_cast<CScriptDictionary*>(gen->GetObject());
}

const ScriptString& key(asIScriptGeneric* gen)
{
    return *static_cast<const ScriptString*>(gen->GetArgAddress(0));
}

void addRef(asIScriptGeneric* gen)
{
    self(gen).addRef();
}

void release(asIScriptGeneric* gen)
{
    self(gen).release();
}

void refCount(asIScriptGeneric* gen)
{
    gen->SetReturnDWord(asDWORD(self(gen).refCount()));
}

void setGcFlag(asIScriptGeneric* gen)
{
    self(gen).setGcFlag();
}

void gcFlag(asIScriptGeneric* gen)
{
    gen->SetReturnByte(self(gen).gcFlag());
}

void enumReferences(asIScriptGeneric* gen)
{
    self(gen).enumReferences(static_cast<asIScriptEngine*>(gen->GetArgAddress(0)));
}

void releaseAllReferences(asIScriptGeneric* gen)
{
    self(gen).releaseAllReferences(static_cast<asIScriptEngine*>(gen->GetArgAddress(0)));
}

// One wrapper serves the `?` and the typed overloads: the generic record gives each argument's type id.
void setAny(asIScriptGeneric* gen)
{
    guardNative([&] { self(gen).set(key(gen), gen->GetArgAddress(1), gen->GetArgTypeId(1)); });
}

void getAny(asIScriptGeneric* gen)
{
    gen->SetReturnByte(self(gen).get(key(gen), gen->GetArgAddress(1), gen->GetArgTypeId(1)));
}

void exists(asIScriptGeneric* gen)
{
    gen->SetReturnByte(self(gen).exists(key(gen)));
}

void remove(asIScriptGeneric* gen)
{
    self(gen).remove(key(gen));
}

void deleteAll(asIScriptGeneric* gen)
{
    self(gen).deleteAll();
}

}

void registerScriptDictionaryGeneric(asIScriptEngine* engine)
{
    registerDictionaryType(engine);
    const struct {
        asEBehaviours behaviour;
        const char* decl;
        asGENFUNC_t func;
    } behaviours[] = {
        {asBEHAVE_ADDREF, "void f()", addRef},
        {asBEHAVE_RELEASE, "void f()", release},
        {asBEHAVE_GETREFCOUNT, "int f()", refCount},
        {asBEHAVE_SETGCFLAG, "void f()", setGcFlag},
        {asBEHAVE_GETGCFLAG, "bool f()", gcFlag},
        {asBEHAVE_ENUMREFS, "void f(int&in)", enumReferences},
        {asBEHAVE_RELEASEREFS, "void f(int&in)", releaseAllReferences},
    };
    for (const auto& b : behaviours)
        engine->RegisterObjectBehaviour("dictionary", b.behaviour, b.decl, asFUNCTION(b.func), asCALL_GENERIC);

    const struct {
        const char* decl;
        asGENFUNC_t func;
    } methods[] = {
        {"void set(const string &, ?&in)", setAny},
        {"bool get(const string &, ?&out) const", getAny},
        {"void set(const string &, int64&in)", setAny},
        {"bool get(const string &, int64&out) const", getAny},
        {"void set(const string &, double&in)", setAny},
        {"bool get(const string &, double&out) const", getAny},
        {"bool exists(const string &) const", exists},
        {"void delete(const string &)", remove},
        {"void deleteAll()", deleteAll},
    };
    for (const auto& m : methods)
        engine->RegisterObjectMethod("dictionary", m.decl, asFUNCTION(m.func), asCALL_GENERIC);
}
