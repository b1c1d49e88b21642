// The script walkers of an empire's message log, racial traits and treaties in force.
#include <angelscript.h>

#include "empire/diplomacy/ITreaty.h"
#include "empire/internal/empire_script_registrars.h"
#include "empire/internal/empire_walker.h"
#include "empire/internal/script_tables.h"
#include "empire/traits.h"
#include "script/script_exception.h"
#include "script/script_string.h"

using namespace AngelScript;
using empscript::Behaviour;
using empscript::Method;

namespace {

// The log from the newest entry back. `after` counts the entries at and before the current one, so the current
// entry is log[after - 1]; positions are indices, so a posting on the walking thread cannot leave one dangling.
class EmpireMessages : public EmpireWalker {
public:
    // Starts on the newest entry, so a script reads first and steps afterwards: with 5 entries,
    // after is 5 and the current one is log[4]. An empty log or a failed bind gives 0, which means
    // no current entry.
    void prepare(empire* e)
    {
        after = bind(e, lockMessages) ? e->messageLogHeld().size() : 0;
    }

    // From after = 2 the step lands on log[0] and returns true. The next call finds no older
    // entry, sets after to 0 and returns false; from then on the accessors raise the script
    // exception until prepare is called again.
    bool nextMsg()
    {
        if (!bound || after <= 1) {
            after = 0;
            return false;
        }
        --after;
        return true;
    }

    // The size of the whole log, not the number of entries still ahead.
    unsigned getCount() const { return bound ? unsigned(bound->messageLogHeld().size()) : 0; }

    // Null, with the script exception, when unbound or past the oldest entry.
    const empire::Message* current() const
    {
        if (!bound) {
            setScriptException("Attempted to access invalid message list");
            return nullptr;
        }
        const std::vector<empire::Message>& log = bound->messageLogHeld();
        // Checked against the log's present size, because after was counted when the walk was
        // prepared.
        if (after == 0 || after > log.size()) {
            setScriptException("Attempted to access invalid message in message list");
            return nullptr;
        }
        // Points into the log's vector, so it holds only until the log next changes; the accessors
        // below copy what they need at once.
        return &log[after - 1];
    }

private:
    // 0 for no current entry, otherwise one more than the entry's index.
    size_t after = 0;
};

// Makes a new string for the script at each call; without a current entry the result is null and
// current() has already set the exception.
ScriptString* messageText(const EmpireMessages* walk)
{
    const empire::Message* m = walk->current();
    return m ? guardNative<ScriptString*>(nullptr, [&] { return new ScriptString(m->text); }) : nullptr;
}

// The category is kept as UTF-8, unlike the message text, and is converted here.
ScriptString* messageCategory(const EmpireMessages* walk)
{
    const empire::Message* m = walk->current();
    return m ? guardNative<ScriptString*>(nullptr, [&] { return ScriptString::fromUtf8(m->category); }) : nullptr;
}

// 0 stands in when there is no current entry, next to the exception that current() sets; the
// number and the priority do the same.
int messageTime(const EmpireMessages* walk)
{
    const empire::Message* m = walk->current();
    return m ? int(m->time) : 0;
}

int messageNumber(const EmpireMessages* walk)
{
    const empire::Message* m = walk->current();
    return m ? int(m->number) : 0;
}

int messagePriority(const EmpireMessages* walk)
{
    const empire::Message* m = walk->current();
    return m ? m->priority : 0;
}

// The traits in id order. The walk remembers the id of the current trait, so a trait gained or lost on the walking
// thread moves it to the next id instead of leaving it on a freed map node.
class EmpireTraits : public EmpireWalker {
public:
    // The order of the test matters: e may be null, and its traits are read only once bind has
    // succeeded and holds the lock.
    void prepare(empire* e)
    {
        atEnd = !bind(e, lockTraits) || e->traits.empty();
        currentId = atEnd ? std::wstring() : e->traits.begin()->first;
    }

    ITrait* getTrait() const
    {
        if (!bound) {
            setScriptException("Attempted to access invalid trait list");
            return nullptr;
        }
        // lower_bound finds the current id or, if that trait has gone, the next one: with "a" and
        // "c" left and "b" remembered, it gives "c".
        const auto at = atEnd ? bound->traits.end() : bound->traits.lower_bound(currentId);
        if (at == bound->traits.end()) {
            setScriptException("Attempted to access invalid trait in trait list");
            return nullptr;
        }
        return at->second;
    }

    bool next()
    {
        if (!bound || atEnd)
            return false;
        auto at = bound->traits.lower_bound(currentId);
        // Steps on only if the current trait is still there. If it was removed, lower_bound
        // already stands on its successor, and a further step would skip that one.
        if (at != bound->traits.end() && at->first == currentId)
            ++at;
        atEnd = at == bound->traits.end();
        if (!atEnd)
            currentId = at->first;
        return !atEnd;
    }

