// Registration of the script string: the type, its factories, the literal factory and its methods.
#include "script/registration.h"
#include "script/internal/script_string_numbers.h"
#include "script/script_exception.h"
#include "script/script_string.h"

#include <angelscript.h>

#include <cstring>

using namespace AngelScript;

namespace {

// Literals are built once, when a script is compiled, and live until the module is discarded. The factory has no
// state, so both engines share it, whichever thread compiles.
class LiteralFactory final : public asIStringFactory {
public:
    // Each call makes a new string, even for equal literals. Its first reference belongs to the
    // engine until ReleaseStringConstant drops it. The text is bounded by `length`, not by a
    // terminating zero.
    const void* GetStringConstant(const char* data, asUINT length) override
    {
        try {
            return ScriptString::fromUtf8(std::string_view(data, length));
        } catch (...) {
            return nullptr; // the compiler reports the literal it could not make
        }
    }

    // Gives back the reference made by GetStringConstant; the object lives on while other
    // references to it remain.
    int ReleaseStringConstant(const void* str) override
    {
        if (!str)
            return asERROR;
        static_cast<const ScriptString*>(str)->release();
        return asSUCCESS;
    }

    // The literal's bytes, for saved byte code: its text as UTF-8.
    int GetRawStringData(const void* str, char* data, asUINT* length) const override
    {
        if (!str)
            return asERROR;
        // Either output may be null, so a caller can ask for the length first and come back with a
        // buffer of that many bytes. The length counts bytes, not code units: a literal "é" is one
        // unit but reports 2. No terminating zero is written.
        const std::string bytes = static_cast<const ScriptString*>(str)->narrow();
        if (length)
            *length = asUINT(bytes.size());
        if (data)
            std::memcpy(data, bytes.data(), bytes.size());
        return asSUCCESS;
    }
};

// The engines keep a pointer to this object, so it must outlive each of them.
LiteralFactory literalFactory;

// The null given to guardNative is what the script receives when the allocation throws.
ScriptString* newString()
{
    return guardNative<ScriptString*>(nullptr, [] { return new ScriptString(); });
}

ScriptString* copyString(const ScriptString& other)
{
    return guardNative<ScriptString*>(nullptr, [&] {
        ScriptString::chargeUnits(other.units().size());
        // The text is copied once, into the constructor's by-value parameter, and moved from there
        // into the new string.
        return new ScriptString(other.units());
    });
}

// A function pointer carries no default arguments, so the short script forms need this wrapper and
// the next two. C++ fills in the start here: 0 for the forward searches, -1, meaning the end, for
// the backward one.
int findText(const ScriptString& other, const ScriptString& self)
{
    return self.find(other);
}

int findFirstUnit(std::uint16_t unit, const ScriptString& self)
{
    return self.findUnit(unit);
}

int findLastUnit(std::uint16_t unit, const ScriptString& self)
{
    return self.findLastUnit(unit);
}

void registerBehaviours(asIScriptEngine* engine)
{
    // A reference type is created by its factories and held by handle, so the engine needs no size
    // and 0 is passed.
    engine->RegisterObjectType("string", 0, asOBJ_REF);
    // The factories hand over an object whose count is already 1; addRef and release then follow
    // the further handles.
    registerScriptBehaviours(
        engine, "string",
        {
            {asBEHAVE_FACTORY, "string @f()", asFUNCTION(newString), asCALL_CDECL},
            {asBEHAVE_FACTORY, "string @f(const string &in)", asFUNCTION(copyString), asCALL_CDECL},
            {asBEHAVE_ADDREF, "void f()", asMETHOD(ScriptString, addRef), asCALL_THISCALL},
            {asBEHAVE_RELEASE, "void f()", asMETHOD(ScriptString, release), asCALL_THISCALL},
        });
    engine->RegisterStringFactory("string", &literalFactory);
}

void registerOperators(asIScriptEngine* engine)
{
    // Both index forms share `at`: char16_t is as wide as the script's uint16, and the null it
    // returns past the end comes with a script exception already set.
    registerScriptMethods(
        engine, "string",
        {
            {"string &opAssign(const string &in)", asMETHOD(ScriptString, assign), asCALL_THISCALL},
            {"string &opAddAssign(const string &in)", asMETHOD(ScriptString, append), asCALL_THISCALL},
            {"bool opEquals(const string &) const", asMETHOD(ScriptString, equals), asCALL_THISCALL},
            {"int opCmp(const string &) const", asMETHOD(ScriptString, compare), asCALL_THISCALL},
            {"string@ opAdd(const string &in) const", asMETHOD(ScriptString, concat), asCALL_THISCALL},
            {"uint16& opIndex(uint)", asMETHOD(ScriptString, at), asCALL_THISCALL},
            {"const uint16& opIndex(uint) const", asMETHOD(ScriptString, at), asCALL_THISCALL},
        });
}

void registerMethods(asIScriptEngine* engine)
{
    // erase is overloaded, so asMETHODPR picks each form by its signature. substr takes 16-bit
    // numbers, so neither its start nor its count can exceed 65535.
    registerScriptMethods(
        engine, "string",
        {
            {"bool beginsWith(const string &) const", asMETHOD(ScriptString, beginsWith), asCALL_THISCALL},
            {"void erase(uint)", asMETHODPR(ScriptString, erase, (unsigned), void), asCALL_THISCALL},
            {"void erase(uint, uint)", asMETHODPR(ScriptString, erase, (unsigned, unsigned), void),
             asCALL_THISCALL},
            {"uint length() const", asMETHOD(ScriptString, length), asCALL_THISCALL},
            {"void resize(uint)", asMETHOD(ScriptString, resize), asCALL_THISCALL},
            {"int find(const string&) const", asFUNCTION(findText), asCALL_CDECL_OBJLAST},
            {"int find(const string&, uint) const", asMETHOD(ScriptString, find), asCALL_THISCALL},
            {"string@ substr(uint16, uint16) const", asMETHOD(ScriptString, substr), asCALL_THISCALL},
            {"int find(uint16) const", asFUNCTION(findFirstUnit), asCALL_CDECL_OBJLAST},
            {"int find(uint16,uint) const", asMETHOD(ScriptString, findUnit), asCALL_THISCALL},
            {"int find_r(uint16) const", asFUNCTION(findLastUnit), asCALL_CDECL_OBJLAST},
            {"int find_r(uint16,int) const", asMETHOD(ScriptString, findLastUnit), asCALL_THISCALL},
        });
}

}

// A rejected declaration is reported by the engine through its message callback; registration goes on.
void registerScriptString(asIScriptEngine* engine)
{
    // The type must exist before a declaration can name it, so this call goes first. The number
    // conversions add further overloads of the operators to the same type.
    registerBehaviours(engine);
    registerOperators(engine);
    registerMethods(engine);
    registerScriptStringNumbers(engine);
}
