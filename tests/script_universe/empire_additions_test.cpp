// Scripts working with what the universe adds to empires and game data: presence in a system, scouting and
// colonisation marks (with the client's message and the host's handling of it), supply commands, resources,
// effects, objectExists, and ships that computer empires' planets build.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <cstdint>
#include <new>
#include <string>

#include "design/effects/effect.h"
#include "design/effects/effect_registry.h"
#include "design/empire_designs.h"
#include "design/hull_list.h"
#include "empire/empire.h"
#include "empire/resources.h"
#include "foundation/rwlock.h"
#include "orders/construction/constructible.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "script_universe/queue_commands.h"
#include "tests/script_universe/universe_scripts_fixture.h"
#include "tests/support/command_loopback.h"
#include "tests/support/temp_home.h"
#include "universe/effect_link.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/solar_system.h"
#include "universe/system_stats.h"

using namespace AngelScript;

namespace qvtest {
namespace {

// Gives the id as decimal text, to be pasted into a script as the argument of getObjectByID or
// objectExists.
std::string uidOf(const generic_object* object) { return std::to_string(object->getUID()); }

// A queue item with costs only.
class CostlyItem : public constructible {
public:
    // Takes the cost list as given, so a test decides how much of each cost is already paid. The
    // item itself never pays or builds anything, and its costs stay as they were set.
    explicit CostlyItem(std::vector<ItemCost> itemCosts) { costs = std::move(itemCosts); }
    void build(generic_object*) override {}
    bool pay(generic_object*, float) override { return false; }
    std::wstring name() const override { return L"item"; }
    std::wstring kind() const override { return L"item"; }
};

// Where a script's Effect variables lie, and what they hold.
std::vector<uintptr_t> effectPlaces;
// Notes the address at which the engine passes the Effect, for the alignment check, and returns
// one value. An index out of range gives -1, which differs from the 0 of a value never set.
float effectValue(const EffectValue& effect, unsigned index)
{
    effectPlaces.push_back(reinterpret_cast<uintptr_t>(&effect));
    return index < effect.values.size() ? effect.values[index] : -1.f;
}
// The definition pointer stays null when the name given in the script was never registered.
bool effectKnown(const EffectValue& effect) { return effect.effect != nullptr; }

// Adds two ownerless planets to the home system, one free and one already claimed by a colony ship
// of one, and lets server scripts look into Effect values. Beside the fixture's own planet these
// cover the cases that the colonisation tests tell apart.
class EmpireAdditions : public UniverseScripts {
protected:
    void SetUp() override
    {
        UniverseScripts::SetUp();
        // Loaded from the game's data, as the supply and resource tests use names such as Metals
        // and Food.
        loadResources((sourceDir() / "Game Data" / "resources.xml").string());
        freePlanet = new objHabitation(nullptr, nullptr);
        freePlanet->setParent(home);
        claimedPlanet = new objHabitation(nullptr, nullptr);
        claimedPlanet->setParent(home);
        one->claimColonizeTarget(claimedPlanet);
        // Registered on the server engine only, so bodies that call effectValue or effectKnown
        // must run there. A negative result means that the declaration was refused.
        ASSERT_GE(scriptState.serverEngine->RegisterGlobalFunction("float effectValue(const Effect&in, uint)",
                                                       asFUNCTION(effectValue), asCALL_CDECL),
                  0);
        ASSERT_GE(scriptState.serverEngine->RegisterGlobalFunction("bool effectKnown(const Effect&in)", asFUNCTION(effectKnown),
                                                       asCALL_CDECL),
                  0);
        // The list is a global and outlasts a test, so each one starts with it empty.
        effectPlaces.clear();
    }
    void TearDown() override
    {
        // The world goes first, since its objects may still refer to the resources and effects
        // cleared after it.
        UniverseScripts::TearDown();
        clearResources();
        clearEffects();
    }

    void expectAll(std::initializer_list<Snippet> cases, bool server) { expectSnippets(cases, server); }

