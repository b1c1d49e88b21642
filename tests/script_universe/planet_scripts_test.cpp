// Scripts on planets: taking free planets, population, conditions and physical types, structures built, repaired
// and removed (on a network client as requests with placeholders), the governor, extensions and the scoped
// structure list. Snippets run on the server engine unless a case says otherwise; they receive planet (one's),
// ship (one's), foreign (two's ship) and sys (the system of planet and ship), and FREE stands for the UID of an
// unowned planet in sys.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "app/session_state.h"
#include "design/subsystem_def.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/localisation.h"
#include "foundation/thread_data.h"
#include "orders/construction/constructible.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "script_universe/internal/planet_api.h"
#include "script_universe/queue_commands.h"
#include "tests/script_universe/universe_scripts_fixture.h"
#include "tests/support/command_loopback.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_thread.h"
#include "universe/galaxy.h"
#include "universe/graphics_link.h"
#include "universe/habitation.h"
#include "universe/orbit_mover.h"
#include "universe/planet_types.h"

using namespace AngelScript;

namespace qvtest {
namespace {

// Filled by SetUp for each test: 0 is the Mine, tagged Mining, and 1 the Farm, which has no tags.
// The definitions themselves go to the registry in define(), so these pointers only borrow them.
const SubSystemDef* structureDefs[2] = {};
// Both script engines call this under the same name. An index of 2 or more gives the script a null
// handle instead of reading past the array.
const SubSystemDef* structureDef(unsigned i) { return i < 2 ? structureDefs[i] : nullptr; }
// The object whose lock lockFreeElsewhere() tries. SetUp points it at planet, so a probe says
// nothing about the locks of other objects.
generic_object* lockProbe = nullptr;

// Whether another thread could take the probe's lock just now (it gives the lock straight back).
bool lockFreeElsewhere()
{
    // Written by the other thread and read only after join(), which is what makes the plain bool
    // enough.
    bool taken = false;
    // The question is whether others are shut out, so the attempt has to come from a thread other
    // than the one running the script, which may be the holder itself.
    TestThread([&taken] {
        initThreadData();
        // tryLock() returns at once. A waiting lock would hang here whenever the list holds the
        // planet, because the script that has to release it is itself waiting for this function to
        // return.
        taken = lockProbe->tryLock();
        if (taken)
            lockProbe->unlock();
        // Pairs with initThreadData() on the same thread, and comes after the lock's last use
        // there.
        freeThreadData();
    }).join();
    return taken;
}

// The planet-extension registry of a render library with one extension, "spire".
class ExtensionGraphics : public GraphicsLink {
public:
    // Index 0 makes "spire" a known extension. Any other name, such as the "dome" used below, gets
    // -1.
    int findPlanetExtension(const std::wstring& name) const override { return name == L"spire" ? 0 : -1; }
};

// Conditions listed out of name order, as modders write them.
const char* const planetTypesXml =
    "<types><conditions>"
    "<cond id=\"storms\" type=\"negative\"><tags>air</tags><desc>Storm season</desc></cond>"
    "<cond id=\"rich\" type=\"positive\"><tags>rock</tags><desc>Rich ground</desc></cond>"
    "</conditions><physical>"
    "<tag name=\"stony\"><condition_tags>rock</condition_tags></tag><tag name=\"barren\"/>"
    "</physical></types>";

// Adds to the base fixture what planet snippets need: two structure definitions, a small table of
// planet types, an unowned planet in the home system and the lock probe. Tests change planet and
// freePlanet directly in C++ and then read them through scripts, or the other way round.
class PlanetScripts : public UniverseScripts {
protected:
    void SetUp() override
    {
        // Has to come first, since the engines, home and planet used below are taken from the base
        // fixture.
        UniverseScripts::SetUp();
        structureDefs[0] = define(L"Mine", {L"Mining"});
        structureDefs[1] = define(L"Farm", {});
        // Both engines get the helpers, because expectAll() and exceptionOf() can run a snippet on
        // either side.
        for (asIScriptEngine* engine : {scriptState.serverEngine, scriptState.clientEngine}) {
            // AngelScript parses the declaration text and calls the C++ function by it, so the two
            // signatures must agree: uint for unsigned, a const handle for the const pointer.
            engine->RegisterGlobalFunction("const subSystemDef@ structureDef(uint)", asFUNCTION(structureDef),
                                           asCALL_CDECL);
            engine->RegisterGlobalFunction("bool lockFreeElsewhere()", asFUNCTION(lockFreeElsewhere), asCALL_CDECL);
        }
        // loadPlanetTypes() reads from a path, so the table is first written to the test's own
        // temporary folder.
        const std::filesystem::path path = folder.path() / "PlanetTypes.xml";
        writeFileBytes(path, planetTypesXml);
        loadPlanetTypes(path.string());
        // The first argument is the mover and the second the owner. With both null the planet has
        // no orbit and belongs to nobody.
        freePlanet = new objHabitation(nullptr, nullptr);
        freePlanet->setParent(home);
        lockProbe = planet;
    }
    void TearDown() override
    {
        // The link a test installs is a local of its body and has ended by now, so the pointer is
        // dropped before the base fixture takes anything apart.
        graphicsLink.install(nullptr);
        UniverseScripts::TearDown();
        // Definitions and planet types go last, so that whatever the base fixture tears down can
        // still refer to them.
        clearSubSystemDefs();
        unloadPlanetTypes();
    }

