// The Empire methods of statistics, settings, research rates, script flags and racial traits.
#include <angelscript.h>

#include "empire/empire.h"
#include "empire/internal/client_rule.h"
#include "empire/internal/empire_script_registrars.h"
#include "empire/internal/script_tables.h"
#include "script/script_exception.h"
#include "script/script_string.h"

using namespace AngelScript;
using empscript::Method;

namespace {

// Lets scripts read and change an empire's named statistics, settings, flags and traits. Thin
// wrappers turn the script's string into wide text inside guardNative and pass the call to the
// empire, whose methods take the locks. registerEmpireStats binds them to the script type
// "Empire": the reading methods and setSetting for both engines, the other changing methods for
// the server's alone. On a client the statistics go through variants that first ask
// isActiveEmpire.
double getStat(const empire* e, const ScriptString& name)
{
    return guardNative(0.0, [&] { return e->getStat(name.wide()); });
}

// The interface sees only its own empire's figures: another empire's read as 0.
double getStatClient(const empire* e, const ScriptString& name) { return isActiveEmpire(e) ? getStat(e, name) : 0; }

// The empire's method zeroes all four outputs first, so an unknown name reads as zeros. The rates
// are those of the last rollStats, not the running sums: 30 gained over a roll of 1.5 seconds
// reads as 20.
void getStatStats(const empire* e, const ScriptString& name, double& value, double& gain, double& loss,
                  double& demand)
{
    guardNative([&] { e->getStatStats(name.wide(), value, gain, loss, demand); });
}

// Another empire's figures leave the script's variables as they were.
void getStatStatsClient(const empire* e, const ScriptString& name, double& value, double& gain, double& loss,
                        double& demand)
{
    if (isActiveEmpire(e))
        getStatStats(e, name, value, gain, loss, demand);
}

// The operation is a template argument, so each script method gets a plain function of its own to
// bind. A set is booked like any other change: setting a stat from 10 to 4 counts as a loss of 6.
template <int Op>
void changeStat(empire* e, const ScriptString& name, double amount)
{
    guardNative([&] { e->modifyStat(name.wide(), Op, amount); });
}

// Raises the demand sum alone and leaves the value as it is; the amount shows as a rate after the
// next roll. A name not yet known gets its stat here.
void addDemand(empire* e, const ScriptString& name, double amount)
{
    guardNative([&] { e->addDemand(name.wide(), amount); });
}

// Returns what was really taken. With 5 in stock a request for 8 returns 5, leaves 0 and books 3
// as demand; with nothing in stock the whole request becomes demand.
double consumeStat(empire* e, const ScriptString& name, double amount)
{
    return guardNative(0.0, [&] { return e->consumeStat(name.wide(), amount); });
}

// A setting that was never stored reads as 0, so a script cannot tell it from one stored as 0.
float getSetting(const empire* e, const ScriptString& name)
{
    return guardNative(0.f, [&] { return e->getSetting(name.wide()); });
}

// Bound on both engines: for the player's own empire the change is submitted as a command, for
// another it is stored directly.
void setSetting(empire* e, const ScriptString& name, float value)
{
    guardNative([&] { e->setSetting(name.wide(), value); });
}

// Research comes from the research web alone: a script's points go nowhere.
void addResearch(empire*, float) {}
void modResearchRate(empire* e, float amount) { e->modResearchRate(amount); }
double getResearchRate(empire* e) { return e->getResearchRate(); }

// Processing threads read the flag word unlocked, so it changes by one atomic operation.
bool getFlag(const empire* e, unsigned bits) { return e->getFlag(bits); }
void setFlag(empire* e, unsigned bits, bool on) { e->setFlag(bits, on); }

bool hasTrait(const empire* e, const ScriptString& id)
{
    return guardNative(false, [&] { return e->hasTrait(id.wide()); });
}

// Answered from the tag index, which updateTraitValues rebuilds after the trait map has changed; a
// new trait's tags are not yet in it while its onApply runs.
bool hasTraitTag(const empire* e, const ScriptString& tag)
{
    return guardNative(false, [&] { return e->hasTraitTag(tag.wide()); });
}

// The empire's answer is dropped: an unknown id or a trait already held changes nothing, and the
// script is not told.
void addTrait(empire* e, const ScriptString& id)
{
    guardNative([&] { e->addTrait(id.wide()); });
}

void removeTrait(empire* e, const ScriptString& id)
{
    guardNative([&] { e->removeTrait(id.wide()); });
}

} // namespace

// The engine must already know "Empire", "EmpireFlag" and "string", since AngelScript resolves a
// declaration when it is registered.
void registerEmpireStats(asIScriptEngine* engine, bool server)
{
    empscript::methods(engine, "Empire",
                       {
                           Method{"bool getFlag(EmpireFlag) const", asFUNCTION(getFlag)},
                           Method{"float getSetting(const string &in) const", asFUNCTION(getSetting)},
                           Method{"void setSetting(const string &in, float)", asFUNCTION(setSetting)},
                           Method{"double getStat(const string &in) const",
                                  server ? asFUNCTION(getStat) : asFUNCTION(getStatClient)},
                           Method{"void getStatStats(const string &in, double&, double&, double&, double&) const",
                                  server ? asFUNCTION(getStatStats) : asFUNCTION(getStatStatsClient)},
                           Method{"bool hasTrait(const string &in) const", asFUNCTION(hasTrait)},
                           Method{"bool hasTraitTag(const string &in) const", asFUNCTION(hasTraitTag)},
                       });
    // A client script that names one of the methods below does not compile.
    if (!server)
        return;
    empscript::methods(engine, "Empire",
                       {
                           Method{"void addResearch(float)", asFUNCTION(addResearch)},
                           Method{"void modResearchRate(float)", asFUNCTION(modResearchRate)},
                           Method{"double getResearchRate()", asFUNCTION(getResearchRate)},
                           Method{"void setFlag(EmpireFlag, bool)", asFUNCTION(setFlag)},
                           Method{"void setStat(const string &in, double)", asFUNCTION(changeStat<statSet>)},
                           Method{"void addStat(const string &in, double)", asFUNCTION(changeStat<statAdd>)},
                           Method{"void subStat(const string &in, double)", asFUNCTION(changeStat<statSubtract>)},
                           Method{"void addDemand(const string &in, double)", asFUNCTION(addDemand)},
                           Method{"double consumeStat(const string &in, double)", asFUNCTION(consumeStat)},
                           Method{"void addTrait(const string &in)", asFUNCTION(addTrait)},
                           Method{"void removeTrait(const string &in)", asFUNCTION(removeTrait)},
                       });
}
