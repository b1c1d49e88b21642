// `Object`'s per-empire statistics (systems and the galaxy keep them), with the client engine's rule that only
// systems the active empire sees tell their figures, and the sounds an object plays.
#include "script_universe/internal/object_api.h"

#include "empire/empire_registry.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "script_universe/internal/object_natives.h"
#include "universe/object_graphics.h"
#include "universe/system_stats.h"

using namespace AngelScript;

namespace {

// A null empire stands for the special empire that owns space.
empire* statsEmpire(const empire* e) { return e ? const_cast<empire*>(e) : getEmpireByID(specialEmpireID); }

// The empire's entry (made when missing), or null for an object without statistics. The caller holds the lock.
Stats* entryOf(generic_object* object, const empire* e)
{
    StatsTable* table = object->getStats();
    return table ? &table->get(statsEmpire(e)) : nullptr;
}

void setStat(generic_object* object, const empire* e, const ScriptString* name, float value)
{
    if (!name) {
        setScriptException("Null string@ when specifying stat");
        return;
    }
    guardNative([&] {
        HeldStateLock hold(object);
        if (Stats* entry = entryOf(object, e))
            entry->value(name->wide()) = value;
    });
}

float getStat(generic_object* object, const empire* e, const ScriptString* name)
{
    if (!name) {
        setScriptException("Null string@ when specifying stat");
        return 0;
    }
    return guardNative(0.f, [&] {
        HeldStateLock hold(object);
        Stats* entry = entryOf(object, e);
        return entry ? entry->value(name->wide()) : 0.f;
    });
}

template <class Figure, Figure Stats::*Field>
Figure figure(generic_object* object, const empire* e)
{
    return guardNative(Figure(0), [&] {
        HeldStateLock hold(object);
        Stats* entry = entryOf(object, e);
        return entry ? entry->*Field : Figure(0);
    });
}

// The client engine: a system the active empire cannot see tells nothing.
template <class Figure, Figure Stats::*Field>
Figure clientFigure(generic_object* object, const empire* e)
{
    return isVisibleToActiveEmpire(object) ? figure<Figure, Field>(object, e) : Figure(0);
}

void playSound(const generic_object* object, const ScriptString& name)
{
    guardNative([&] {
        if (ObjectGraphics* g = object->getGraphics())
            g->playSound(name.wide(), object->velocity);
    });
}

} // namespace

void registerObjectStats(const UniverseRegistrar& r)
{
    using namespace AngelScript;
    r.methods("Object",
              {
                  onBoth("void setStat(const Empire@, const string &, float)", asFUNCTION(setStat)),
                  onBoth("float getStat(const Empire@, const string &) const", asFUNCTION(getStat)),
                  clientVariant("int getPresence(const Empire@) const",
                                asFUNCTION((figure<int, &Stats::presenceCount>)),
                                asFUNCTION((clientFigure<int, &Stats::presenceCount>))),
                  clientVariant("float getStrength(const Empire@) const",
                                asFUNCTION((figure<float, &Stats::militaryStrength>)),
                                asFUNCTION((clientFigure<float, &Stats::militaryStrength>))),
                  clientVariant("float getCivStrength(const Empire@) const",
                                asFUNCTION((figure<float, &Stats::civilStrength>)),
                                asFUNCTION((clientFigure<float, &Stats::civilStrength>))),
                  clientVariant("int getPlanets(const Empire@) const", asFUNCTION((figure<int, &Stats::planetCount>)),
                                asFUNCTION((clientFigure<int, &Stats::planetCount>))),
                  onBoth("void playSound(const string &) const", asFUNCTION(playSound)),
              });
}
