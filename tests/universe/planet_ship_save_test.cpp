// The planet's and the ship's parts of their save records: round trips, older layouts, capped counts and bad files;
// and the render group's state that ends a system's record.
#include <fstream>
#include <vector>

#include "app/app_state.h"
#include "foundation/common_strings.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"
#include "tests/universe/object_links_fixture.h"
#include "tests/universe/save_part_files.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/internal/object_tree_load.h"
#include "universe/planet_types.h"
#include "universe/system_stats.h"

using namespace qvtest;

namespace {

// Saves a planet, a ship or a whole galaxy to a file in a temporary folder, loads it into fresh
// objects and compares them with what was saved. The fixture provides two planet types, two
// conditions and two fake subsystem definitions, and `open` fills the common string table before
// reading, because records refer to names through it. Some tests write and read only an object's
// own part, others the whole tree after the first galaxy has been killed. Records written by hand
// cover an old layout and a cut file. Where the reader is expected to use the whole record,
// `bytesLeft` must be 0 afterwards; where it must fail, the error's code or message is checked.
class SaveRecords : public ObjectLinksTest {
protected:
    void SetUp() override
    {
        ObjectLinksTest::SetUp();
        file = (home.path() / "part.qvs").string();
        mine = &newDef(L"Mine");
        gun = &newDef(L"Gun");
        // Two effectors mean that each gun carries two effector states in its SysRef. The mine
        // keeps none, so both shapes of subsystem appear in the records.
        gun->effectors.resize(2);
        design.knownDefs = {mine, gun};
        const std::string types = "<planet_types><conditions><cond id=\"windy\"><tags>air</tags></cond>"
                                  "<cond id=\"dry\"/></conditions>"
                                  "<physical><tag name=\"temperate\"><condition_tags>air</condition_tags></tag>"
                                  "<tag name=\"barren\"/></physical></planet_types>";
        writeFileBytes(home.path() / "types.xml", types);
        loadPlanetTypes((home.path() / "types.xml").string());
        ASSERT_EQ(getPlanetTypeCount(), 2u);
    }
    void TearDown() override
    {
        // Drops the table that `open` loaded, so no later test resolves its references through it.
        clearLoadCommonStrings();
        ObjectLinksTest::TearDown();
        // Planets point at the loaded types, so the types go only after the base has taken its
        // objects down.
        unloadPlanetTypes();
    }

    template <class Write>
    void writeFile(int32_t version, Write write)
    {
        writeSavePart(file, version, write);
    }
    // Opens the file after its description, with the common strings of this process as the load's table.
    std::unique_ptr<SaveFileReader> open()
    {
        loadCommonStringTable();
        auto in = std::make_unique<SaveFileReader>(file);
        in->readDescription();
        return in;
    }
    objHabitation* planetIn(solarSystem* at)
    {
        // The planet is made without a parent and put into the system afterwards; the tree then
        // holds it, and the tests do not delete it themselves.
        auto* planet = new objHabitation(nullptr, empires.one());
        planet->setParent(at);
        return planet;
    }

