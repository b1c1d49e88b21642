// The Empire script type: its companion types, properties and enumerations, the global functions that find
// empires, and the registration of its methods by concern.
#include <angelscript.h>

#include <new>

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/internal/empire_script_registrars.h"
#include "empire/internal/script_tables.h"
#include "script/script_exception.h"

using namespace AngelScript;

namespace {

// The script engine supplies the memory; this only constructs the value in place, so nothing is
// allocated and there is nothing to free.
void newPresence(SysPresence* memory) { new (memory) SysPresence(); }

// Empires and what lives inside them are deleted only when the game's empires are cleared, so handles are not
// counted; designs and subsystem levels are named here for the types that refer to them (the map descriptions
// among them). Designs are counted natively, but a script's handle is a plain pointer that keeps nothing alive.
void declareTypes(asIScriptEngine* engine)
{
    // The size is 0 because scripts hold these types by handle and the engine never allocates one;
    // no factory is registered here. They're declared before any property or method, as those
    // declarations name them.
    for (const char* type : {"Empire", "Emperor", "HullLayout", "empSysData"})
        engine->RegisterObjectType(type, 0, asOBJ_REF | asOBJ_NOCOUNT);
    // As a plain-data value type it is copied byte by byte, which needs its true size; the traits
    // tell the engine how native calls pass it.
    engine->RegisterObjectType("SysPresence", sizeof(SysPresence),
                               asOBJ_VALUE | asOBJ_POD | asGetTypeTraits<SysPresence>());
    // With this calling convention the object's address arrives as the last argument, which for
    // newPresence is its only one.
    engine->RegisterObjectBehaviour("SysPresence", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(newPresence),
                                    asCALL_CDECL_OBJLAST);
    // Properties are byte offsets into the native struct, so scripts read and write the members
    // directly. The engine can't check a declared type against the C++ member: changing a member's
    // type means changing its string here too.
    empscript::properties(engine, "SysPresence",
                          {
                              {"float us", asOFFSET(SysPresence, us)},
                              {"float allies", asOFFSET(SysPresence, allies)},
                              {"float neutrals", asOFFSET(SysPresence, neutrals)},
                              {"float enemies", asOFFSET(SysPresence, enemies)},
                              {"float usStr", asOFFSET(SysPresence, usStr)},
                              {"float alliesStr", asOFFSET(SysPresence, alliesStr)},
                              {"float neutralsStr", asOFFSET(SysPresence, neutralsStr)},
                              {"float enemiesStr", asOFFSET(SysPresence, enemiesStr)},
                          });
    // The eight user flags take bits 16 to 23, so empUserNN is 0x10000 shifted left by NN:
    // empUser03 is 0x80000.
    empscript::enumeration<uint32_t>(engine, "EmpireFlag",
                                     {{"empLost", 0x1},
                                      {"empUser00", 0x10000},
                                      {"empUser01", 0x20000},
                                      {"empUser02", 0x40000},
                                      {"empUser03", 0x80000},
                                      {"empUser04", 0x100000},
                                      {"empUser05", 0x200000},
                                      {"empUser06", 0x400000},
                                      {"empUser07", 0x800000}});
}

void registerProperties(asIScriptEngine* engine)
{
    // The ID is const, so scripts can't change it, while the other properties here are writable in
    // place. int8 is signed in scripts, so an ID byte of 255 reads as -1.
    empscript::properties(engine, "Empire",
                          {
                              {"const int8 ID", asOFFSET(empire, ID)},
                              {"uint flag", asOFFSET(empire, flag)},
                              {"uint portrait", asOFFSET(empire, portrait)},
                              {"uint background", asOFFSET(empire, background)},
                              {"float lastHullChange", asOFFSET(empire, lastHullChange)},
                              {"double lastMessage", asOFFSET(empire, lastMessage)},
                          });
    // The colour's value type comes with the interface's math types.
    if (empscript::hasType(engine, "Color"))
        empscript::properties(engine, "Empire", {{"Color color", asOFFSET(empire, color)}});
}

// The index is checked while still unsigned: 4294967295 would turn into -1 if cast first. An index
// below maxEmpires but past the end of the list gets null from getEmpire and ends in the same
// exception.
empire* empireAt(unsigned index)
{
    empire* e = index < unsigned(maxEmpires) ? getEmpire(int(index)) : nullptr;
    // Raises the error in the calling script; the null returned afterwards is only a placeholder
    // result.
    if (!e)
        setScriptException("Out of bounds when getting empire by index");
    return e;
}

// The list's count is an int, but the script declaration says uint; the wrapper makes the native
// signature match it.
unsigned empireCount() { return unsigned(getEmpireCount()); }

// Undoes the sign of the script's int8 before the ID is used: -1 becomes 255 and -125 becomes 131.
// The script gets null when addEmpire refuses, so it has to check the handle.
empire* scriptAddEmpire(int8_t id)
{
    return guardNative<empire*>(nullptr, [&] { return addEmpire(int(uint8_t(id))); });
}

// Clients get const handles from the lookups by index and by ID, which limits them to const
// methods and reading. The active and player empires come back as non-const handles on both sides.
void registerGlobals(asIScriptEngine* engine, bool server)
{
    empscript::functions(engine, {
                                     {server ? "Empire@ getEmpire(uint)" : "const Empire@ getEmpire(uint)",
                                      asFUNCTION(empireAt)},
                                     {"uint getEmpireCount()", asFUNCTION(empireCount)},
                                     {"Empire@ getActiveEmpire()", asFUNCTION(getActiveEmpire)},
                                     {"Empire@ getPlayerEmpire()", asFUNCTION(getPlayerEmpire)},
                                     {server ? "Empire@ getEmpireByID(int)" : "const Empire@ getEmpireByID(int)",
                                      asFUNCTION(getEmpireByID)},
                                 });
    // Creating an empire changes the game's list, so only server scripts are offered it.
    if (server)
        empscript::functions(engine, {{"Empire@ addEmpire(int8)", asFUNCTION(scriptAddEmpire)}});
}

} // namespace

// declareTypes has to come first: the engine rejects a property or method whose type it doesn't
// know yet. The server flag is passed on so that each registrar can choose what a client may see.
// A null engine registers nothing.
void registerEmpireType(asIScriptEngine* engine, bool server)
{
    if (!engine)
        return;
    declareTypes(engine);
    registerProperties(engine);
    registerDiplomacyTypes(engine, server);
    registerEmpireIdentity(engine, server);
    registerEmpireStats(engine, server);
    registerEmpireRelations(engine, server);
    registerEmpireWalkers(engine, server);
    registerGlobals(engine, server);
}
