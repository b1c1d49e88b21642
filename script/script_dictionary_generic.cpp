// Registration of the script dictionary through the generic call interface, for a script library built without
// native calls. The cursor methods are left out in this form.
#include "script/internal/dictionary_type.h"
#include "script/registration.h"
#include "script/internal/script_dictionary.h"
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

void deleteKey(asIScriptGeneric* gen)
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
    registerScriptBehaviours(engine, "dictionary",
                             {
                                 {asBEHAVE_ADDREF, "void f()", asFUNCTION(addRef), asCALL_GENERIC},
                                 {asBEHAVE_RELEASE, "void f()", asFUNCTION(release), asCALL_GENERIC},
                                 {asBEHAVE_GETREFCOUNT, "int f()", asFUNCTION(refCount), asCALL_GENERIC},
                                 {asBEHAVE_SETGCFLAG, "void f()", asFUNCTION(setGcFlag), asCALL_GENERIC},
                                 {asBEHAVE_GETGCFLAG, "bool f()", asFUNCTION(gcFlag), asCALL_GENERIC},
                                 {asBEHAVE_ENUMREFS, "void f(int&in)", asFUNCTION(enumReferences), asCALL_GENERIC},
                                 {asBEHAVE_RELEASEREFS, "void f(int&in)", asFUNCTION(releaseAllReferences),
                                  asCALL_GENERIC},
                             });
    registerScriptMethods(engine, "dictionary",
                          {
                              {"void set(const string &, ?&in)", asFUNCTION(setAny), asCALL_GENERIC},
                              {"bool get(const string &, ?&out) const", asFUNCTION(getAny), asCALL_GENERIC},
                              {"void set(const string &, int64&in)", asFUNCTION(setAny), asCALL_GENERIC},
                              {"bool get(const string &, int64&out) const", asFUNCTION(getAny), asCALL_GENERIC},
                              {"void set(const string &, double&in)", asFUNCTION(setAny), asCALL_GENERIC},
                              {"bool get(const string &, double&out) const", asFUNCTION(getAny), asCALL_GENERIC},
                              {"bool exists(const string &) const", asFUNCTION(exists), asCALL_GENERIC},
                              {"void delete(const string &)", asFUNCTION(deleteKey), asCALL_GENERIC},
                              {"void deleteAll()", asFUNCTION(deleteAll), asCALL_GENERIC},
                          });
}