    TempHome home;
    std::string file;
    FakeDef *mine, *gun;
};

TEST_F(SaveRecords, APlanetComesBackAsItWasSaved)
{
    objHabitation* saved = planetIn(system(0));
    saved->setPhysicalType(findPlanetTypeByName(L"temperate"));
    saved->setStructureSpace(3);
    saved->addPendingSpace(1.5f);
    saved->setMaxPopulation(12);
    saved->modPopulation(empires.one(), 7);
    saved->setUseGovernor(true);
    saved->setGovernorType(L"mining");
    saved->addCondition(findPlanetCondition(L"windy"));
    saved->addCondition(findPlanetCondition(L"dry"));
    saved->addStructure(FakeDesign::as(mine));
    saved->addStructure(FakeDesign::as(gun));
    // Index 1 is the gun, the second structure added. Its state, HP and first value are moved off
    // their defaults so that a field lost on the way would show.
    saved->getStructureRef(1)->state = SS_Disabled;
    saved->getStructureRef(1)->HP = 4.5f;
    saved->getStructureRef(1)->val1 = 2;
    saved->addExtension({3, 1, 0.5f, 2.f, 0.25f});
    // Only the planet's own part is written. The owner and the parent belong to the common record,
    // so the planet that loads this part gets both from `planetIn`.
    writeFile(saveFileCurrentVersion, [&](SaveFileWriter& out) { saved->saveOwnPart(out); });

    objHabitation* loaded = planetIn(system(1));
    auto in = open();
    loaded->loadOwnPart(*in);
    EXPECT_EQ(in->bytesLeft(), 0u);
    EXPECT_EQ(loaded->getPhysicalType(), saved->getPhysicalType());
    EXPECT_FLOAT_EQ(loaded->getStructureSpace(), 3.f);
    EXPECT_FLOAT_EQ(loaded->getPendingSpace(), 1.5f);
    EXPECT_FLOAT_EQ(loaded->getPopulation(), 7.f);
    EXPECT_FLOAT_EQ(loaded->getMaxPopulation(), 12.f);
    EXPECT_FLOAT_EQ(loaded->getResidents(), 7.f);
    EXPECT_TRUE(loaded->usesGovernor());
    ASSERT_NE(loaded->getGovernorType(), nullptr);
    EXPECT_EQ(*loaded->getGovernorType(), L"mining");
    EXPECT_EQ(loaded->getConditions(), saved->getConditions());
    ASSERT_EQ(loaded->getStructureTotal(), 2u);
    const SysRef& ref = loaded->getStructure(1).ref;
    EXPECT_EQ(ref.state, SS_Disabled);
    EXPECT_FLOAT_EQ(ref.HP, 4.5f);
    EXPECT_FLOAT_EQ(ref.val1, 2.f);
    // The reference must point at the loaded planet's own structure instance; one left pointing at
    // the saved planet's would fail here.
    EXPECT_EQ(ref.system, loaded->getStructure(1).instance);
    ASSERT_NE(ref.effectorStates, nullptr) << "two zeroed effector states for the gun";
    EXPECT_FLOAT_EQ(ref.effectorStates[1].val2, 0.f);
    ASSERT_EQ(loaded->getExtensions().size(), 1u);
    EXPECT_EQ(loaded->getExtensions()[0].variant, 1);
    EXPECT_FLOAT_EQ(loaded->getExtensions()[0].orbitSpeed, 0.25f);
    EXPECT_EQ(loaded->getOwnerLink(), empires.one());
}

// A loaded system counts as many of its objects as its saved statistics did: of a planet placed while the galaxy
// was made (never counted) and one that arrived in the live game, one presence is saved, and their two departures
// after the load give back that one and no more.
TEST_F(SaveRecords, LoadedObjectsGiveBackNoMoreThanTheSavedPresence)
{
    // Without unit AIs: the fake order library saves none.
    const auto placePlanet = [this] {
        (new objHabitation(nullptr, empires.one(), objHabitation::Bare{}))->setParent(system(0));
    };
    // Placed while `galaxyLive` is off, so it is not counted. The next planet arrives with the
    // flag on, which makes the presence 1 for two planets.
    placePlanet();
    appState.galaxyLive.store(true);
    placePlanet();
    ASSERT_EQ(system(0)->getStats()->get(empires.one()).presenceCount, 1);
    writeFile(saveFileCurrentVersion, [&](SaveFileWriter& out) { galaxy->save(out); });
    // Off again for the load: the two planets enter their system once more while the tree is read,
    // and those arrivals must not add to the saved count of 1.
    appState.galaxyLive.store(false);
    galaxy->kill(true);
    galaxy = nullptr;
    // The records carry the objects' UIDs, so the first set has to be out of the registry before
    // the load brings the same ones back.
    ASSERT_EQ(registeredObjectCount(), 0u);

    auto in = open();
    galaxy = dynamic_cast<objGalaxy*>(readSavedObjectTree(*in));
    ASSERT_NE(galaxy, nullptr);
    ASSERT_EQ(system(0)->getStats()->get(empires.one()).presenceCount, 1);
    appState.galaxyLive.store(true);
    // A copy of the list, because each `setParent` below takes a planet out of the system's
    // children while the loop runs.
    const std::vector<generic_object*> planets = system(0)->getChildren();
    ASSERT_EQ(planets.size(), 2u);
    for (generic_object* planet : planets)
        planet->setParent(system(1));
    // Two planets leave but only one was counted: the count goes from 1 to 0 and must not go on to
    // -1.
    EXPECT_EQ(system(0)->getStats()->get(empires.one()).presenceCount, 0);
    EXPECT_EQ(system(1)->getStats()->get(empires.one()).presenceCount, 2) << "arrivals in the live game count";
}

// A system's record ends with its render group's state, written and read by the group itself: the loaded system's
// group gets it back, a system saved without one reads none, and without a renderer (no group to read it) the load
// fails rather than reading on askew.
TEST_F(SaveRecords, ASystemsRecordEndsWithItsRenderGroupsState)
{
    FakeMesh savedGroup;
    savedGroup.renderGroup = true;
    savedGroup.groupState = 0xC0FFEE;
    // Only system 0 gets a group. System 1 is saved without one, so a single file covers both
    // forms of the record's end.
    system(0)->setGraphics(&savedGroup);
    writeFile(saveFileCurrentVersion, [&](SaveFileWriter& out) { galaxy->save(out); });
    galaxy->kill(true);
    galaxy = nullptr;

    {
        // In this first attempt the fake graphics make no group for a loaded system, so nothing
        // can read the state that the file holds.
        auto in = open();
        try {
            readSavedObjectTree(*in);
            ADD_FAILURE() << "the state was read without a render group";
        } catch (const SaveFileError& e) {
            EXPECT_EQ(e.code, 5);
            EXPECT_STREQ(e.what(), "Invalid render group state");
        }
        EXPECT_EQ(registeredObjectCount(), 0u) << "the half-read galaxy was freed";
    }

    // From here on each loaded system gets a group of its own, and the same file reads to its end.
    graphics.groupsForSystems = true;
    auto in = open();
    galaxy = dynamic_cast<objGalaxy*>(readSavedObjectTree(*in));
    ASSERT_NE(galaxy, nullptr);
    EXPECT_EQ(in->bytesLeft(), 0u) << "the whole tree read, no more";
    ASSERT_NE(system(0)->getGraphics(), nullptr);
    EXPECT_EQ(static_cast<FakeMesh*>(system(0)->getGraphics())->groupState, 0xC0FFEEu);
    // The state of system 0 must not spill into its neighbour, whose new group stays at 0.
    EXPECT_EQ(static_cast<FakeMesh*>(system(1)->getGraphics())->groupState, 0u) << "saved without a group";
}

// More than 255 conditions keep the first 255 and the rest of the record stays readable.
TEST_F(SaveRecords, AConditionCountAbove255IsCappedNotCut)
{
    objHabitation* saved = planetIn(system(0));
    // The count is stored in one byte, where 300 would be cut to 300 - 256 = 44. A reader trusting
    // that number would take the 45th condition for the start of the structures; capping both
    // count and list at 255 keeps them in step.
    for (int i = 0; i < 300; ++i)
        saved->addCondition(findPlanetCondition(i % 2 ? L"dry" : L"windy"));
    saved->setStructureSpace(1);
    // The structures follow the conditions in the record, so reading this one back shows that the
    // reader was still in the right place.
    saved->addStructure(FakeDesign::as(mine));
    writeFile(saveFileCurrentVersion, [&](SaveFileWriter& out) { saved->saveOwnPart(out); });
    objHabitation* loaded = planetIn(system(1));
    auto in = open();
    loaded->loadOwnPart(*in);
    EXPECT_EQ(loaded->getConditions().size(), 255u);
    EXPECT_EQ(loaded->getStructureTotal(), 1u);
    EXPECT_EQ(in->bytesLeft(), 0u);
}

TEST_F(SaveRecords, APlanetFromBeforeVersion38ReadsTheShortPopulationLayout)
{
    // Laid out by hand, since the saving code writes the current layout. The floats all differ,
    // residents 6 and population 6.5 included, so two fields read in the wrong order cannot pass.
    writeFile(37, [&](SaveFileWriter& out) {
        writeSaveByte(1, out);          // uses the governor
        out.write(6.f);                 // residents
        out.write(6.5f);                // population
        out.write(2.f);                 // structure space
        writeFloats4({-1.f, 0.5f, 9.f, 0.f}, out); // abandonment, pending space, maximum population, unused
        writeSaveByte(0, out);          // flags: no governor type (and no governor bit in this version)
        writeCommonStringRef(L"barren", out);
        writeSaveByte(0, out);          // conditions
        out.write(uint16_t(0));         // structures
        out.write(uint32_t(0));         // the old four bytes
    });
    objHabitation* loaded = planetIn(system(1));
    auto in = open();
    loaded->loadOwnPart(*in);
    // In this version the governor setting comes from the record's first byte, not from the flags,
    // which are 0 here.
    EXPECT_TRUE(loaded->usesGovernor());
    EXPECT_FLOAT_EQ(loaded->getResidents(), 6.f);
    EXPECT_FLOAT_EQ(loaded->getPopulation(), 6.5f);
    EXPECT_FLOAT_EQ(loaded->getStructureSpace(), 2.f);
    EXPECT_FLOAT_EQ(loaded->getPendingSpace(), 0.5f);
    EXPECT_FLOAT_EQ(loaded->getMaxPopulation(), 9.f);
    EXPECT_EQ(*loaded->getPhysicalType()->name, L"barren");
    EXPECT_EQ(in->bytesLeft(), 0u);
}

TEST_F(SaveRecords, AnUnknownPlanetTypeGivesARandomOneAndAShortFileFails)
{
    // The name must be in the common strings for a reference to it to be written, yet no planet
    // type bears it.
    internCommonString(L"vanished");
    writeFile(saveFileCurrentVersion, [&](SaveFileWriter& out) {
        writeFloats8({1, 1, 1, -1, 0, 0, 0, 0}, out);
        writeSaveByte(0, out);
        writeCommonStringRef(L"vanished", out);
        writeSaveByte(0, out);
        // The count promises a structure that has no bytes behind it, so the reader meets the end
        // of the file, which is error code 4.
        out.write(uint16_t(1)); // one structure, then the file ends
    });
    objHabitation* loaded = planetIn(system(1));
    auto in = open();
    try {
        loaded->loadOwnPart(*in);
        FAIL() << "a cut record must not load";
    } catch (const SaveFileError& error) {
        EXPECT_EQ(error.code, 4);
    }
    // The type stands earlier in the record than the structures, so it has already been chosen
    // when the load fails; the planet still exists and can be asked for it.
    EXPECT_NE(loaded->getPhysicalType(), nullptr);
    EXPECT_NE(loaded->getPhysicalType(), placeholderPlanetType()) << "one of the loaded types";
}

// A ship's record names its design by its owner and its place in the owner's design table.
class ShipRecords : public SaveRecords {
protected:
    objHulled* shipOf(FakeLayout& layout)
    {
        auto* ship = new objHulled(nullptr, empires.one(), FakeDesign::as(&layout));
        ship->setParent(system(0));
        return ship;
    }
    objHulled* loadShip()
    {
        // Built without an owner or a design: the record names the design, and loading fills in
        // the hull and subsystems.
        auto* ship = new objHulled(nullptr, 0, objHulled::Loading{});
        // The AI has to be there before the load, because the load tells it about the new design;
        // the round-trip test counts exactly one such call.
        ship->setObjectAI(orders.createUnitAI(ship));
        ship->setParent(system(1));
        auto in = open();
        try {
            ship->loadOwnPart(*in);
        } catch (...) {
            // A ship that failed halfway is removed from its system before the error goes on to
            // the test, which then has nothing to clean up.
            ship->kill(true);
            throw;
        }
        return ship;
    }
};

TEST_F(ShipRecords, AShipComesBackWithItsSystemsAndTimers)
{
    FakeLayout& layout = layoutOf({mine, gun});
    layout.owner = empires.one();
    // The index must match the layout's place in `designTable` below: the record stores this
    // number, and the load looks the design up with it.
    layout.index = 0;
    design.designTable = {&layout};
    objHulled* saved = shipOf(layout);
    saved->getSubSystem(0)->state = SS_Destroyed;
    saved->getSubSystem(0)->HP = 0;
    // Changes to the gun's second value and to the second of its effector states show that both
    // the plain fields and the whole array of states are saved. Unlike the planet's structures,
    // the ship's gun must get its effector values back.
    saved->getSubSystem(1)->val2 = 3;
    saved->getSubSystem(1)->effectorStates[1].val1 = 0.75f;
    // Lets the ship run briefly before it is saved, so its retarget time is compared after some
    // play and not straight after construction.
    advance(saved, 0.05f);
    writeFile(saveFileCurrentVersion, [&](SaveFileWriter& out) { saved->saveOwnPart(out); });
    objHulled* loaded = loadShip();
    EXPECT_EQ(loaded->getHull(), saved->getHull());
    EXPECT_EQ(loaded->getSubSystem(0)->state, SS_Destroyed);
    EXPECT_FLOAT_EQ(loaded->getSubSystem(1)->HP, 10.f);
    EXPECT_FLOAT_EQ(loaded->getSubSystem(1)->val2, 3.f);
    EXPECT_FLOAT_EQ(loaded->getSubSystem(1)->effectorStates[1].val1, 0.75f);
    // The weapon count is 1 because, of the two subsystems, only the gun counts as a weapon.
    EXPECT_EQ(loaded->getWeaponCount(), 1u);
    EXPECT_FLOAT_EQ(loaded->getRetargetTime(), saved->getRetargetTime());
    EXPECT_EQ(FakeOrders::of(loaded->getAI())->designChanges, 1);
    EXPECT_EQ(loaded->getSearchDepth(), 1);
}

TEST_F(ShipRecords, BadDesignReferencesAndEffectorCountsFail)
{
    FakeLayout& layout = layoutOf({gun});
    layout.owner = empires.one();
    objHulled* ship = shipOf(layout);
    try {
        // The layout has an owner but is in no design table yet, so the writer has no number to
        // store and must throw instead of writing a reference that nothing could resolve.
        writeFile(saveFileCurrentVersion, [&](SaveFileWriter& out) { ship->saveOwnPart(out); });
        FAIL() << "a design outside its owner's table cannot be named";
    } catch (const SaveFileError& error) {
        EXPECT_EQ(std::string(error.message), "Bad Ship Hull reference");
    }
    layout.index = 0;
    design.designTable = {&layout};
    // Written once, with the design in its table and two effectors on the gun. Both cases below
    // load this same file and change only the world it is loaded into.
    writeFile(saveFileCurrentVersion, [&](SaveFileWriter& out) { ship->saveOwnPart(out); });
    struct Case {
        std::function<void()> change;
        const char* message;
    } cases[] = {
        {[&] { design.designTable.clear(); }, "Bad Ship Hull"},
        {[&] { gun->effectors.resize(3); }, "Effector data mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        c.change();
        try {
            loadShip();
            FAIL() << c.message;
        } catch (const SaveFileError& error) {
            // Code 5 marks content that does not fit, as against 4 for a file that ends too soon.
            EXPECT_EQ(error.code, 5);
            EXPECT_EQ(std::string(error.message), c.message);
        }
        // Both changes are undone after each case. Without the table restored, the second case
        // would stop at the missing design and never reach the effector check.
        design.designTable = {&layout};
        gun->effectors.resize(2);
    }
}

} // namespace
