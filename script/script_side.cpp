// The side of an engine, kept in the engine's own user data so that any thread can ask for it without a lock.
#include "script/script_side.h"

#include <angelscript.h>

using namespace AngelScript;

namespace {

// A user-data slot of our own; the value points at one of the two constants below.
constexpr asPWORD sideKey = 0x51560001;
const ScriptSide serverSide = ScriptSide::server;
const ScriptSide clientSide = ScriptSide::client;

}

void setScriptSide(asIScriptEngine* engine, ScriptSide side)
{
    const ScriptSide* value = side == ScriptSide::server ? &serverSide : &clientSide;
    engine->SetUserData(const_cast<ScriptSide*>(value), sideKey);
}

ScriptSide scriptSideOf(const asIScriptEngine* engine)
{
    const void* value = engine ? engine->GetUserData(sideKey) : nullptr;
    return value ? *static_cast<const ScriptSide*>(value) : ScriptSide::server;
}

ScriptSide callingScriptSide()
{
    asIScriptContext* context = asGetActiveContext();
    return scriptSideOf(context ? context->GetEngine() : nullptr);
}
