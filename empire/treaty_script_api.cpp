// The script side of treaties: Treaty, Clause, ClauseOption and ClauseDesc with the clause-descriptor functions, the
// same on both engines, and ClauseState for the server's clause hooks.
#include <angelscript.h>

#include "empire/diplomacy/ITreaty.h"
#include "empire/diplomacy/clause_registry.h"
#include "empire/internal/ScriptClause.h"
#include "empire/internal/empire_script_registrars.h"
#include "empire/internal/script_tables.h"
#include "script/script_engines.h"
#include "script/script_exception.h"
#include "script/script_state.h"
#include "script/script_string.h"

using namespace AngelScript;
using empscript::Behaviour;
using empscript::Method;

namespace {

// Gives scripts access to treaties, clauses, clause options and clause descriptors through small
// free functions that forward to the native objects. registerTreatyTypes is the way in and is
// needed twice: first to declare the type names on both engines, then to add the methods, whose
// signatures name each other's types. Treaties and clauses are reference counted, while options
// and descriptors are not. How a result is declared, "@" or "@+", decides who adds the reference
// for the script, so each function and its declaration have to be changed together.
void grabShared(const TreatyShared* shared) { shared->grab(); }
void dropShared(const TreatyShared* shared) { shared->drop(); }

// Treaties and clauses are counted, shared by jobs, lists and script handles.
void declareSharedType(asIScriptEngine* engine, const char* type)
{
    // A counted reference type needs both behaviours below. No factory is registered with them, so
    // scripts get these objects from functions such as addClause and not by constructing them.
    engine->RegisterObjectType(type, 0, asOBJ_REF);
    empscript::behaviours(engine, type,
                          {
                              Behaviour{asBEHAVE_ADDREF, "void f()", asFUNCTION(grabShared)},
                              Behaviour{asBEHAVE_RELEASE, "void f()", asFUNCTION(dropShared)},
                          });
}

bool treatyHasTag(const ITreaty* t, const ScriptString& tag)
{
    return guardNative(false, [&] { return t->hasTag(tag.wide()); });
}
unsigned clauseCount(const ITreaty* t) { return t->getClauseCount(); }
// Adds no reference, because "@+" in the declaration makes the engine add it. The same function
// serves the const and the non-const script method; the difference exists only in the
// declarations.
IClause* clauseAt(ITreaty* t, unsigned index) { return t->getClause(index); }
empire* fromEmpire(const ITreaty* t) { return t->getFromEmpire(); }
empire* toEmpire(const ITreaty* t) { return t->getToEmpire(); }
// This and isActive test two different states, so they are never true together. A treaty in some
// other state answers false to both.
bool isProposed(const ITreaty* t) { return t->getState() == treatyProposed; }
bool isActive(const ITreaty* t) { return t->getState() == treatyAccepted; }
int treatyId(const ITreaty* t) { return t->getID(); }

// The script receives the clause's creation reference; the treaty keeps one of its own.
IClause* addClause(ITreaty* t, const ScriptString& id, bool reversed)
{
    return guardNative<IClause*>(nullptr, [&]() -> IClause* {
        IClause* clause = createClause(id.wide(), reversed);
        // Without a clause the treaty stays as it was and the script receives a null handle, which
        // it has to test before use.
        if (clause)
            t->addClause(clause);
        return clause;
    });
}

void removeClauseAt(ITreaty* t, unsigned index) { t->removeClause(index); }
// The parameter is declared "const Clause@+", so the engine releases the script's reference after
// the call. Dropping it here as well would release it twice.
void removeClause(ITreaty* t, IClause* clause) { t->removeClause(clause); }

void registerTreaty(asIScriptEngine* engine)
{
    // The functions take the object as their first parameter, which the declaration leaves out:
    // "Clause@+ getClause(uint)" stands for clauseAt(ITreaty*, unsigned). The C++ compiler does
    // not compare the two, so a changed parameter or result has to be changed in both places.
    empscript::methods(engine, "Treaty",
                       {
                           Method{"int getID() const", asFUNCTION(treatyId)},
                           Method{"bool hasTag(const string &in) const", asFUNCTION(treatyHasTag)},
                           Method{"uint get_clauseCount() const", asFUNCTION(clauseCount)},
                           Method{"Clause@+ getClause(uint)", asFUNCTION(clauseAt)},
                           Method{"const Clause@+ getClause(uint) const", asFUNCTION(clauseAt)},
                           Method{"const Empire@ getFromEmpire() const", asFUNCTION(fromEmpire)},
                           Method{"const Empire@ getToEmpire() const", asFUNCTION(toEmpire)},
                           Method{"bool isProposed() const", asFUNCTION(isProposed)},
                           Method{"bool isActive() const", asFUNCTION(isActive)},
                           Method{"Clause@ addClause(const string &in, bool)", asFUNCTION(addClause)},
                           Method{"void removeClause(uint)", asFUNCTION(removeClauseAt)},
                           Method{"void removeClause(const Clause@+)", asFUNCTION(removeClause)},
                       });
}

// The descriptor's own strings: "@+" results get their reference from the engine.
const ScriptClauseDescriptor* descriptorOf(const IClause* c)
{
    // Only a ScriptClause has a descriptor. For another kind of clause the cast gives null, and
    // the script then reads null for the id, name and icon.
    const auto* clause = dynamic_cast<const ScriptClause*>(c);
    return clause ? &clause->getDescriptor() : nullptr;
}
// The member pointer is a template argument, so each field gets a plain function of its own, whose
// address can be registered. Use it only with "@+" results, as it adds no reference.
template <ScriptString* ScriptClauseDescriptor::*Field>
ScriptString* clauseText(const IClause* c)
{
    const ScriptClauseDescriptor* descriptor = descriptorOf(c);
    return descriptor ? descriptor->*Field : nullptr;
}
unsigned optionCount(const IClause* c) { return c->getOptionCount(); }
bool isOffensive(const IClause* c) { return c->isOffensive(); }
bool isReversed(const IClause* c) { return c->isReversed(); }
// ClauseOption is an uncounted type, so a plain "@" result needs no reference here. The handle
// does not keep the option alive: a script must not use it after the clause is gone.
SClauseOption* optionAt(IClause* c, unsigned index) { return c->getOption(index); }

void registerClause(asIScriptEngine* engine)
{
    empscript::methods(engine, "Clause",
                       {
                           Method{"const string@+ get_id() const", asFUNCTION(clauseText<&ScriptClauseDescriptor::id>)},
                           Method{"const string@+ get_name() const",
                                  asFUNCTION(clauseText<&ScriptClauseDescriptor::name>)},
                           Method{"const string@+ get_icon() const",
                                  asFUNCTION(clauseText<&ScriptClauseDescriptor::icon>)},
                           Method{"uint get_optionCount() const", asFUNCTION(optionCount)},
                           Method{"bool isOffensive() const", asFUNCTION(isOffensive)},
                           Method{"bool isReversed() const", asFUNCTION(isReversed)},
                           Method{"ClauseOption@ getOption(uint)", asFUNCTION(optionAt)},
                           Method{"const ClauseOption@ getOption(uint) const", asFUNCTION(optionAt)},
                       });
}

int optionInt(const SClauseOption* o) { return o->toInt(); }
float optionFloat(const SClauseOption* o) { return o->toFloat(); }
ScriptString* optionText(const SClauseOption* o)
{
    return guardNative<ScriptString*>(nullptr, [&] { return o->toScriptString(); });
}
void assignInt(SClauseOption* o, int value) { o->assignInt(value); }
void assignFloat(SClauseOption* o, float value) { o->assignFloat(value); }
// "@+" in the declaration leaves the release of the script's reference to the engine. The handle
// may be null and is passed on as it is.
void assignString(SClauseOption* o, ScriptString* value) { o->assignString(value); }

// A plain string result: the script takes the reference added here.
ScriptString* sharedText(ScriptString* text)
{
    // A text that is not set goes to the script as a null handle.
    if (text)
        text->addRef();
    return text;
}
// Declared as plain "const string@", so the engine adds nothing. Without the reference from
// sharedText, the script's release would take away the one the option relies on.
ScriptString* optionName(const SClauseOption* o) { return sharedText(o->name()); }

void registerClauseOption(asIScriptEngine* engine)
{
    // The three opAssign methods let a script write a whole number, a float or a string to an
    // option with `=`; the engine picks one by the type of the value.
    empscript::methods(engine, "ClauseOption",
                       {
                           Method{"int toInt() const", asFUNCTION(optionInt)},
                           Method{"float toFloat() const", asFUNCTION(optionFloat)},
                           Method{"const string@ toString() const", asFUNCTION(optionText)},
                           Method{"void opAssign(int)", asFUNCTION(assignInt)},
                           Method{"void opAssign(float)", asFUNCTION(assignFloat)},
                           Method{"void opAssign(const string@+)", asFUNCTION(assignString)},
                           Method{"const string@ get_name() const", asFUNCTION(optionName)},
                       });
}

// The counterpart of clauseText for results declared "@" without "+": here the reference is added
// by hand. Mixing up the two would leak the string or free it too early.
template <ScriptString* ScriptClauseDescriptor::*Field>
ScriptString* descriptorText(const ScriptClauseDescriptor* d)
{
    return sharedText(d->*Field);
}
bool descriptorHasTag(const ScriptClauseDescriptor* d, const ScriptString& tag)
{
    return guardNative(false, [&] { return d->hasTag(tag.wide()); });
}

const ScriptClauseDescriptor* descriptorAt(unsigned index)
{
    const ScriptClauseDescriptor* descriptor = getClauseDesc(index);
    // A bad index raises a script exception, since a script can keep its index below
    // getClauseDescCount().
    if (!descriptor)
        setScriptException("Out-of-bounds index when getting clause descriptor");
    return descriptor;
}

const ScriptClauseDescriptor* descriptorById(const ScriptString& id)
{
    // Unlike the lookup by index, this one raises no exception of its own when the result is null:
    // the script gets the null handle and can use it to test whether an id exists.
    return guardNative<const ScriptClauseDescriptor*>(nullptr, [&] { return findClauseDesc(id.wide()); });
}

void registerClauseDesc(asIScriptEngine* engine)
{
    using D = ScriptClauseDescriptor;
    empscript::methods(engine, "ClauseDesc",
                       {
                           Method{"const string@ get_id() const", asFUNCTION(descriptorText<&D::id>)},
                           Method{"const string@ get_name() const", asFUNCTION(descriptorText<&D::name>)},
                           Method{"const string@ get_desc() const", asFUNCTION(descriptorText<&D::desc>)},
                           Method{"const string@ get_summary() const", asFUNCTION(descriptorText<&D::summary>)},
                           Method{"const string@ get_icon() const", asFUNCTION(descriptorText<&D::icon>)},
                           Method{"bool hasTag(const string &in) const", asFUNCTION(descriptorHasTag)},
                       });
    // Read straight from the object at this offset, without a function call. The lookups below
    // return const handles, through which a script can read the value but not set it.
    empscript::properties(engine, "ClauseDesc", {{"bool offensive", asOFFSET(D, offensive)}});
    empscript::functions(engine, {
                                     {"uint getClauseDescCount()", asFUNCTION(getClauseDescCount)},
                                     {"const ClauseDesc@ getClauseDesc(uint)", asFUNCTION(descriptorAt)},
                                     {"const ClauseDesc@ getClauseDesc(const string &in)", asFUNCTION(descriptorById)},
                                 });
}

void declareTreatyTypes(asIScriptEngine* engine)
{
    declareSharedType(engine, "Treaty");
    declareSharedType(engine, "Clause");
    // Options and descriptors belong to their clauses and to the registry.
    engine->RegisterObjectType("ClauseOption", 0, asOBJ_REF | asOBJ_NOCOUNT);
    // Uncounted types need no behaviours for adding and releasing references, so declaring the
    // name is enough for this pass.
    engine->RegisterObjectType("ClauseDesc", 0, asOBJ_REF | asOBJ_NOCOUNT);
    // The factory's methods name Treaty, so it follows the same two steps: its name here, its
    // methods through registerTreatyFactory in the second pass.
    declareTreatyFactory(engine);
}

} // namespace

void registerTreatyTypes(bool declareOnly)
{
    for (asIScriptEngine* engine : {scriptState.serverEngine, scriptState.clientEngine}) {
        // Either engine may be absent; the other is still served.
        if (!engine)
            continue;
        // AngelScript refuses a declaration that names an unknown type. Treaty's getClause returns
        // a Clause, for example, and registerTreaty runs before registerClause, so the names must
        // exist from an earlier call with declareOnly set.
        if (declareOnly) {
            declareTreatyTypes(engine);
            continue;
        }
        registerTreaty(engine);
        registerClauseOption(engine);
        registerClause(engine);
        registerClauseDesc(engine);
        registerTreatyFactory(engine);
        // Only server scripts implement clause hooks, so only they know ClauseState.
        if (engine == scriptState.serverEngine)
            empscript::enumeration(engine, "ClauseState",
                                                {{"CS_NOCHANGE", CS_NOCHANGE},
                                                 {"CS_ENDED", CS_ENDED},
                                                 {"CS_FAILED", CS_FAILED},
                                                 {"CS_CLAUSE_ENDED", CS_CLAUSE_ENDED}});
    }
}
