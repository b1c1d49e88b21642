// Scripts reading subsystem definitions, instances and records, changing their values and triggering their
// effectors. The definition "Gun" has values, costs and consumption but no requirements or hints, and a
// triggerable "Zap" whose trigger records its calls; "Plate" is a structure with a hint.
#include <angelscript.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "design/effector.h"
#include "design/effects/effector_def.h"
#include "design/subsystem.h"
#include "design/subsystem_def.h"
#include "foundation/formula.h"
#include "foundation/named_values.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/script_universe/universe_scripts_fixture.h"
#include "universe/effect_event.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/sys_ref.h"

using namespace AngelScript;

namespace qvtest {
namespace {

// One call of the native trigger as it arrived: the event's source and target and the first two
// values of the effector's state. The pointers are kept for comparison and own nothing.
struct Fired {
    generic_object* from;
    generic_object* to;
    float a, b;
};
// The native handler is a plain function pointer and cannot reach the fixture, so the calls are
// collected at file level. SetUp empties the list, because it outlives each test.
std::vector<Fired> fired;
void recordFiring(EffectEvent& event, const effector&, EffectorState& state)
{
    fired.push_back({event.obj, event.target, state.val1, state.val2});
}

// The script functions below are registered as plain C functions without an object, so they find
// the fixture's members through these pointers. The pointers borrow: SetUp aims them at the
// current fixture, which owns the objects.
subSystem* testInstance = nullptr;
subSystem* testCopy = nullptr;
SysRef* testRecord = nullptr;
subSystem* getTestInstance() { return testInstance; }
subSystem* getTestCopy() { return testCopy; }
SysRef* getTestRecord() { return testRecord; }

class SubSystemScripts : public UniverseScripts {
protected:
    void SetUp() override
    {
        UniverseScripts::SetUp();
        // Taken after the base set-up and before this class registers functions of its own, so the
        // text covers just the base set-up's registrations. DefinitionsAreFoundAndRead expects it
        // to be empty.
        registrationLog = log();
        fired.clear();
        // The kind and the function pointer belong together: native tells the effect to call
        // target.plain, whose signature recordFiring matches.
        zap.onFire.kind = EFK_Native;
        zap.onFire.target.plain = recordFiring;
        // Gun is registered before Plate, and the tests rely on that: index 0 is Gun, and the
        // count is 2.
        gun = define(L"Gun", {L"Weapon", L"Gun"});
        gun->addValue(L"Power", L"3");
        gun->addValue(L"Durability", L"40");
        // Added as Metals, then Alloy, but scripts index costs in name order: index 0 is Alloy (2)
        // and index 1 is Metals (5).
        gun->costs.append(L"Metals", makeFormula(L"5"));
        gun->costs.append(L"Alloy", makeFormula(L"2"));
        gun->consumption.append(L"Fuel", makeFormula(L"1"));
        gun->addTriggerable(L"Zap", &zap);
        plate = define(L"Plate", {L"Structure"});
        plate->hints.append(L"Sight", makeFormula(L"0.5"));
        // Finalized once their values, costs, hints and triggerables are in place, and before an
        // instance is made from gun.
        gun->finalize();
        plate->finalize();
        NameSpaces spaces;
        // The two objects come about differently, and the tests tell them apart. On the instance
        // built from the definition, reading a hint raises "not yet initialized"; on the copy made
        // from that instance, the same list reads as empty and a missing hint as 0.
        instance = std::make_unique<subSystem>(*gun, spaces);
        copy = std::make_unique<subSystem>(*instance);
        // val2 is left alone here; RecordsShowTheirValuesAndInstance writes it from a script. The
        // system pointer borrows the instance, so a script can compare it with testSystem().
        record.HP = 12, record.val1 = 1, record.state = SS_Disabled, record.system = instance.get();
        testInstance = instance.get(), testCopy = copy.get(), testRecord = &record;
        // Both engines get the same three functions, so one snippet can run on either side and the
        // results can be compared.
        for (asIScriptEngine* engine : {scriptState.serverEngine, scriptState.clientEngine}) {
            engine->RegisterGlobalFunction("subSystem@ testSystem()", asFUNCTION(getTestInstance), asCALL_CDECL);
            engine->RegisterGlobalFunction("subSystem@ testCopy()", asFUNCTION(getTestCopy), asCALL_CDECL);
            engine->RegisterGlobalFunction("SysRef@ testRecord()", asFUNCTION(getTestRecord), asCALL_CDECL);
        }
    }
    void TearDown() override
    {
        // The copy and the instance go first, while the engines and definitions still exist. The
        // definitions are cleared last, after what was built from them. The definition of Gun also
        // holds the address of zap, which is a member and therefore outlives this function.
        copy.reset();
        instance.reset();
        UniverseScripts::TearDown();
        clearSubSystemDefs();
    }

