// The frame every universe registrar writes its declarations in: one table per type, each row naming the engines it
// exists on and, for a client variant, the native the client engine binds instead.
#pragma once
#include <angelscript.h>

#include <initializer_list>
#include <span>

// Where a declaration exists.
enum class OnEngine { both, server, client };

// One declaration. `clientNative` is set only for a client variant: the same declaration on both engines, bound to
// `native` on the server engine and to `clientNative` on the client engine.
struct UniverseDecl {
    OnEngine on;
    const char* decl;
    AngelScript::asSFuncPtr native;
    AngelScript::asSFuncPtr clientNative;
};

inline UniverseDecl onBoth(const char* decl, AngelScript::asSFuncPtr native) { return {OnEngine::both, decl, native, {}}; }
inline UniverseDecl serverOnly(const char* decl, AngelScript::asSFuncPtr native)
{
    return {OnEngine::server, decl, native, {}};
}
inline UniverseDecl clientOnly(const char* decl, AngelScript::asSFuncPtr native)
{
    return {OnEngine::client, decl, native, {}};
}
inline UniverseDecl clientVariant(const char* decl, AngelScript::asSFuncPtr serverNative,
                                  AngelScript::asSFuncPtr clientNative)
{
    return {OnEngine::both, decl, serverNative, clientNative};
}

// One engine's registration. The engine reports a rejected declaration through its message callback, and the rest
// are still registered.
class UniverseRegistrar {
public:
    UniverseRegistrar(AngelScript::asIScriptEngine* scriptEngine, bool serverEngine)
        : engine(scriptEngine), server(serverEngine)
    {
    }

    // Methods whose natives take the object first (asCALL_CDECL_OBJFIRST).
    void methods(const char* type, std::initializer_list<UniverseDecl> declarations) const;
    // Global functions (asCALL_CDECL).
    void functions(std::initializer_list<UniverseDecl> declarations) const;
    // A reference type (size 0) with the given flags; behaviours are the caller's.
    void type(const char* name, AngelScript::asDWORD flags) const;
    // An enumeration with its values in the order given.
    struct EnumValue {
        const char* name;
        int value;
    };
    void enumeration(const char* name, std::initializer_list<EnumValue> values) const;
    void enumeration(const char* name, std::span<const EnumValue> values) const;

    AngelScript::asIScriptEngine* const engine;
    const bool server;

private:
    // The native this engine binds for the row, or null when the row does not exist here.
    const AngelScript::asSFuncPtr* nativeFor(const UniverseDecl& row) const;
};
