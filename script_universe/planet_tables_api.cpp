// Planet conditions and physical types: the records of the planet tables (their handles keep nothing alive), the
// global lookups in the tables, and a planet's own conditions and type.
#include "script_universe/internal/object_api.h"

#include "script/script_exception.h"
#include "script/script_string.h"
#include "script_universe/internal/object_natives.h"
#include "script_universe/internal/planet_api.h"
#include "universe/habitation.h"
#include "universe/planet_types.h"

using namespace AngelScript;

namespace {

unsigned getConditionCount(const objHabitation* planet) { return unsigned(planet->getConditions().size()); }

// An index past the end gives a null handle and no exception, unlike the structure list, so
// scripts can test the result.
const planetCondition* getCondition(objHabitation* planet, unsigned index)
{
    // The size check and the read share one lock, so the list cannot shrink between them.
    // getConditionCount takes no lock, which makes this check necessary even for an index below a
    // count read earlier.
    HeldObjectLock hold(planet);
    const auto& conditions = planet->getConditions();
    return index < conditions.size() ? conditions[index] : nullptr;
}

// A name the table lacks changes nothing; the same condition may be listed twice.
void addCondition(objHabitation* planet, const ScriptString& name)
{
    // The lookup needs only the table, so the planet is locked only once there is a condition to
    // add.
    const planetCondition* condition = findPlanetCondition(name.wide());
    if (!condition)
        return;
    guardNative([&] {
        HeldObjectLock hold(planet);
        planet->addCondition(condition);
    });
}

bool hasCondition(objHabitation* planet, const ScriptString& name)
{
    // A name the table lacks cannot be on a planet, so the answer is false without taking the
    // lock.
    const planetCondition* condition = findPlanetCondition(name.wide());
    if (!condition)
        return false;
    HeldObjectLock hold(planet);
    // findCondition gives a position, and 0 is a valid one: the test must be for not negative, not
    // for nonzero.
    return planet->findCondition(condition) >= 0;
}

// The first entry goes; the rest keep their order.
void removeCondition(objHabitation* planet, const ScriptString& name)
{
    const planetCondition* condition = findPlanetCondition(name.wide());
    if (!condition)
        return;
    HeldObjectLock hold(planet);
    // If the condition is listed twice, one call leaves the second entry, and hasCondition still
    // answers true.
    planet->removeCondition(condition);
}

ScriptString* getPhysicalType(const objHabitation* planet)
{
    const PlanetPhysicalType* type = planet->getPhysicalType();
    // A planet without a type, or with a type that has no name, gives an empty string and not a
    // null handle, so scripts can use the result unchecked.
    return newScriptString(type && type->name ? *type->name : std::wstring());
}

unsigned conditionTableSize() { return getPlanetConditionCount(); }
const planetCondition* conditionAt(unsigned index) { return getPlanetCondition(index); }
unsigned typeTableSize() { return getPlanetTypeCount(); }
const PlanetPhysicalType* typeAt(unsigned index) { return getPlanetType(index); }

// The text goes out as a new script string, so a script that edits it does not touch the table's
// record.
ScriptString* conditionId(const planetCondition* condition) { return newScriptString(condition->id); }
ScriptString* conditionDesc(const planetCondition* condition) { return newScriptString(condition->description); }
bool conditionConstructed(const planetCondition* condition) { return condition->constructed; }
bool conditionPositive(const planetCondition* condition) { return condition->positive; }

// Serves both record types, which need only a hasTag that takes wide text. The registration names
// each instantiation explicitly, because asFUNCTION needs the address of one concrete function.
template <class Record>
bool recordHasTag(const Record* record, const ScriptString& tag)
{
    return record->hasTag(tag.wide());
}

// The id is not read from the record but found again in the table by the type's name; a type
// without a name has none to search for and gives -1.
int typeId(const PlanetPhysicalType* type) { return type->name ? findPlanetPhysicalType(*type->name) : -1; }

// Falls back to an empty string for a missing name, as getPhysicalType does for a planet.
ScriptString* typeName(const PlanetPhysicalType* type)
{
    return newScriptString(type->name ? *type->name : std::wstring());
}

} // namespace

// Has to run before registerPlanetConditions: AngelScript accepts a declaration only when the
// types it names are already registered, and methods of Planet as well as the global functions
// return these handles.
void registerPlanetTables(const UniverseRegistrar& r)
{
    // With asOBJ_NOCOUNT AngelScript asks for no addref and release behaviours, so a record must
    // outlive each handle a script keeps to it.
    r.type("PlanetCondition", asOBJ_REF | asOBJ_NOCOUNT);
    r.type("PlanetType", asOBJ_REF | asOBJ_NOCOUNT);
}

void registerPlanetConditions(const UniverseRegistrar& r)
{
    // addCondition and removeCondition are declared const although they change the planet, so
    // scripts can call them through a const Planet handle.
    r.methods("Planet", {
                            onBoth("uint getConditionCount() const", asFUNCTION(getConditionCount)),
                            onBoth("const PlanetCondition@ getCondition(uint) const", asFUNCTION(getCondition)),
                            serverOnly("void addCondition(const string &) const", asFUNCTION(addCondition)),
                            onBoth("bool hasCondition(const string &) const", asFUNCTION(hasCondition)),
                            serverOnly("void removeCondition(const string &) const", asFUNCTION(removeCondition)),
                            onBoth("string@ getPhysicalType()", asFUNCTION(getPhysicalType)),
                        });
    r.methods("PlanetCondition", {
                                     onBoth("string@ get_id() const", asFUNCTION(conditionId)),
                                     onBoth("string@ get_desc() const", asFUNCTION(conditionDesc)),
                                     onBoth("bool get_constructed() const", asFUNCTION(conditionConstructed)),
                                     onBoth("bool get_positive() const", asFUNCTION(conditionPositive)),
                                     onBoth("bool hasTag(const string &) const",
                                            asFUNCTION(recordHasTag<planetCondition>)),
                                 });
    // PlanetType takes its tag test from the same template as PlanetCondition, instantiated for
    // its own record.
    r.methods("PlanetType", {
                                onBoth("int get_id() const", asFUNCTION(typeId)),
                                onBoth("string@ get_name() const", asFUNCTION(typeName)),
                                onBoth("bool hasTag(const string &) const",
                                       asFUNCTION(recordHasTag<PlanetPhysicalType>)),
                            });
    // The count and the lookup belong together: a script walks a table with indexes from 0 to the
    // count less one.
    r.functions({
        onBoth("uint getPlanetConditionCount()", asFUNCTION(conditionTableSize)),
        onBoth("const PlanetCondition@ getPlanetCondition(uint)", asFUNCTION(conditionAt)),
        onBoth("uint getPlanetTypeCount()", asFUNCTION(typeTableSize)),
        onBoth("const PlanetType@ getPlanetType(uint)", asFUNCTION(typeAt)),
    });
}