    // Hands the definition over to the registry and returns the registered pointer, which the
    // fixture only borrows. The tags arrive as a std::set and so are sorted: {"Weapon", "Gun"} is
    // read back as "Gun" at index 0 and "Weapon" at index 1.
    SubSystemDef* define(const std::wstring& name, std::set<std::wstring> tags)
    {
        auto d = std::make_unique<SubSystemDef>();
        d->tags = std::move(tags);
        return registerSubSystemDef(name, std::move(d));
    }

    // Every body returns 1 when what it checks holds.
    void expectAll(const std::vector<std::pair<const char*, const char*>>& cases, bool server)
    {
        // The cases run in the order given and against the same objects, so a change made by one
        // is seen by those after it. The name goes into the trace, since a snippet's 0 does not
        // say which case failed.
        for (const auto& [name, body] : cases) {
            SCOPED_TRACE(name);
            EXPECT_EQ(run(server, body), 1) << body;
        }
    }
    // The script's return value is dropped. An empty string means that the snippet ended without
    // an exception.
    std::string exceptionOf(const char* body, bool server = true)
    {
        std::string exception;
        run(server, body, &exception);
        return exception;
    }

    std::string registrationLog;
    // A member and not a local of SetUp, because the definition keeps its address for as long as
    // it is registered.
    effector_def zap{0, L"Zap"};
    SubSystemDef* gun = nullptr;
    SubSystemDef* plate = nullptr;
    std::unique_ptr<subSystem> instance, copy;
    SysRef record;
};

// Lookups differ in how they treat the unknown: by name, an absent definition is null, and an
// unused ID has no reference name, while getSubSystemDefByID raises an exception (see
// MisuseRaisesItsException). Tag and hint names past the end also read as null.
TEST_F(SubSystemScripts, DefinitionsAreFoundAndRead)
{
    EXPECT_EQ(registrationLog, "") << "the engines accept every declaration";
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"lookups agree",
         "const subSystemDef@ d = getSubSystemDefByName(\"Gun\");"
         "return d !is null && getSubSystemCount() == 2 && getSubSystemDef(0) is d"
         " && getSubSystemDefByID(d.ID) is d && getSubSystemReferenceName(d.ID) == \"Gun\""
         " && getSubSystemDefByName(\"Nothing\") is null ? 1 : 0;"},
        {"names and tags in order",
         "const subSystemDef@ d = getSubSystemDef(0);"
         "return d.getName() == \"Gun\" && d.getDescription() == \"\" && d.hasTag(\"Weapon\") && !d.hasTag(\"Armor\")"
         " && d.getTagCount() == 2 && d.getTag(0) == \"Gun\" && d.getTag(1) == \"Weapon\" && d.getTag(2) is null"
         " ? 1 : 0;"},
        {"hints and ties",
         "const subSystemDef@ p = getSubSystemDefByName(\"Plate\");"
         "return p.getHintCount() == 1 && p.getHintName(0) == \"Sight\" && p.getHintName(1) is null"
         " && p.getTieCount() == 0 && p.getTieLevel(0) == 0 && p.getTie(0) is null ? 1 : 0;"},
        {"an unknown id has no reference name", "return getSubSystemReferenceName(7) is null ? 1 : 0;"},
    };
    // The same cases pass on both engines, so reading definitions must not depend on the side.
    expectAll(cases, true);
    expectAll(cases, false);
}

