// Scripts reading and changing objects through each group of `Object`\"s natives, on the server engine unless a case
// says otherwise. The snippets receive: planet (one\"s), ship (one\"s), foreign (two\"s ship, in a system one does not
// see) and sys (the system of planet and ship).
#include <gtest/gtest.h>

#include <functional>

#include "empire/empire.h"
#include "foundation/markup_text.h"
#include "universe/effect_event.h"
#include "orders/construction/constructible.h"
#include "orders/object_ai.h"
#include "tests/script_universe/universe_scripts_fixture.h"
#include "universe/galaxy.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/mobile_mover.h"
#include "universe/object_names.h"

namespace qvtest {
namespace {

// Runs short script bodies against a fixture's ship, planet and system and folds what they find
// into one integer, so that several findings can be checked with a single comparison. One helper
// walks a table of such bodies and compares the numbers, the other compares the text of the
// exception a body raises. Objects keep their changes from one body to the next within a test, so
// some rows build on earlier ones and their order matters. Where a script cannot see enough, the
// tests read the C++ object directly or plant small recording classes in its place.
class ObjectNatives : public UniverseScripts {
protected:
    void expectAll(std::initializer_list<Snippet> cases, bool server = true)
    {
        // A failed row is reported under its name and the loop goes on, so one run shows all the
        // rows that fail. Later rows may then fail as well if they needed what the failed one
        // should have left behind.
        for (const Snippet& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(run(server, c.body), c.expected) << c.body;
        }
    }
    // The body's return value is ignored and the exception text must match in full, so a body's
    // closing return is there only to complete the function.
    void expectException(const char* body, const std::string& text, bool server = true)
    {
        std::string exception;
        run(server, body, &exception);
        EXPECT_EQ(exception, text) << body;
    }
};

// A queue item with a name, a type text and costs.
class NamedItem : public constructible {
public:
    // The costs belong to the base class, so they are assigned in the body and cannot stand in the
    // initializer list.
    NamedItem(std::wstring itemName, std::vector<ItemCost> itemCosts) : text(std::move(itemName))
    {
        costs = std::move(itemCosts);
    }
    void build(generic_object*) override {}
    // Paying changes nothing, so the paid amounts given to the constructor are exactly what the
    // queue natives report.
    bool pay(generic_object*, float) override { return false; }
    std::wstring name() const override { return text; }
    // The kind is derived from the name, so a test can tell which item's type it was given: the
    // item "first" answers "kind of first".
    std::wstring kind() const override { return L"kind of " + text; }
    std::wstring text;
};

TEST_F(ObjectNatives, StatesAreMadeFoundReadAndWritten)
{
    // The digits of a result separate the findings. Reading back 1, 2, 3, 4 gives 1000 + 200 + 30
    // + 4, plus 10000 for the true result, which is 11234; four untouched sevens give 28, and a
    // wrong true would add 100. The row with 300 extra states holds a handle across all that
    // growth: 3 plus 1 must be read as 4 through a fresh lookup, which fails if states move in
    // memory. The name "!first" begins with a character that sorts before letters and digits, so
    // it takes index 0.
    expectAll({
        {"getState makes a state that findState finds",
         "planet.getState(\"Ore\").val = 5; State@ s = planet.findState(\"Ore\"); return s is null ? -1 : int(s.val);", 5},
        {"findState of a missing state", "return planet.findState(\"Nothing\") is null ? 1 : 0;", 1},
        {"a state stays where it is while many more are made",
         "State@ s = planet.getState(\"Mm\"); s.val = 3; for (int i = 0; i < 300; ++i) planet.getState(\"A\" + i);"
         "s.val += 1; return int(planet.findState(\"Mm\").val);",
         4},
        {"getStateVals of a missing state leaves the values",
         "float a = 7, b = 7, c = 7, d = 7; bool r = planet.getStateVals(\"None\", a, b, c, d);"
         "return (r ? 100 : 0) + int(a + b + c + d);",
         28},
        {"setStateVals then getStateVals",
         "planet.setStateVals(\"Ore\", 1, 2, 3, 4); float a, b, c, d; bool r = planet.getStateVals(\"Ore\", a, b, c, d);"
         "return (r ? 10000 : 0) + int(a * 1000 + b * 100 + c * 10 + d);",
         11234},
        {"hasState", "planet.getState(\"Ore\"); return (planet.hasState(\"Ore\") ? 1 : 0) + (planet.hasState(\"X\") ? 2 : 0);",
         1},
        {"getStateCount counts what getState made",
         "uint n = planet.getStateCount(); planet.getState(\"Q1\"); planet.getState(\"Q2\"); planet.getState(\"Q1\");"
         "return planet.getStateCount() - n;",
         2},
        {"states are listed in name order", "planet.getState(\"!first\"); return planet.getStateName(0) == \"!first\" ? 1 : 0;",
         1},
        {"getStateN is the state getStateName names",
         "planet.getState(\"!first\").val = 9; return int(planet.getStateN(0).val);", 9},
        {"available and free space",
         "State@ s = planet.getState(\"Ore\"); s.max = 10; s.val = 5; s.inCargo = 1; s.required = 2;"
         "return int(s.getAvailable()) * 10 + int(s.getFreeSpace());",
         45},
        {"add past the maximum of a resource that cannot be cargo loses the rest",
         "State@ s = planet.getState(\"Ore\"); s.max = 10; s.add(15, planet); return int(s.val);", 10},
        {"consume may leave a negative amount",
         "State@ s = planet.getState(\"Ore\"); s.val = 5; s.inCargo = 0; s.consume(7, planet); return int(s.val);", -2},
        {"free space with the object cargo", "State@ s = planet.getState(\"Ore\"); s.max = 4; s.val = 0; return int(s.getTotalFreeSpace(null));", 4},
    });
    // The count itself is the smallest index out of range, which catches a bounds check that is
    // off by one.
    expectException("return planet.getStateN(planet.getStateCount()) is null ? 1 : 0;", "Accessed storage out-of-bounds");
    expectException("planet.getStateName(1000); return 0;", "Accessed storage out-of-bounds");
    // The state alone is not enough for these calls: adding and consuming also need the object,
    // and a null one stops the script.
    expectException("planet.getState(\"Ore\").add(1, null); return 0;", "Null Object@ when adding a resource");
    expectException("planet.getState(\"Ore\").consume(1, null); return 0;", "Null Object@ when consuming a resource");
}

TEST_F(ObjectNatives, IdentityNamesAndOwners)
{
    // The getOwner row compares the planet's owner with the ship's, so it has to come before the
    // setOwner row, which hands the planet to the other empire.
    expectAll({
        {"isValid", "return planet.isValid() ? 1 : 0;", 1},
        {"a name given is the name read", "planet.setName(\"Home\"); return planet.getName() == \"Home\" ? 1 : 0;", 1},
        {"a link opens with the uid", "return planet.makeLink() == \"#link:o\" + planet.uid + \"#\" ? 1 : 0;", 1},
        {"getOwner", "return planet.getOwner() is ship.getOwner() ? 1 : 0;", 1},
        {"setOwner", "planet.setOwner(foreign.getOwner()); return planet.getOwner() is foreign.getOwner() ? 1 : 0;", 1},
        {"the parent is the system", "return planet.getParent() is sys ? 1 : 0;", 1},
        {"the current system of a ship", "Object@ s = ship.getCurrentSystem(); return s is sys ? 1 : 0;", 1},
        {"the mass", "return int(planet.getMass());", 1},
    });
    // The valid name is set in the same body, so the check that follows can tell a refused name
    // from one that was wiped.
    expectException("planet.setName(\"Home\"); planet.setName(\"\"); return 0;", "Empty strings are not valid object names");
    EXPECT_EQ(readObjectName(*planet), L"Home") << "a refused name keeps the old one";
}

// A name carries no markup into other players\" texts: every \"#\" is shown as it was written.
TEST_F(ObjectNatives, ANameWithHashesShowsLiterally)
{
    // The name holds complete colour and link markup, which would vanish from the shown text if it
    // were stored as given.
    EXPECT_EQ(run(true, "planet.setName(\"#col:red#Evil#col# #link:o1#x#link#\"); return 0;"), 0);
    std::wstring shown;
    // Stripping the markup leaves what a player would see, so equality with the original text
    // proves that each hash was escaped.
    stripMarkup(0, readObjectName(*planet), shown);
    EXPECT_EQ(shown, L"#col:red#Evil#col# #link:o1#x#link#");
    // The client engine escapes too, and a script reads the stored form: one hash comes back as
    // two.
    EXPECT_EQ(run(false, "ship.setName(\"a#b\"); return ship.getName() == \"a##b\" ? 1 : 0;"), 1);
}

TEST_F(ObjectNatives, FlagsAndRequestsOfDestruction)
{
    // Sums tell the flags apart. A plain destroy must give 3, from 1 for the queued request and 2
    // for an object still valid; a further 4 would mean it was also marked silent. The mask
    // 0x30000 covers two bits, and having one of them set is enough for getFlag to answer true.
    // For the attack flag, 1 means it was off before and on afterwards, while 3 would mean it was
    // on from the start.
    expectAll({
        {"a user flag", "planet.setFlag(objUser03, true); return planet.getFlag(objUser03) ? 1 : 0;", 1},
        {"the sign bit", "planet.setFlag(objSetting07, true); return planet.getFlag(objSetting07) ? 1 : 0;", 1},
        {"any of the bits", "planet.setFlag(objUser01, true); return planet.getFlag(ObjectFlag(0x30000)) ? 1 : 0;", 1},
        {"global visibility",
         "planet.setGlobalVisibility(true); return (planet.getGlobalVisibility() ? 1 : 0) + (planet.getFlag(objGlobalVisibility) ? 2 : 0);",
         3},
        {"destroy asks and the object lives on",
         "planet.destroy(); return (planet.getFlag(objQueueDestroy) ? 1 : 0) + (planet.isValid() ? 2 : 0) + (planet.getFlag(objSilentDestroy) ? 4 : 0);",
         3},
        {"silent destruction", "ship.destroy(true); return ship.getFlag(objSilentDestroy) ? 1 : 0;", 1},
        {"reparent", "ship.reparent(); return ship.getFlag(objForceReparent) ? 1 : 0;", 1},
        {"under attack", "bool before = ship.isUnderAttack(); ship.setUnderAttack(); return (before ? 2 : 0) + (ship.isUnderAttack() ? 1 : 0);", 1},
        {"damage adds to the Damage state",
         "planet.getState(\"Damage\").max = 100; planet.damage(ship, 10); return int(planet.findState(\"Damage\").val);", 10},
    });
    // This looks at the bit that the sign bit row set, from the C++ side and as an unsigned value,
    // so a script integer that lost or altered the top bit would show.
    EXPECT_EQ(planet->getFlags() & 0x80000000u, 0x80000000u);
    expectException("planet.damage(null, 5); return 0;", "Null Object@ when damaging an object");
}

// An object that keeps what its last damage event carried.
class DamageRecorder : public generic_object {
public:
    explicit DamageRecorder(empire* holder) : generic_object(nullptr, nullptr, holder, 0) {}
    // Only plain values and the outcome of the comparison are kept. Storing the source pointer
    // with a reference would change the count that the test compares at its end.
    void damage(EffectEvent& event) override
    {
        amount = event.damage;
        flags = event.flags;
        fromSelf = event.obj == this;
    }
    float amount = 0;
    uint32_t flags = 0;
    bool fromSelf = false;
};

TEST_F(ObjectNatives, ADamageEventCarriesTheAmountTheFlagsAndTheSource)
{
    auto* target = new DamageRecorder(one);
    target->setParent(home);
    // The snippets are not handed this object, so each body begins by looking it up by its uid.
    const std::string find = "Object@ t = getObjectByID(" + std::to_string(target->getUID()) + ");";
    // The count is taken after the parent is set, so whatever references the parent holds are
    // already part of it.
    const int before = target->getRefCount();
    // The flags combine the top bit with low bits, so a conversion that cuts or clamps the value
    // on its way from the script is noticed.
    EXPECT_EQ(run(true, find + "t.damage(ship, 7, 0x80000005); return 0;"), 0);
    EXPECT_EQ(target->amount, 7.f);
    EXPECT_EQ(target->flags, 0x80000005u);
    EXPECT_FALSE(target->fromSelf);
    // Here the target is its own source and the flags are left out. They must arrive as 0, which
    // also shows that the second event replaced the recorded 0x80000005.
    EXPECT_EQ(run(true, find + "t.damage(t, 2); return 0;"), 0);
    EXPECT_EQ(target->flags, 0u);
    EXPECT_TRUE(target->fromSelf);
    EXPECT_EQ(target->getRefCount(), before) << "the source's reference is given back, also when it is the target";
}

TEST_F(ObjectNatives, MotionOrbitsAndAISettings)
{
    // Each number holds a before and an after where a default matters. Stance 3 is 0 * 10 + 3, so
    // the ship started at stance 0. Defend range -750 is -1 * 1000 + 250, so the range was -1
    // until it was set. The system has no handler to keep a stance: setting one does nothing, and
    // reading gives stance 0 and range -1. Thrust 2.5 becomes 25, and 1000 is added because the
    // ship can then move itself. The position is the system's 100 plus the ship's own 1.
    expectAll({
        {"position relative to the parent",
         "sys.position = vector(100, 0, 0); ship.position = vector(1, 2, 3); return int(ship.getPosition().x);", 101},
        {"destination", "ship.setDestination(vector(10, 0, 0)); return int(ship.getDestination().x);", 10},
        {"thrust", "ship.set_thrust(2.5f); return int(ship.get_thrust() * 10) + (ship.canMoveSelf() ? 1000 : 0);", 1025},
        {"an object without a mover", "return int(planet.get_thrust()) + (planet.canMoveSelf() ? 1 : 0);", 0},
        {"parking", "ship.set_thrust(1); ship.setParked(true); return ship.isParked() ? 1 : 0;", 1},
        {"orbit", "ship.orbitAround(planet); return ship.inOrbitAround() is planet ? 1 : 0;", 1},
        {"the target of a mover without one", "return ship.getTarget() is null ? 1 : 0;", 1},
        {"stance", "int before = ship.getStance(); ship.setStance(AIS_Defend); return before * 10 + ship.getStance();", 3},
        {"defend range",
         "float before = ship.getDefendRange(); ship.setDefendRange(250); return int(before) * 1000 + int(ship.getDefendRange());",
         -750},
        {"no handler", "sys.setStance(AIS_HoldFire); return sys.getStance() * 10 + int(sys.getDefendRange());", -1},
    });
}

TEST_F(ObjectNatives, TheConstructionQueue)
{
    // The 10 stands for the null name alone; size and progress must both add 0.
    expectAll({
        {"an empty queue",
         "return planet.getConstructionQueueSize() + (planet.getConstructionName() is null ? 10 : 0) + int(planet.getConstructionProgress());",
         10},
    });
    // Each cost is the resource, its total and the part already paid, so Ore is half paid and Gas
    // fully.
    planet->addToQueue(new NamedItem(L"first", {{L"Ore", 10, 5}, {L"Gas", 4, 4}}));
    planet->addToQueue(new NamedItem(L"second", {}));
    planet->addToQueue(new NamedItem(L"third", {}));
    // The rows work on one queue in turn. For the first item the paid shares are 0.5 and 1, so the
    // least is 0.5, the mean 0.75 and the point halfway 0.625. That gives 62.5, the item without
    // costs counts as complete and adds 1000, and 1062.5 is cut to 1062. Moving the first item to
    // 99 leaves second, third, first; removing index 0 then leaves two items with third in front,
    // hence 21. Swapping these rows would break their numbers.
    expectAll({
        {"names and types", "return (planet.getConstructionName(1) == \"second\" ? 1 : 0) + (planet.getConstructionType() == \"kind of first\" ? 2 : 0);", 3},
        {"progress is halfway between the least and the mean paid share", "return int(planet.getConstructionProgress() * 100 + planet.getConstructionProgress(2) * 1000);", 1062},
        {"an index past the end", "return (planet.getConstructionName(3) is null ? 1 : 0) + int(planet.getConstructionProgress(9));", 1},
        {"costs", "float paid = -1, total = -1; planet.getConstructionCost(0, \"Ore\", paid, total); return int(paid * 100 + total);", 510},
        {"a resource the item does not cost", "float paid = -1, total = -1; planet.getConstructionCost(0, \"Food\", paid, total); return int(paid + total);", 0},
        {"moving past the end moves to the last place", "planet.moveConstruction(0, 99); return planet.getConstructionName(2) == \"first\" ? 1 : 0;", 1},
        {"removing", "planet.removeConstruction(0); return planet.getConstructionQueueSize() * 10 + (planet.getConstructionName() == \"third\" ? 1 : 0);", 21},
        {"the queue flags", "planet.setRepeatQueue(true); planet.setPauseQueue(true); return (planet.getRepeatQueue() ? 1 : 0) + (planet.getPauseQueue() ? 2 : 0);", 3},
        {"clearing", "planet.clearBuildQueue(); return planet.getConstructionQueueSize();", 0},
    });
}

TEST_F(ObjectNatives, CargoDockingAndRally)
{
    planet->cargoCapacity = 8;
    planet->cargoUsed = 3;
    // A planet of the other empire in the same system shows whether a rally set on the system
    // looks at the owner of each planet.
    auto* neighbour = new objHabitation(nullptr, two);
    neighbour->setParent(home);
    // The bay amounts start at 1 and must come back as 0, so the native has to write its out
    // values even when there is nothing to report. Cargo reads 3 * 10 + 8.
    expectAll({
        {"cargo", "float used, total; planet.getCargoVals(used, total); return int(used * 10 + total);", 38},
        {"bay", "float used = 1, total = 1; ship.getShipBayVals(used, total); return int(used + total);", 0},
        {"rally of a ship", "ship.setRally(planet); return ship.getRally() is planet ? 1 : 0;", 1},
        {"rally of the system\"s planets", "sys.setRally(ship); return planet.getRally() is ship ? 1 : 0;", 1},
        {"rally cleared", "ship.setRally(planet); ship.setRally(null); return ship.getRally() is null ? 1 : 0;", 1},
    });
    EXPECT_EQ(neighbour->getRally(), nullptr) << "a system\"s rally reaches only the active empire\"s planets";
    // The system passes the rally on to planets and keeps none for itself.
    EXPECT_EQ(home->getRally(), nullptr);
}

TEST_F(ObjectNatives, StatisticsOfASystem)
{
    // The second row needs the first: 24 is the empire's own 2 times ten plus the 4 stored earlier
    // without an empire, so the two values live side by side under one name. On a planet, which
    // has no statistics, setting is ignored and reading gives 0.
    expectAll({
        {"a named value", "sys.setStat(null, \"x\", 4); return int(sys.getStat(null, \"x\"));", 4},
        {"per empire", "sys.setStat(planet.getOwner(), \"x\", 2); return int(sys.getStat(planet.getOwner(), \"x\") * 10 + sys.getStat(null, \"x\"));", 24},
        {"a value never set", "return int(sys.getStat(null, \"never\"));", 0},
        {"an object without statistics", "planet.setStat(null, \"x\", 4); return int(planet.getStat(null, \"x\")) + planet.getPresence(null);", 0},
    });
}

TEST_F(ObjectNatives, ObjectsByUID)
{
    // With full sight off, the server rows must still find the foreign ship, while the client row
    // must get null for the same uid.
    one->seeAll = false;
    expectAll({
        {"server: any object", "return getObjectByID(foreign.uid) is foreign ? 1 : 0;", 1},
        {"server: a uid no object has", "return getObjectByID(123456) is null ? 1 : 0;", 1},
    });
    expectAll({{"client: a ship in a system the player does not see", "return getObjectByID(foreign.uid) is null ? 1 : 0;", 1}},
              false);
    // Only the sight changes between the two client lookups, so it alone accounts for the
    // different answers.
    one->seeAll = true;
    expectAll({{"client: what the player sees", "return getObjectByID(foreign.uid) is foreign ? 1 : 0;", 1}}, false);
}

} // namespace
} // namespace qvtest
