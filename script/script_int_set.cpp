// The script integer set.
#include "script/internal/script_int_set.h"

#include <angelscript.h>

#include <new>

#include "script/registration.h"

using namespace AngelScript;

// Keeps a set of integers for scripts together with one iteration cursor, and exposes both to the
// engine as the value type set_int. The cursor sits in the same state as the values, so erase and
// clear must move it off an element they destroy before next reads through it.
void ScriptIntSet::erase(int value)
{
    State& s = *state;
    const auto found = s.values.find(value);
    if (found == s.values.end())
        return;
    // Erasing invalidates an iterator to that element, so the cursor steps on first: with 3, 5, 8
    // and the cursor at 5, erasing 5 makes next return 8.
    if (found == s.position)
        ++s.position;
    s.values.erase(found);
}

void ScriptIntSet::clear()
{
    state->values.clear();
    // The cursor may have pointed at an element that is now destroyed.
    state->position = state->values.end();
}

int ScriptIntSet::next()
{
    State& s = *state;
    // A stored 0 gives the same result, so the value alone does not show the end.
    if (s.position == s.values.end())
        return 0;
    return *s.position++;
}

namespace {

// The engine supplies the memory.
void construct(void* at) { new (at) ScriptIntSet(); }
void destruct(ScriptIntSet* set) { set->~ScriptIntSet(); }

}

void registerScriptIntSet(asIScriptEngine* engine)
{
    engine->RegisterObjectType("set_int", sizeof(ScriptIntSet), asOBJ_VALUE | asOBJ_APP_CLASS_CD);
    registerScriptBehaviours(engine, "set_int",
                             {
                                 {asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(construct), asCALL_CDECL_OBJLAST},
                                 {asBEHAVE_DESTRUCT, "void f()", asFUNCTION(destruct), asCALL_CDECL_OBJLAST},
                             });
    // The queries and the iteration are direct: they only walk the tree (insert allocates, erase and clear free).
    registerScriptMethods(engine, "set_int",
                          {
                              {"void insert(int)", asMETHOD(ScriptIntSet, insert), asCALL_THISCALL},
                              {"bool exists(int) const", asMETHOD(ScriptIntSet, exists), asCALL_THISCALL, true},
                              {"void erase(int)", asMETHOD(ScriptIntSet, erase), asCALL_THISCALL},
                              {"void clear()", asMETHOD(ScriptIntSet, clear), asCALL_THISCALL},
                              {"uint size()", asMETHOD(ScriptIntSet, size), asCALL_THISCALL, true},
                              {"void resetIter()", asMETHOD(ScriptIntSet, resetIter), asCALL_THISCALL, true},
                              {"bool hasNext()", asMETHOD(ScriptIntSet, hasNext), asCALL_THISCALL, true},
                              {"int next()", asMETHOD(ScriptIntSet, next), asCALL_THISCALL, true},
                          });
}