TEST_F(SubSystemScripts, ValueListsReadAndChangeByNameAndIndex)
{
    // The order of the cases matters, as they share one instance. The first reads the costs 2 and
    // 5 that the second changes to 7 and 9, and the third needs maxHP at 40 and Power at 3 before
    // the fourth sets them to 50 and 8.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"costs in name order",
         "subSystem@ s = testSystem();"
         "return s.getCostCount() == 2 && s.getCostName(0) == \"Alloy\" && s.getCost(0) == 2"
         " && s.getCost(\"Metals\") == 5 && s.getCost(\"Nothing\") == 0 && s.hasCost(\"Metals\")"
         " && !s.hasCost(\"Fuel\") && s.getConsumeCount() == 1 && s.getConsume(\"Fuel\") == 1 ? 1 : 0;"},
        {"setters by index and name; an unknown name changes nothing",
         "subSystem@ s = testSystem(); s.setCost(\"Metals\", 9); s.setCost(0, 7); s.setCost(\"Nothing\", 1);"
         "s.setConsume(\"Fuel\", 4);"
         "return s.getCost(\"Metals\") == 9 && s.getCost(\"Alloy\") == 7 && s.getConsume(0) == 4 ? 1 : 0;"},
        {"variables by name, alias and index",
         "subSystem@ s = testSystem(); bool same = true;"
         "for (uint i = 0; i < s.getVariableCount(); ++i) same = same && s.getVariable(s.getVariableName(i)) == "
         "s.getVariable(i);"
         "return same && s.getVariable(\"{D}\") == s.maxHP && s.maxHP == 40 && s.getVariable(\"Power\") == 3"
         " && s.hasVariable(\"{L}\") && !s.hasVariable(\"Nothing\") ? 1 : 0;"},
        {"standard setters reach the variables",
         "subSystem@ s = testSystem(); s.maxHP = 50; s.setVariable(\"Power\", 8);"
         "return s.getVariable(\"{D}\") == 50 && s.getVariable(\"Power\") == 8 && s.type.ID == "
         "getSubSystemDefByName(\"Gun\").ID ? 1 : 0;"},
        {"a copy's empty lists read as empty",
         "subSystem@ c = testCopy(); return c.getHintCount() == 0 && c.getHint(\"Sight\") == 0"
         " && c.getRequireCount() == 0 ? 1 : 0;"},
    };
    // Run on the server engine alone, because the client's subSystem type lacks the setters that
    // these cases call.
    expectAll(cases, true);
    // Reads the variable natively after the snippets: the 8 set by the script has reached the
    // instance itself and not a copy held by the script.
    EXPECT_FLOAT_EQ(instance->value(L"Power"), 8);
}

