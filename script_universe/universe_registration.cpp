// The registration tables of the universe script interface.
#include "script_universe/internal/universe_registration.h"

using namespace AngelScript;

// Chooses the native for this engine, or null when the row belongs to the other one; the callers
// then skip the row. The pointer leads into the row and is good only while the row lives.
const asSFuncPtr* UniverseRegistrar::nativeFor(const UniverseDecl& row) const
{
    if (row.on == OnEngine::server && !server)
        return nullptr;
    if (row.on == OnEngine::client && server)
        return nullptr;
    // A flag of 0 marks an empty function pointer, so the row has one native for both engines.
    const bool variant = row.clientNative.flag != 0;
    return !server && variant ? &row.clientNative : &row.native;
}

void UniverseRegistrar::methods(const char* type, std::initializer_list<UniverseDecl> declarations) const
{
    for (const UniverseDecl& row : declarations)
        if (const asSFuncPtr* native = nativeFor(row))
            engine->RegisterObjectMethod(type, row.decl, *native, asCALL_CDECL_OBJFIRST);
}

void UniverseRegistrar::functions(std::initializer_list<UniverseDecl> declarations) const
{
    for (const UniverseDecl& row : declarations)
        if (const asSFuncPtr* native = nativeFor(row))
            engine->RegisterGlobalFunction(row.decl, *native, asCALL_CDECL);
}

// Size 0 suits reference types; a value type would need its real size.
void UniverseRegistrar::type(const char* name, asDWORD flags) const { engine->RegisterObjectType(name, 0, flags); }

// Takes the braced tables; lists built at run time go straight to the span form.
void UniverseRegistrar::enumeration(const char* name, std::initializer_list<EnumValue> values) const
{
    enumeration(name, std::span<const EnumValue>(values.begin(), values.size()));
}

void UniverseRegistrar::enumeration(const char* name, std::span<const EnumValue> values) const
{
    // The enum must exist before values can be added to it.
    engine->RegisterEnum(name);
    for (const EnumValue& value : values)
        engine->RegisterEnumValue(name, value.name, value.value);
}