    // Builds a definition, completes it and hands it to the registry. The returned pointer is the
    // registry's, not the caller's to delete.
    static const SubSystemDef* define(const std::wstring& name, std::set<std::wstring> tags)
    {
        auto d = std::make_unique<SubSystemDef>();
        d->name = name;
        d->tags = std::move(tags);
        // Called once name and tags are set and before the definition is registered, so nobody
        // finds a half-made one.
        d->finalize();
        return registerSubSystemDef(name, std::move(d));
    }
    // Puts the free planet's UID in place of each FREE. With UID 12, getObjectByID(FREE) becomes
    // getObjectByID(12).
    std::string withFree(const std::string& body) const
    {
        std::string text = body;
        // Each search starts again from the front. That ends, because the digits put in can never
        // form another FREE.
        for (size_t at = text.find("FREE"); at != std::string::npos; at = text.find("FREE"))
            text.replace(at, 4, std::to_string(freePlanet->getUID()));
        return text;
    }
    // Runs the cases one after another in the order listed, on the same objects. What one case
    // does to a planet is still there for the next, so moving or removing a case can change the
    // results of those after it.
    void expectAll(std::initializer_list<Snippet> cases, bool server = true)
    {
        // Taken by value because the elements of an initializer_list are const and the body is
        // rewritten here.
        for (Snippet c : cases) {
            c.body = withFree(c.body);
            expectSnippets({c}, server);
        }
    }
    // Gives the text of the exception a snippet ends with. The snippet's return value is ignored,
    // and the text stays empty if run() stores none.
    std::string exceptionOf(const char* body, bool server = true)
    {
        std::string exception;
        run(server, withFree(body), &exception);
        return exception;
    }
    // The names in queue order, first item first, so a test can compare the whole queue or look at
    // its front.
    std::vector<std::wstring> queueNames(const objHabitation& p) const
    {
        std::vector<std::wstring> names;
        for (const constructible* item : p.getBuildQueue())
            names.push_back(item->name());
        return names;
    }

