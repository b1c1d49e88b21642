// Subsystem definitions: ids from the names' UTF-16 units, the registry's order, completion, and the build test
// on planets and on everything else.
#include "empire/empire_design_link.h"
#include "design/design_universe_link.h"
#include "design/subsystem.h"
#include "tests/design/subsystems_fixture.h"
#include "universe/design_link.h"
#include "universe/habitation.h"

using namespace qvtest;

namespace {

class SubSystemDefs : public SubSystemsTest {
protected:
    void SetUp() override
    {
        SubSystemsTest::SetUp();
        installUniverseDesignLink();
    }
    void TearDown() override
    {
        SubSystemsTest::TearDown();
        designLink.install(nullptr);
        // The empire library's half goes with it: an empire freed later gives its designs back through
        // the link above, so a layout made through the other half alone would never be freed.
        empireDesigns.install(nullptr);
    }
    objHabitation* makePlanet()
    {
        if (!galaxy)
            makeGalaxy({{0, 0, 0}});
        auto* planet = new objHabitation(nullptr, nullptr);
        planet->setParent(galaxy->getSystem(0));
        planet->setStructureSpace(10);
        return planet;
    }
};

uint32_t bytes(unsigned b0, unsigned b1, unsigned b2, unsigned b3) { return b0 | b1 << 8 | b2 << 16 | b3 << 24; }

TEST(SubSystemIds, AreTheLowBytesOfTheNamesUtf16Units)
{
    const struct {
        const wchar_t* name;
        uint32_t id;
    } cases[] = {
        {L"", 0},
        {L"Ab", bytes('A', 'b', 0, 0)},
        {L"Hull", bytes('H', 'u', 'l', 'l')},
        {L"Armor", bytes('A', 'r', 'r', 'o')},
        {L"\u0141ad", bytes(0x41, 'a', 'd', 0)},                  // only the low byte of U+0141
        {L"\U0001F680xyz", bytes(0x3D, 0x80, 'z', 'y')},           // a surrogate pair is two units
        {L"ab\U0001F680", bytes('a', 'b', 0x3D, 0x80)},            // four units, in order
    };
    for (const auto& c : cases)
        EXPECT_EQ(subSystemIdOf(c.name), c.id) << std::hex << subSystemIdOf(c.name);
}

// The same files give the same ids on every run, whatever the order of loading before a collision.
TEST_F(SubSystemDefs, IdsAreStableAcrossRunsAndCollisionsMoveUp)
{
    const char* file = "System: Armor\nSystem: Arxxror\nSystem: Hull\n";
    loadSubSystems(file);
    const uint32_t armor = def(L"Armor").ID, second = def(L"Arxxror").ID, hull = def(L"Hull").ID;
    EXPECT_EQ(armor, subSystemIdOf(L"Armor"));
    EXPECT_EQ(second, armor + 1);
    EXPECT_EQ(findSubSystemDefByID(second), &def(L"Arxxror"));
    clearSubSystemDefs();
    loadSubSystems(file);
    EXPECT_EQ(def(L"Armor").ID, armor);
    EXPECT_EQ(def(L"Arxxror").ID, second);
    EXPECT_EQ(def(L"Hull").ID, hull);
    loadSubSystems("System-Override: Armor\n");
    EXPECT_EQ(def(L"Armor").ID, armor) << "an override keeps the id";
}

TEST_F(SubSystemDefs, TheListIsInUnitOrderNotLoadOrder)
{
    loadSubSystems("System: armor\nSystem: Zeta\nSystem: Armor\n");
    ASSERT_EQ(getSubSystemDefCount(), 3u);
    EXPECT_EQ(getSubSystemDef(0), &def(L"Armor"));
    EXPECT_EQ(getSubSystemDef(1), &def(L"Zeta"));
    EXPECT_EQ(getSubSystemDef(2), &def(L"armor")) << "names that differ in case are different definitions";
    EXPECT_EQ(getSubSystemDef(3), nullptr);
    EXPECT_EQ(findSubSystemDefIndex(L"Zeta"), 1);
    EXPECT_EQ(findSubSystemDefIndex(L"zeta"), -1);
}

TEST_F(SubSystemDefs, CompletionRunsOncePerDefinition)
{
    loadSubSystems("System: A\nProvides: Pair with A[1]\n");
    EXPECT_NE(log.text().find("A missing effect value entry: B\n"), std::string::npos);
    loadSubSystems("System: B\n");
    EXPECT_EQ(log.text().find("missing effect value"), std::string::npos) << "A was completed by its own file";
    EXPECT_TRUE(def(L"B").completed);
    EXPECT_EQ(def(L"A").values.size(), 4u) << "the standard values are added once";
}

struct BuildCase {
    const wchar_t* candidate;
    const wchar_t* existing; // already on the planet, or null
    bool onPlanet, onShip;
};

TEST_F(SubSystemDefs, TheBuildTestKeepsStructuresOnPlanets)
{
    loadSubSystems("System: Gun\nTags: Weapon\n"
                   "System: Hidden\nTags: NoManualBuild\n"
                   "System: Mine\nTags: Structure\n"
                   "System: Capital\nTags: Structure, Unique, Seat\n"
                   "System: Palace\nTags: Structure, Unique:Seat\n"
                   "System: HiddenMine\nTags: Structure, NoManualBuild\n");
    const BuildCase cases[] = {
        {L"Gun", nullptr, false, true},          {L"Hidden", nullptr, false, false},
        {L"Mine", nullptr, true, false},         {L"Mine", L"Mine", true, false},
        {L"Capital", nullptr, true, false},      {L"Capital", L"Capital", false, false},
        {L"Palace", L"Capital", false, false},   {L"Palace", L"Palace", true, false},
        {L"Palace", L"Mine", true, false},       {L"HiddenMine", nullptr, false, false},
    };
    for (const BuildCase& c : cases) {
        objHabitation* planet = makePlanet();
        if (c.existing)
            planet->addStructure(&def(c.existing));
        auto* ship = new CountingObject();
        EXPECT_EQ(def(c.candidate).canBuildOn(planet), c.onPlanet) << c.candidate << " beside " << (c.existing ? 1 : 0);
        EXPECT_EQ(def(c.candidate).canBuildOn(ship), c.onShip) << c.candidate;
        ship->kill(true);
    }
}

} // namespace