TEST_F(SubSystemScripts, MisuseRaisesItsException)
{
    // The bad indexes follow from the definition. Gun has two costs, so 2 is the first index out
    // of range, and one consumption, so 1 is. With two definitions, getSubSystemCount() is itself
    // one past the end.
    const struct {
        const char* body;
        const char* exception;
    } cases[] = {
        {"getSubSystemDef(getSubSystemCount()); return 0;", "Accessed invalid Sub System Definition index"},
        {"getSubSystemDefByID(7); return 0;", "Invalid subSystemDef ID"},
        {"getSubSystemDef(0).hasTag(\"\"); return 0;", "subSystemDef tags can never be empty strings"},
        {"testSystem().getHint(\"Sight\"); return 0;", "SubSystem Hint list not yet initialized"},
        {"testSystem().getRequireName(0); return 0;", "SubSystem Require list not yet initialized"},
        {"testSystem().setHint(0, 1); return 0;", "SubSystem Hint list not yet initialized"},
        {"testSystem().getCost(2); return 0;", "SubSystem Cost out of range"},
        {"testSystem().getVariableName(99); return 0;", "SubSystem Variable out of range"},
        {"testSystem().setConsume(1, 5); return 0;", "SubSystem Consume out of range"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exceptionOf(c.body), c.exception) << c.body;
    // The count answers 0 for the same list whose elements raise an exception, so a script loop
    // that runs up to the count never touches the missing list.
    EXPECT_EQ(run(true, "return testSystem().getHintCount();"), 0) << "counted as empty without an exception";
}

TEST_F(SubSystemScripts, TriggerFiresTheNamedEffectorWithTheGivenState)
{
    // Three calls, of which one may fire: the first names an effector that Gun lacks, the second
    // has no source object, and the third is complete. Its values 3 and 4 differ from the 1 and 2
    // of the others, so the record shows which call got through.
    EXPECT_EQ(run(true, "subSystem@ s = testSystem(); s.trigger(\"Nope\", ship, planet, 1, 2);"
                        "s.trigger(\"Zap\", null, planet, 1, 2); s.trigger(\"Zap\", ship, planet, 3, 4); return 1;"),
              1);
    // Asserted, not just expected, because the lines below index the first record.
    ASSERT_EQ(fired.size(), 1u) << "an unknown name and a null source fire nothing";
    // The casts bring both sides to the base type that the event carries, so the same base
    // pointers are compared.
    EXPECT_EQ(fired[0].from, static_cast<generic_object*>(ship));
    EXPECT_EQ(fired[0].to, static_cast<generic_object*>(planet));
    EXPECT_FLOAT_EQ(fired[0].a, 3);
    EXPECT_FLOAT_EQ(fired[0].b, 4);
}

TEST_F(SubSystemScripts, ClientMayBuildOnlyOnItsOwnObjects)
{
    // Each answer has a bit of its own, so one number shows which check went wrong: 1 own ship, 2
    // foreign ship, 4 Plate on the planet, 8 Gun on the planet, 16 null. The server gives 1 + 2 +
    // 4 = 7; the client lacks only the 2 and gives 5.
    const char* test = "const subSystemDef@ gun = getSubSystemDefByName(\"Gun\");"
                       "const subSystemDef@ plate = getSubSystemDefByName(\"Plate\");"
                       "return (gun.canBuildOn(ship) ? 1 : 0) | (gun.canBuildOn(foreign) ? 2 : 0)"
                       " | (plate.canBuildOn(planet) ? 4 : 0) | (gun.canBuildOn(planet) ? 8 : 0)"
                       " | (gun.canBuildOn(null) ? 16 : 0);";
    EXPECT_EQ(run(true, test), 1 | 2 | 4);
    EXPECT_EQ(run(false, test), 1 | 4) << "another empire's ship";
}

TEST_F(SubSystemScripts, RecordsShowTheirValuesAndInstance)
{
    // The snippet also writes val2, on both engines. Null is a permitted argument of isLink and
    // answers false.
    const char* test = "SysRef@ r = testRecord(); r.val2 = 6;"
                       "return r.HP == 12 && r.val1 == 1 && r.getState() == SS_Disabled && r.system is testSystem()"
                       " && !r.isLink(ship.toHulledObj()) && r.getLinked(ship.toHulledObj()) is null"
                       " && !r.isLink(null) ? 1 : 0;";
    EXPECT_EQ(run(true, test), 1);
    EXPECT_EQ(run(false, test), 1);
    // The record is shared with the scripts by pointer, so the written 6 must show up in the
    // fixture's own member.
    EXPECT_FLOAT_EQ(record.val2, 6);
}

TEST_F(SubSystemScripts, ChangingMembersExistOnTheServerEngineAlone)
{
    // A lookup by declaration also gives null for a misspelt one. Finding each of these on the
    // server first shows that the text is right, so null on the client really means that the
    // method is absent.
    const char* serverOnly[] = {"void setCost(uint, float)", "void setVariable(const string&, float)",
                                "void setHint(uint, float)",
                                "void trigger(const string&, Object@+, Object@+, float, float)"};
    for (const char* decl : serverOnly) {
        EXPECT_NE(scriptState.serverEngine->GetTypeInfoByName("subSystem")->GetMethodByDecl(decl), nullptr) << decl;
        EXPECT_EQ(scriptState.clientEngine->GetTypeInfoByName("subSystem")->GetMethodByDecl(decl), nullptr) << decl;
    }
    EXPECT_NE(scriptState.serverEngine->GetTypeInfoByName("SubSystemEvalMode"), nullptr);
    EXPECT_EQ(scriptState.clientEngine->GetTypeInfoByName("SubSystemEvalMode"), nullptr);
}

} // namespace
} // namespace qvtest