    unsigned getCount() const { return bound ? unsigned(bound->traits.size()) : 0; }

private:
    // Means something only while atEnd is false.
    std::wstring currentId;
    bool atEnd = true;
};

// The treaties in force, by index.
class EmpireTreaties : public EmpireWalker {
public:
    // The result of bind can be ignored: after a failure bound is null, so getCount gives 0 and
    // getTreaty raises the exception.
    void prepare(empire* e) { bind(e, lockTreaties); }

    ITreaty* getTreaty(unsigned index) const
    {
        if (!bound) {
            setScriptException("Attempted to access invalid treaty list");
            return nullptr;
        }
        // The index is unsigned, so a script's -1 arrives as a huge number and is refused here
        // too.
        if (index >= bound->treaties.size()) {
            setScriptException("Attempted to access out-of-bounds treaty in treaty list");
            return nullptr;
        }
        return bound->treaties[index];
    }

    // Indices from 0 up to one less than this are valid for getTreaty, as long as the list does
    // not change in between.
    unsigned getCount() const { return bound ? unsigned(bound->treaties.size()) : 0; }
};

// One instance for each walker type, since the engine binds a factory as a plain function.
template <class Walker>
Walker* makeWalker()
{
    return guardNative<Walker*>(nullptr, [] { return new Walker(); });
}

// The script's scope has ended: the lock goes with the walker.
void freeWalker(EmpireWalker* walker) { delete walker; }

// A scoped type lives as long as the script variable that holds it, so it needs a factory and a
// release but no reference counting. For a walker this also bounds how long its lock is held.
template <class Walker>
void registerScoped(asIScriptEngine* engine, const char* type, const char* factoryDecl)
{
    // The type has to exist before behaviours can be attached to it.
    engine->RegisterObjectType(type, 0, asOBJ_REF | asOBJ_SCOPED);
    empscript::behaviours(engine, type,
                          {
                              Behaviour{asBEHAVE_FACTORY, factoryDecl, asFUNCTION(makeWalker<Walker>), asCALL_CDECL},
                              Behaviour{asBEHAVE_RELEASE, "void f()", asFUNCTION(freeWalker)},
                          });
}

void registerMessages(asIScriptEngine* engine)
{
    registerScoped<EmpireMessages>(engine, "EmpireMessages", "EmpireMessages@ f()");
    empscript::methods(engine, "EmpireMessages",
                       {
                           Method{"string@ getMsg()", asFUNCTION(messageText)},
                           Method{"string@ getCategory()", asFUNCTION(messageCategory)},
                           Method{"int getTime()", asFUNCTION(messageTime)},
                           Method{"int getID()", asFUNCTION(messageNumber)},
                           Method{"int getPriority()", asFUNCTION(messagePriority)},
                           Method{"bool nextMsg()", asMETHOD(EmpireMessages, nextMsg), asCALL_THISCALL},
                           Method{"uint getCount()", asMETHOD(EmpireMessages, getCount), asCALL_THISCALL},
                           Method{"void prepare(Empire@)", asMETHOD(EmpireMessages, prepare), asCALL_THISCALL},
                       });
}

// This prepare takes a const empire, so scripts holding only a read-only handle can walk the
// traits, which they cannot do with the messages or treaties.
void registerTraits(asIScriptEngine* engine)
{
    registerScoped<EmpireTraits>(engine, "EmpireTraits", "EmpireTraits@ f()");
    empscript::methods(engine, "EmpireTraits",
                       {
                           Method{"Trait@ getTrait()", asMETHOD(EmpireTraits, getTrait), asCALL_THISCALL},
                           Method{"uint getCount()", asMETHOD(EmpireTraits, getCount), asCALL_THISCALL},
                           Method{"void prepare(const Empire@)", asMETHOD(EmpireTraits, prepare), asCALL_THISCALL},
                           Method{"bool next()", asMETHOD(EmpireTraits, next), asCALL_THISCALL},
                       });
}

// Server scripts get treaties they can change, client scripts const ones. The "+" makes the engine
// add the reference for the script's handle, so getTreaty can return the plain pointer from the
// list.
void registerTreaties(asIScriptEngine* engine, bool server)
{
    registerScoped<EmpireTreaties>(engine, "EmpireTreaties", "EmpireTreaties@ f()");
    empscript::methods(engine, "EmpireTreaties",
                       {
                           Method{server ? "Treaty@+ getTreaty(uint)" : "const Treaty@+ getTreaty(uint)",
                                  asMETHOD(EmpireTreaties, getTreaty), asCALL_THISCALL},
                           Method{"uint getCount() const", asMETHOD(EmpireTreaties, getCount), asCALL_THISCALL},
                           Method{"void prepare(Empire@)", asMETHOD(EmpireTreaties, prepare), asCALL_THISCALL},
                       });
}

} // namespace

// The types named in the declarations, such as "Empire", "Trait" and "Treaty", must be registered
// first, and each walker type before the methods that are bound to it.
void registerEmpireWalkers(asIScriptEngine* engine, bool server)
{
    registerMessages(engine);
    registerTraits(engine);
    registerTreaties(engine, server);
}
