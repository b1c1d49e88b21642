// The script's treaty builder: it holds one treaty while a script fills it with clauses, and proposes it.
#include <angelscript.h>

#include "empire/diplomacy/ITreaty.h"
#include "empire/empire_registry.h"
#include "empire/internal/empire_script_registrars.h"
#include "empire/internal/script_tables.h"
#include "script/script_exception.h"
#include "script/script_side.h"

using namespace AngelScript;
using empscript::Behaviour;
using empscript::Method;

namespace {

// Counted by the script's handles. The count is plain: a factory belongs to one script context at a time.
class TreatyFactory {
public:
    TreatyFactory() = default;
    TreatyFactory(const TreatyFactory&) = delete;
    TreatyFactory& operator=(const TreatyFactory&) = delete;

    void addRef() { ++references; }
    void release()
    {
        if (--references == 0)
            delete this;
    }

    void prepare(empire* from, const empire* to)
    {
        clear();
        held = createTreaty(from, const_cast<empire*>(to));
    }

    void clear()
    {
        if (held)
            held->drop();
        held = nullptr;
    }

    // False with a script exception for an empty factory, a client script speaking for an empire it does not
    // play, or a treaty without clauses; false without one while a proposal between the two is pending.
    bool propose()
    {
        if (!held) {
            setScriptException("No active treaty to propose");
            return false;
        }
        if (callingScriptSide() == ScriptSide::client && held->getFromEmpire() != getActiveEmpire()) {
            setScriptException("Not allowed to propose treaties as another empire");
            return false;
        }
        if (held->getClauseCount() == 0) {
            setScriptException("No clauses in treaty");
            return false;
        }
        if (!proposeTreaty(held))
            return false; // kept, so that the script can try again later
        clear();
        return true;
    }

    ITreaty* treaty() const { return held; }

private:
    ~TreatyFactory() { clear(); }

    ITreaty* held = nullptr; // one reference
    int references = 1;
};

TreatyFactory* makeEmpty()
{
    return guardNative<TreatyFactory*>(nullptr, [] { return new TreatyFactory(); });
}

TreatyFactory* makeFor(empire* from, const empire* to)
{
    return guardNative<TreatyFactory*>(nullptr, [&] {
        auto* factory = new TreatyFactory();
        factory->prepare(from, to);
        return factory;
    });
}

void prepare(TreatyFactory* factory, empire* from, const empire* to)
{
    guardNative([&] { factory->prepare(from, to); });
}

bool propose(TreatyFactory* factory)
{
    return guardNative(false, [&] { return factory->propose(); });
}

} // namespace

void declareTreatyFactory(asIScriptEngine* engine)
{
    engine->RegisterObjectType("TreatyFactory", 0, asOBJ_REF);
}

void registerTreatyFactory(asIScriptEngine* engine)
{
    empscript::behaviours(
        engine, "TreatyFactory",
        {
            Behaviour{asBEHAVE_FACTORY, "TreatyFactory@ f()", asFUNCTION(makeEmpty), asCALL_CDECL},
            Behaviour{asBEHAVE_FACTORY, "TreatyFactory@ f(Empire@, const Empire@)", asFUNCTION(makeFor), asCALL_CDECL},
            Behaviour{asBEHAVE_ADDREF, "void f()", asMETHOD(TreatyFactory, addRef), asCALL_THISCALL},
            Behaviour{asBEHAVE_RELEASE, "void f()", asMETHOD(TreatyFactory, release), asCALL_THISCALL},
        });
    empscript::methods(engine, "TreatyFactory",
                       {
                           Method{"void prepare(Empire@, const Empire@)", asFUNCTION(prepare)},
                           Method{"bool propose()", asFUNCTION(propose)},
                           Method{"void clear()", asMETHOD(TreatyFactory, clear), asCALL_THISCALL},
                           Method{"Treaty@+ get_treaty()", asMETHOD(TreatyFactory, treaty), asCALL_THISCALL},
                       });
}