    objHabitation* freePlanet = nullptr;
    objHabitation* claimedPlanet = nullptr;
};

TEST_F(EmpireAdditions, PresenceSumsTheOthersByHowTheEmpireStandsWithThem)
{
    // The figures are written straight into the system's statistics, so the result does not depend
    // on which ships are there.
    Stats& mine = getSystemStats(*home->getStats(), one);
    mine.presenceCount = 2;
    mine.militaryStrength = 3;
    Stats& theirs = getSystemStats(*home->getStats(), two);
    theirs.presenceCount = 4;
    theirs.militaryStrength = 5;
    // Packs four figures into one number: 2 * 1000 + 3 * 100 + 4 * 10 + 5 = 2345, where the first
    // two are the empire's own and the others those of two.
    const std::string read = "SysPresence p; planet.getOwner().getSystemPresence(sys, p);"
                             "return int(p.us * 1000 + p.usStr * 100 + p.neutrals * 10 + p.neutralsStr);";
    expectAll({{"neutral others", read, 2345}}, true);
    // The same figures of two now count as enemies and no longer as neutrals: 4 * 10 + 5 = 45.
    one->setEnemy(two, true);
    expectAll({{"others at war",
                "SysPresence p; planet.getOwner().getSystemPresence(sys, p); return int(p.enemies * 10 + p.enemiesStr);",
                45}},
              false);
    std::string exception;
    run(true, "SysPresence p; planet.getOwner().getSystemPresence(null, p); return 0;", &exception);
    EXPECT_EQ(exception, "Null solarSystem@ when getting system presence");
}

// The home system holds a free planet, a claimed one and one with an owner, and only the first may
// be marked. The second call, with a null system, must pass without an exception.
TEST_F(EmpireAdditions, AutoColonizeMarksTheFreePlanetsNoColonyShipClaimed)
{
    expectAll({{"mark the home system", "planet.getOwner().autoColonize(sys); planet.getOwner().autoColonize(null); return 0;",
                0}},
              true);
    EXPECT_TRUE(one->isColonizing(freePlanet));
    EXPECT_FALSE(one->isColonizing(claimedPlanet)) << "a colony ship already works on it";
    EXPECT_FALSE(one->isColonizing(planet)) << "an empire owns it";
    EXPECT_FALSE(two->isColonizing(freePlanet));
}

TEST_F(EmpireAdditions, ColonisationMarksAndScouting)
{
    const std::string free = "Planet@ free = getObjectByID(" + uidOf(freePlanet) + ");";
    // The tens digit tells whether the mark was there after it was set and the last digit whether
    // it is still there after clearing, so 10 is the wanted result. Scouting is removed twice to
    // show that the second removal does no harm.
    expectAll({
                  {"server: set, read, clear",
                   free + "Empire@ e = planet.getOwner(); e.setColonizing(free, true); bool was = e.isColonizing(free);"
                          "e.setColonizing(free, false); return (was ? 10 : 0) + (e.isColonizing(free) ? 1 : 0);",
                   10},
                  {"server: null planets", "Empire@ e = planet.getOwner(); e.setColonizing(null, true);"
                                           "return e.isColonizing(null) ? 1 : 0;",
                   0},
                  {"server: scouting",
                   "Empire@ e = planet.getOwner(); System@ s = sys; e.addScouting(s); bool was = e.isScouting(s);"
                   "e.removeScouting(s); e.removeScouting(s); return (was ? 10 : 0) + (e.isScouting(s) ? 1 : 0);",
                   10},
              },
              true);
    // Set from C++, so there is a real mark that the client's scripts must neither see nor clear.
    two->addColonizing(freePlanet);
    one->seeAll = true; // the client finds the free planet
    expectAll({
                  {"client: another empire's marks read false",
                   free + "return foreign.getOwner().isColonizing(free) ? 1 : 0;", 0},
                  {"client: another empire's marks do not change",
                   free + "foreign.getOwner().setColonizing(free, false); return 0;", 0},
                  {"client: the player's own", free + "planet.getOwner().setColonizing(free, true);"
                                                      "return planet.getOwner().isColonizing(free) ? 1 : 0;",
                   1},
              },
              false);
    // The client's attempt to clear the mark of another empire had no effect.
    EXPECT_TRUE(two->isColonizing(freePlanet));
    EXPECT_TRUE(network.sent.empty()) << "not a network client";
}

// A network client asks the host and shows its mark meanwhile; the host changes only the sender's own marks,
// whoever the client names.
TEST_F(EmpireAdditions, TheClientsColonisationMarkReachesTheHostForItsOwnEmpireOnly)
{
    // Registered before the first mark is sent, so that deliver can hand the message to its
    // command.
    registerQueueCommands();
    CommandLoopback loop;
    loop.client = true;
    run(false, "planet.getOwner().autoColonize(sys); return 0;");
    loop.client = false;
    ASSERT_EQ(loop.sent.size(), 1u) << "one free, unclaimed planet";
    // Kept as a copy, because a later submit adds to the list it came from.
    const CommandLoopback::Sent mark = loop.sent[0];
    // Two bytes, a 32-bit number and a single flag bit, 49 bits in all.
    EXPECT_EQ(mark.bits, 8u + 8u + 32u + 1u);
    EXPECT_EQ(mark.kind, &ColonizeMarkCommand::kind_);
    EXPECT_TRUE(one->isColonizing(freePlanet)) << "the client shows its mark at once";
    // Client and host share the empire object here. With the client's own mark gone, a mark seen
    // later must come from the delivery.
    one->removeColonizing(freePlanet);

    // Delivered as if two's player had sent it, though one's client made it. The host accepts it
    // but marks for the sender.
    EXPECT_TRUE(CommandLoopback::deliver(mark, two));
    EXPECT_TRUE(two->isColonizing(freePlanet)) << "the sender's mark";
    EXPECT_FALSE(one->isColonizing(freePlanet)) << "nobody else's";
    two->removeColonizing(freePlanet);
    // Only 32 of the 49 bits arrive, so the message ends before its last fields. The mark was
    // removed first to show that none is set.
    EXPECT_FALSE(CommandLoopback::deliver(mark, two, 32)) << "a short message is dropped";
    EXPECT_FALSE(two->isColonizing(freePlanet));

    loop.client = true;
    // A message of the right form that names a ship. It is submitted with the client flag on, so
    // that it is sent and can then be given to the host.
    submit(ColonizeMarkCommand(*two, ship->getUID(), true));
    loop.client = false;
    ASSERT_EQ(loop.sent.size(), 2u);
    EXPECT_FALSE(CommandLoopback::deliver(loop.sent[1], two)) << "a ship is no planet";
}

TEST_F(EmpireAdditions, SupplyCommandsQueueOnlyForWhatIsMissing)
{
    // Each cost gives a name, the amount needed and the amount paid. Metals lack 6 and count;
    // Electronics are paid in full, and Nonesuch is no known resource, so a single command is
    // expected.
    planet->addToQueue(new CostlyItem({{L"Metals", 10, 4}, {L"Electronics", 5, 5}, {L"Nonesuch", 3, 0}}));
    ship->addToQueue(new CostlyItem({{L"Metals", 10, 10}}));
    // The expected number is the count of commands left in the empire's queue, not the script's
    // result, which is always 0 here.
    const Snippet cases[] = {
        {"a state with room", "planet.setStateVals(\"Metals\", 5, 10, 0, 0); planet.getOwner().supplyResource(planet, \"Metals\", true); return 0;", 1},
        {"a full state", "planet.setStateVals(\"Metals\", 10, 10, 0, 0); planet.getOwner().supplyResource(planet, \"Metals\", true); return 0;", 0},
        {"no state", "planet.getOwner().supplyResource(planet, \"Food\", false); return 0;", 0},
        {"the unpaid transferable cost of the first item", "planet.getOwner().supplyConstruction(planet, false); return 0;", 1},
        {"a paid item", "planet.getOwner().supplyConstruction(ship, false); return 0;", 0},
        {"an empty queue", "planet.getOwner().supplyConstruction(sys, false); return 0;", 0},
        {"null targets", "planet.getOwner().supplyConstruction(null, false); planet.getOwner().supplyResource(null, \"Metals\", false); return 0;", 0},
    };
    for (const Snippet& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied before each case, so that the count belongs to this body alone.
        one->clearCommands();
        run(true, c.body);
        EXPECT_EQ(one->commandCount(), size_t(c.expected));
    }
    one->clearCommands();
    // The planet still has an unpaid cost, so only the choice of empire can keep the queue empty.
    run(false, "foreign.getOwner().supplyConstruction(planet, false); return 0;");
    EXPECT_EQ(two->commandCount(), 0u) << "the client acts for the player's empire only";
}

// Valid indexes end at the count minus one; the count itself already gives null, as do unknown and
// null names. The lookup by display name must lead to the very same object as the lookup by name.
TEST_F(EmpireAdditions, ResourcesAreFoundByIndexNameAndDisplayName)
{
    expectAll({
                  {"by name", "const Resource@ r = getResource(\"Metals\"); return r !is null && r.getName() == \"Metals\" && r.canTransfer ? 1 : 0;", 1},
                  {"by index", "uint n = getResourceCount(); const Resource@ r = getResource(n - 1);"
                               "return n > 2 && r !is null && r.getName() == getResourceName(n - 1) ? 1 : 0;", 1},
                  {"past the count", "return getResource(getResourceCount()) is null && getResourceName(getResourceCount()) is null ? 1 : 0;", 1},
                  {"an unknown name", "string@ none = null; return getResource(\"Nonesuch\") is null && getResource(none) is null ? 1 : 0;", 1},
                  {"by display name", "const Resource@ r = getResource(\"Food\"); return getLocalizedResource(r.getLocaleName()) is r ? 1 : 0;", 1},
                  {"an unknown display name", "return getLocalizedResource(\"Nonesuch\") is null ? 1 : 0;", 1},
              },
              false);
}

TEST_F(EmpireAdditions, EffectsCarryTheirDefinitionAndTheValuesSetOnThem)
{
    effect_generic* heat = registerEffect(L"Heat");
    // The position in this list is the index of the value: Amount is 0 and Rate is 1. With Rate
    // set to 3 the first script returns 0 * 10 + 3 + 100 = 103.
    heat->valueNames = {L"Amount", L"Rate"};
    expectAll({
                  {"set values, unset ones read 0",
                   "Effect e(\"Heat\"); e.set(\"Rate\", 3); e.set(\"Unknown\", 9);"
                   "return int(effectValue(e, 0) * 10 + effectValue(e, 1)) + (effectKnown(e) ? 100 : 0);",
                   103},
                  {"an unknown effect ignores set",
                   "Effect e(\"Nonesuch\"); e.set(\"Rate\", 3); return int(effectValue(e, 1)) + (effectKnown(e) ? 100 : 0);", 0},
                  {"a copy keeps the values", "Effect e(\"Heat\"); e.set(\"Amount\", 4); Effect c = e; return int(effectValue(c, 0));", 4},
              },
              true);
    // The engine keeps value-type variables at 4-byte boundaries: after an odd number of words too.
    effectPlaces.clear();
    // One int before the first effect and two more before the second shift their places by an odd
    // number of words. Were an effect to need 8-byte alignment, one of them could be off. The
    // result is 1 * 10 + 2 = 12.
    expectAll({{"after one word and after two",
                "int pad; Effect a(\"Heat\"); a.set(\"Amount\", 1); int pad2; int pad3; Effect b(\"Heat\"); b.set(\"Amount\", 2);"
                "return int(effectValue(a, 0) * 10 + effectValue(b, 0));",
                12}},
              true);
    // effectValue recorded one address for each call in the script above.
    for (const uintptr_t place : effectPlaces)
        EXPECT_EQ(place % alignof(EffectValue), 0u) << "an effect where the engine put it is misaligned";
}

TEST_F(EmpireAdditions, AnEffectIsSoundAtAnyFourBytePlace)
{
    // The engine promises no more than 4-byte boundaries, so a member with a stricter alignment
    // must fail the build.
    static_assert(alignof(EffectValue) <= 4);
    effect_generic* heat = registerEffect(L"Heat");
    // Aligned to 16, so offset 4 is surely a place that is a multiple of 4 but not of 8. The 8
    // spare bytes leave room for the shifted object.
    alignas(16) unsigned char storage[sizeof(EffectValue) + 8];
    for (const size_t offset : {size_t(0), size_t(4)}) {
        SCOPED_TRACE(offset);
        auto* effect = new (storage + offset) EffectValue();
        effect->effect = heat;
        effect->values[5] = 2.5f;
        const EffectValue copy = *effect;
        EXPECT_EQ(copy.effect, heat);
        EXPECT_EQ(copy.values[5], 2.5f);
        // The object lives in a local buffer, so its destructor is called by hand and nothing is
        // deleted.
        effect->~EffectValue();
    }
}

// The server answers for any object that exists, while the client also asks whether the player
// sees it. Only seeAll changes between the two client runs, so the differing answers come from
// sight alone.
TEST_F(EmpireAdditions, ObjectsExistForTheServerAndWhereTheClientSees)
{
    one->seeAll = false;
    const std::string foreignUid = "return objectExists(" + uidOf(foreignShip) + ") ? 1 : 0;";
    expectAll({{"server: an unseen ship", foreignUid, 1}, {"server: no such object", "return objectExists(987654) ? 1 : 0;", 0}},
              true);
    expectAll({{"client: an unseen ship", foreignUid, 0}}, false);
    one->seeAll = true;
    expectAll({{"client: a ship the player sees", foreignUid, 1}}, false);
}

// A computer empire is never the active one: its planets build from its own designs all the same.
TEST_F(EmpireAdditions, AComputerEmpiresPlanetBuildsItsShip)
{
    auto* scout = new hull_list(two, 1.f, {});
    scout->name = L"Scout";
    {
        // The block ends the hold on two's designs before any script runs.
        RWLockGuard hold(two->memberLock(lockDesigns), true);
        enterDesign(*two, scout);
    }
    // Static, so that the lambda below can return it without a capture; only a lambda without
    // captures turns into the plain function pointer that asFUNCTION needs.
    static const hull_list* design = nullptr;
    design = scout;
    for (asIScriptEngine* engine : {scriptState.serverEngine, scriptState.clientEngine})
        ASSERT_GE(engine->RegisterGlobalFunction("const HullLayout@ aiDesign()", asFUNCTION(+[] { return design; }),
                                                 asCALL_CDECL),
                  0);
    // Used first on the client, where it must queue nothing, and then on the server, where it must
    // queue one item.
    const std::string build = "Object@ p = getObjectByID(" + uidOf(foreignPlanet) + "); p.makeShip(aiDesign()); return 0;";
    one->seeAll = true; // the client finds the planet
    run(false, build);
    EXPECT_TRUE(foreignPlanet->getBuildQueue().empty()) << "the interface builds for the player only";
    // Run on the server, where building is allowed, so it is the owner of the design that keeps
    // the queue empty.
    run(true, "planet.makeShip(aiDesign()); return 0;");
    EXPECT_TRUE(planet->getBuildQueue().empty()) << "a design of another empire";
    run(true, build);
    EXPECT_EQ(foreignPlanet->getBuildQueue().size(), 1u);
    // The static outlasts the test, while the design belongs to an empire that does not.
    design = nullptr;
}

} // namespace
} // namespace qvtest