    // Holds PlanetTypes.xml for the length of the test.
    TempHome folder;
    objHabitation* freePlanet = nullptr;
};

TEST_F(PlanetScripts, OnlyAFreePlanetIsConqueredAndItsTakerHearsOfIt)
{
    one->playerControlled = true; // only players keep a message log
    two->playerControlled = true;
    // Counted beforehand, so the checks are about what this test adds and not about what the log
    // held already.
    const size_t before = one->getMessages().size();
    EXPECT_EQ(run(true, withFree("Object@ fo = getObjectByID(FREE); Planet@ f = fo; f.Conquer(planet.getOwner());"
                                 "return fo.getOwner() is planet.getOwner() ? 1 : 0;")),
              1);
    const auto messages = one->getMessages();
    ASSERT_EQ(messages.size(), before + 1);
    // The whole message is one link to the planet. With UID 12 and the name Ada it reads
    // #link:o12#Ada, then the translated phrase, then #link#.
    const std::wstring link = L"#link:o" + std::to_wstring(freePlanet->getUID()) + L"#" + freePlanet->name +
                              translate(L"#EM_Colonize") + L"#link#";
    EXPECT_EQ(messages.back().text, link);
    EXPECT_EQ(messages.back().category, "misc");

    // The planet of one is asked to go to two. The snippet returns 1 only if the owner has not
    // become two.
    expectAll({
        {"a validly owned planet stays its owner's",
         "Planet@ p = planet; p.Conquer(foreign.getOwner()); return planet.getOwner() is foreign.getOwner() ? 0 : 1;", 1},
    });
    EXPECT_EQ(one->getMessages().size(), before + 1) << "no message for a conquest that did not happen";
    // two is player-controlled as well, so it does keep a log. The empty log means that nothing
    // was sent to it.
    EXPECT_TRUE(two->getMessages().empty());
}

TEST_F(PlanetScripts, ConqueringForNobodyGivesThePlanetToTheSpecialEmpire)
{
    // Sets the unowned state outright, so the test does not rest on what a null owner in the
    // constructor turns into.
    freePlanet->setOwner(invalidEmpire());
    run(true, withFree("Object@ fo = getObjectByID(FREE); Planet@ f = fo; f.Conquer(null); return 0;"));
    // A null taker does not leave the planet as it was: the owner becomes the empire with ID 255.
    EXPECT_EQ(freePlanet->getOwner(), getEmpireByID(255));
}

TEST_F(PlanetScripts, PopulationCountsOnlyForAValidOwner)
{
    // The maximum is set before the population, so that all 60 have room.
    planet->setMaxPopulation(100);
    planet->modPopulation(one, 60);
    freePlanet->setMaxPopulation(50);
    // A real population is stored on the unowned planet, so the 0 the script reads comes from the
    // missing owner and not from an empty planet.
    freePlanet->setPopulation(30);
    // The 60 must be read before the case that lowers the maximum. That one takes 100 - 70 = 30,
    // the population of 60 falls to 30 with it, and 30 * 100 + 30 gives 3030.
    expectAll({
        {"an owned planet's population", "Planet@ p = planet; return int(p.getPopulation());", 60},
        {"an unowned planet reads 0", "Object@ fo = getObjectByID(FREE); Planet@ f = fo; return int(f.getPopulation() + f.getMaxPopulation());", 0},
        {"growth on an unowned planet does nothing", "Object@ fo = getObjectByID(FREE); Planet@ f = fo; f.modPopulation(5); return 0;", 0},
        {"a lower maximum lowers the population with it",
         "Planet@ p = planet; p.modMaxPopulation(-70); return int(p.getPopulation() * 100 + p.getMaxPopulation());",
         3030},
        {"a planet without a mover has no orbit", "Planet@ p = planet; return int(p.getOrbitRadius());", 0},
    });
    // Read in C++, where the owner does not matter: the stored 30 is untouched and the script's 5
    // were not added.
    EXPECT_FLOAT_EQ(freePlanet->getPopulation(), 30.f);

    auto orbit = std::make_unique<OrbitMover>();
    orbit->radius = 340;
    // The planet takes over the mover, so orbit is empty afterwards. This planet has an owner and
    // a UID of its own, by which the script finds it.
    auto* orbiting = new objHabitation(std::move(orbit), one);
    orbiting->setParent(home);
    EXPECT_EQ(run(true, "Object@ o = getObjectByID(" + std::to_string(orbiting->getUID()) +
                            "); Planet@ p = o; return int(p.getOrbitRadius());"),
              340)
        << "a planet on an orbit reads its radius";
}

TEST_F(PlanetScripts, ConditionsAndTypesAreReadFromTheirTables)
{
    // barren sorts before stony, so stony is entry 1 of the type table although the file lists it
    // first.
    planet->setPhysicalType(findPlanetTypeByName(L"stony"));
    // The results pack several answers into decimal digits. Storms, entry 1 after sorting, gives 1
    // for its text and 1000 for the tag air, so 1001. For rich added twice and removed once, 2 *
    // 10 for the two added, 1 for the one left and 100 for still having it make 121. Counts are
    // taken relative to n, so conditions the planet already had do not matter.
    expectAll({
        // Before any lookup by name: the table is in name order from the load on.
        {"the table's first condition by name", "return getPlanetCondition(0).id == \"rich\" ? 1 : 0;", 1},
        {"the table's size", "return getPlanetConditionCount() * 10 + getPlanetTypeCount();", 22},
        {"past the condition table", "return getPlanetCondition(getPlanetConditionCount()) is null ? 1 : 0;", 1},
        {"past the type table", "return getPlanetType(getPlanetTypeCount()) is null ? 1 : 0;", 1},
        {"a condition's fields",
         "const PlanetCondition@ c = getPlanetCondition(1); return (c.desc == \"Storm season\" ? 1 : 0) +"
         "(c.positive ? 10 : 0) + (c.constructed ? 100 : 0) + (c.hasTag(\"air\") ? 1000 : 0) + (c.hasTag(\"rock\") ? 10000 : 0);",
         1001},
        {"a type's id is its place in the sorted table",
         "const PlanetType@ t = getPlanetType(1); return (t.name == \"stony\" ? 10 : 0) + t.id;", 11},
        {"a type's tags", "return getPlanetType(1).hasTag(\"rock\") && !getPlanetType(0).hasTag(\"rock\") ? 1 : 0;", 1},
        {"the planet's physical type", "Planet@ p = planet; return p.getPhysicalType() == \"stony\" ? 1 : 0;", 1},
        {"a condition added twice is listed twice, and one removal leaves one",
         "Planet@ p = planet; uint n = p.getConditionCount(); p.addCondition(\"rich\"); p.addCondition(\"rich\");"
         "uint twice = p.getConditionCount() - n; p.removeCondition(\"rich\");"
         "return int(twice * 10 + p.getConditionCount() - n) + (p.hasCondition(\"rich\") ? 100 : 0);",
         121},
        {"names the table lacks change nothing",
         "Planet@ p = planet; uint n = p.getConditionCount(); p.addCondition(\"lava\"); p.removeCondition(\"lava\");"
         "return int(p.getConditionCount() - n) + (p.hasCondition(\"lava\") ? 10 : 0);",
         0},
        {"past the planet's conditions", "Planet@ p = planet; return p.getCondition(p.getConditionCount()) is null ? 1 : 0;", 1},
    });
}

TEST_F(PlanetScripts, StructuresAreBuiltUpToTheFreeSlots)
{
    // The structures carry over from case to case. The third case leaves one Farm. With space for
    // 3, two of the three Mines then fit: 3 structures * 100 + 2 Mines * 10 + 0 for the null
    // definition is 320. The removals go on from there, from 3 to 2 to 0. The queue carries over
    // too, which is why some cases clear it first.
    expectAll({
        {"the limit is the whole part of the space",
         "Planet@ p = planet; p.setStructureSpace(2.9f); return int(p.getMaxStructureCount());", 2},
        {"five asked, two free: two queued",
         "Planet@ p = planet; p.setStructureSpace(2); p.buildStructure(structureDef(0), 5);"
         "return planet.getConstructionQueueSize();",
         2},
        {"a full planet queues none",
         "Planet@ p = planet; planet.clearBuildQueue(); p.setStructureSpace(1); p.addStructure(structureDef(1));"
         "p.buildStructure(structureDef(0)); return planet.getConstructionQueueSize() * 10 + p.getStructureCount();",
         1},
        {"an unowned planet queues none",
         "Object@ fo = getObjectByID(FREE); Planet@ f = fo; f.setStructureSpace(4); f.buildStructure(structureDef(0), 3);"
         "return fo.getConstructionQueueSize();",
         0},
        {"adding stops at the limit and counts by definition",
         "Planet@ p = planet; p.setStructureSpace(3); p.addStructure(structureDef(0)); p.addStructure(structureDef(0));"
         "p.addStructure(structureDef(0));"
         "return p.getStructureCount() * 100 + p.getStructureCount(structureDef(0)) * 10 + p.getStructureCount(null);",
         320},
        {"tags of the structures", "Planet@ p = planet; return (p.hasStructureWithTag(\"Mining\") ? 1 : 0) + (p.hasStructureWithTag(\"Farming\") ? 10 : 0);", 1},
        {"an undamaged structure needs no repair",
         "Planet@ p = planet; planet.clearBuildQueue(); p.rebuildStructure(0); return planet.getConstructionQueueSize();", 0},
        {"removal past the end does nothing", "Planet@ p = planet; p.removeStructure(99); return p.getStructureCount();", 3},
        {"one removal", "Planet@ p = planet; p.removeStructure(0); return p.getStructureCount();", 2},
        {"all go", "Planet@ p = planet; p.removeAllStructures(); return p.getStructureCount();", 0},
    });
    // Bad arguments raise a script exception with a fixed text. An index past the end raises one
    // only for a rebuild; removeStructure(99) above was simply ignored.
    EXPECT_EQ(exceptionOf("Planet@ p = planet; p.buildStructure(null, 2); return 0;"),
              "Null subSystemDef@ when adding structure build order");
    EXPECT_EQ(exceptionOf("Planet@ p = planet; p.addStructure(null); return 0;"), "Null subSystemDef@ when adding structure");
    // An index equal to the count is the first one out of range. Here it is 0, since the last case
    // above removed every structure.
    EXPECT_EQ(exceptionOf("Planet@ p = planet; p.rebuildStructure(p.getStructureCount()); return 0;"),
              "Accessed structure out-of-range");
}

// A client asks the server and shows placeholders; a count too large for the message's 16 bits is capped, never
// cut to its low bits (70000 would arrive as 4464).
TEST_F(PlanetScripts, AClientRequestsStructuresWithPlaceholders)
{
    // Keeps the messages a client would send, so the test can look at their kind and bytes. The
    // client flag decides which side the code under test takes.
    CommandLoopback loop;
    loop.client = true;
    // Room for two with one Mine standing leaves a single free slot. The client does not limit its
    // request by that, as the queue size checked below shows.
    planet->setStructureSpace(2);
    planet->addStructure(structureDefs[0]);
    run(false, "Planet@ p = planet; p.buildStructure(structureDef(1), 70000); return 0;");
    ASSERT_EQ(loop.sent.size(), 1u);
    // A kind is known by the address of its static description, so pointers are compared.
    EXPECT_EQ(loop.sent[0].kind, &BuildStructuresCommand::kind_);
    BitStream in(loop.sent[0].bytes.data(), loop.sent[0].bytes.size(), true);
    uint8_t id = 0, code = 0;
    uint32_t uid = 0, definitionID = 0;
    uint16_t count = 0;
    // The fields have to be read in the order and width they were written: 8 bits of message ID,
    // 32 of UID, 8 of sub-code, 32 of definition ID and 16 of count. The ID and sub-code are read
    // to get past them.
    in.Read(id);
    in.Read(uid);
    in.Read(code);
    in.Read(definitionID);
    in.Read(count);
    EXPECT_EQ(uid, planet->getUID());
    EXPECT_EQ(definitionID, structureDefs[1]->ID);
    EXPECT_EQ(count, maxRequestedItems);
    // The placeholders follow the capped count, not the 70000 asked for, so the client shows as
    // many items as it requested.
    EXPECT_EQ(planet->getBuildQueue().size(), size_t(maxRequestedItems));
    EXPECT_EQ(queueNames(*planet).front(), L"Farm");

    // The placeholders are cleared with the client flag off, so that this tidying is not counted
    // as a client's request. The check for 3 messages below means the one from above and two from
    // the next script.
    loop.client = false;
    planet->clearQueue();
    loop.client = true;
    // The rebuild comes first, while the Mine is still at index 0. The Mine is undamaged, yet the
    // client asks and shows its placeholder; only the server's scripts were seen to skip such a
    // repair.
    run(false, "Planet@ p = planet; p.rebuildStructure(0); p.removeStructure(0); return 0;");
    ASSERT_EQ(loop.sent.size(), 3u) << "each call asks the server";
    EXPECT_EQ(loop.sent[1].kind, &StructureCommand::rebuildKind);
    EXPECT_EQ(loop.sent[2].kind, &StructureCommand::removeKind);
    EXPECT_EQ(queueNames(*planet), std::vector<std::wstring>{L"Renovate Mine"});
    EXPECT_EQ(planet->getStructureTotal(), 0u) << "the replica drops the structure at once";
    EXPECT_EQ(exceptionOf("Planet@ p = planet; p.buildStructure(null); return 0;", false),
              "Null subSystemDef@ when adding structure build order");
    EXPECT_EQ(exceptionOf("Planet@ p = planet; p.rebuildStructure(7); return 0;", false),
              "Accessed structure out-of-range");
    EXPECT_EQ(loop.sent.size(), 3u) << "nothing is sent for a null definition or a structure not there";
    loop.client = false;
    planet->clearQueue();
}

// The host builds for a client as the server's scripts build: never past the planet's free slots.
TEST_F(PlanetScripts, TheHostQueuesNoMoreThanTheFreeSlots)
{
    // Space for 3 less the one Mine leaves 2 slots, so 40 asked become 2. The return value is the
    // number actually queued.
    planet->setStructureSpace(3);
    planet->addStructure(structureDefs[0]);
    EXPECT_EQ(queueStructureBuilds(*planet, structureDefs[1], 40), 2u);
    EXPECT_EQ(queueStructureBuilds(*planet, structureDefs[1], 0), 0u);
    planet->setStructureSpace(-5);
    EXPECT_EQ(queueStructureBuilds(*planet, structureDefs[1], 3), 0u) << "negative space has no free slot";
    // Only the first call added anything; neither the count of 0 nor the negative space changed
    // the queue.
    EXPECT_EQ(planet->getBuildQueue().size(), 2u);
}

TEST_F(PlanetScripts, TheGovernorOfAnotherEmpiresPlanetIsNotTheClientsToSee)
{
    CommandLoopback loop;
    loop.client = true;
    one->seeAll = true; // the client finds the other empire's planet by its UID
    // Set directly on the object, so that an answer of "default" in the script can only mean that
    // the true type is withheld.
    foreignPlanet->setGovernorType(L"Farmer");
    const std::string foreignUid = std::to_string(foreignPlanet->getUID());
    const std::string foreignCall = "Object@ fo = getObjectByID(" + foreignUid + "); Planet@ f = fo;";
    // The two setters do nothing and raise no exception, so the script runs on to the getter.
    EXPECT_EQ(run(false, foreignCall + "f.setGovernorType(\"Miner\"); f.setUseGovernor(true);"
                                       "return f.getGovernorType() == \"default\" ? 1 : 0;"),
              1);
    EXPECT_TRUE(loop.sent.empty());
    // The type is neither replaced by Miner nor reset to the "default" the script was shown.
    EXPECT_EQ(*foreignPlanet->getGovernorType(), L"Farmer");
    EXPECT_FALSE(foreignPlanet->usesGovernor());
    expectAll({
        {"the own planet's governor changes at once",
         "Planet@ p = planet; p.setGovernorType(\"Miner\"); p.setUseGovernor(true);"
         "return (p.getGovernorType() == \"Miner\" ? 1 : 0) + (p.usesGovernor() ? 10 : 0);",
         11},
    },
              false);
    ASSERT_EQ(loop.sent.size(), 2u) << "both asked of the server";
    EXPECT_EQ(loop.sent[0].kind, &GovernorTypeCommand::kind_);
    EXPECT_EQ(loop.sent[1].kind, &UseGovernorCommand::kind_);
    loop.client = false;
    // freePlanet was never given a governor type, so here "default" stands for an unset type and
    // not for a hidden one.
    expectAll({{"the server reads default without a type", "Object@ fo = getObjectByID(FREE); Planet@ f = fo; return f.getGovernorType() == \"default\" ? 1 : 0;", 1}});
}

// The planet goes at its system's next tick, under the system's lock, not in the middle of the script.
TEST_F(PlanetScripts, EradicationWaitsForTheSystemsTick)
{
    // The script still sees a valid planet after eradicate(); the call only marks it for
    // destruction.
    EXPECT_EQ(run(true, "Planet@ p = planet; p.eradicate(); return planet.isValid() ? 1 : 0;"), 1);
    EXPECT_TRUE(planet->getFlag(objQueueDestroy));
    // Game time moves on first, so the system ticks at a later time than the one the script ran
    // at.
    setGameTime(currentGameTime() + 0.1);
    home->tick(0.05f);
    EXPECT_FALSE(planet->isValid());
}

TEST_F(PlanetScripts, AKnownExtensionWidensTheStructureSpace)
{
    // Only a pointer is installed, so the object must outlive the snippets below. TearDown removes
    // it again.
    ExtensionGraphics graphics;
    graphicsLink.install(&graphics);
    // Each "spire" adds one slot, the call with the extra numbers as much as the one without: 1 +
    // 1 + 1 = 3. "dome" is looked up as -1 and leaves the 3 as it is.
    planet->setStructureSpace(1);
    expectAll({
        {"a known extension", "Planet@ p = planet; p.addExtension(\"spire\"); p.addExtension(\"spire\", 1, 2, 3);"
                              "return int(p.getMaxStructureCount());",
         3},
        {"an unknown one", "Planet@ p = planet; p.addExtension(\"dome\"); return int(p.getMaxStructureCount());", 3},
    });
    EXPECT_TRUE(planet->getExtensions().empty()) << "a planet without graphics shows no extension";
}

TEST_F(PlanetScripts, AStructureListHoldsThePlanetUntilItsScopeEnds)
{
    // The space has to be raised first, because addStructure() stops at the limit.
    planet->setStructureSpace(2);
    planet->addStructure(structureDefs[0]);
    planet->addStructure(structureDefs[1]);
    // In the first case 2 structures give 200, one Farm gives 10 and the two non-null handles 1.
    // Inside the braces the lock is held, so no 1000 is added; after them it is free, which adds
    // 10000 and makes 10211. In the second case a lock taken twice but released once would leave
    // the result at 0. In the third the 2 must come from planet, as the free planet has no
    // structures.
    expectAll({
        {"a prepared list reads the planet's structures while others wait",
         "Planet@ p = planet; int r = 0; { PlanetStructureList list; list.prepare(p);"
         "r = int(list.getCount()) * 100 + int(list.getCount(structureDef(1))) * 10;"
         "if (list.getStructure(1) !is null && list.getStructureState(0) !is null) r += 1;"
         "if (lockFreeElsewhere()) r += 1000; }"
         "if (lockFreeElsewhere()) r += 10000; return r;",
         10211},
        {"preparing the same planet twice holds it once",
         "Planet@ p = planet; { PlanetStructureList list; list.prepare(p); list.prepare(p); }"
         "return lockFreeElsewhere() ? 1 : 0;",
         1},
        {"preparing another planet lets the first go",
         "Planet@ p = planet; Object@ fo = getObjectByID(FREE); Planet@ f = fo; int r = 0; { PlanetStructureList list; list.prepare(f);"
         "list.prepare(p); r = int(list.getCount()); } return r;",
         2},
    });
    EXPECT_EQ(exceptionOf("PlanetStructureList list; return int(list.getCount());"),
              "PlanetStructureList needs prepared before being used");
    // The list holds 2 structures, so index 2 is the first invalid one. It is also the exception
    // that leaves a prepared list behind for the last check.
    EXPECT_EQ(exceptionOf("Planet@ p = planet; PlanetStructureList list; list.prepare(p);"
                          "list.getStructure(list.getCount()); return 0;"),
              "Invalid index when accessing planet structure list");
    EXPECT_TRUE(lockFreeElsewhere()) << "a list left by an exception gives its lock back";
}

} // namespace
} // namespace qvtest
