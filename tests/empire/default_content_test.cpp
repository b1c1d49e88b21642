// The game's own empire names, colours and resources load without an error line and give what a game needs.
#include <set>

#include "empire/internal/empire_pools.h"
#include "empire/resources.h"
#include "tests/empire/empire_fixture.h"
#include "tests/universe/universe_fixture.h"

namespace qvtest {
namespace {

// The repository is the working folder while it lives, as the program's folder is the game's.
class InSourceFolder : public ::testing::Test {
protected:
    // The old folder is stored before the switch, and the destructor returns to it because the
    // working folder belongs to the whole process. Relative paths such as "Game
    // Data/resources.xml" resolve only while this object lives.
    InSourceFolder() : previous(std::filesystem::current_path()) { std::filesystem::current_path(sourceDir()); }
    ~InSourceFolder() override { std::filesystem::current_path(previous); }
    std::filesystem::path previous;
    LogCapture log;
};

TEST_F(InSourceFolder, EveryEmpireOfAFullGameGetsItsOwnNameAndColour)
{
    GameEmpires game;
    std::set<std::wstring> names;
    std::set<uint32_t> colours;
    // The count of empires ends the loop, not the id. One place is already taken by the special
    // empire, so maxEmpires - 1 are added.
    for (int id = 1; getEmpireCount() < maxEmpires; ++id) {
        empire* e = addEmpire(id);
        names.insert(e->name);
        colours.insert(e->color);
    }
    // A set drops repeats, so a name or colour given out twice would make it smaller than the
    // number of empires added.
    EXPECT_EQ(names.size(), size_t(maxEmpires - 1));
    EXPECT_EQ(names.count(L"---"), 0u);
    EXPECT_EQ(colours.size(), size_t(maxEmpires - 1));
    EXPECT_EQ(colours.count(getEmpireByID(specialEmpireID)->color), 0u) << "space has a colour of its own";
    EXPECT_EQ(log.text().find("EmpireColors.txt("), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("Could not read"), std::string::npos) << log.text();
}

TEST_F(InSourceFolder, TheResourcesAreTransferableCargoButDamage)
{
    loadResources("Game Data/resources.xml");
    EXPECT_EQ(log.text(), "");
    for (const wchar_t* name : {L"Metals", L"Electronics", L"AdvParts", L"Food", L"Fuel", L"Ammo", L"Workers"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        const cargoData* d = getResourceDescriptor(name);
        // Getting the default descriptor would mean that the file gave no record for this name.
        ASSERT_NE(d, defaultResourceDescriptor());
        EXPECT_TRUE(d->canBeCargo);
        EXPECT_TRUE(d->canTransfer);
        EXPECT_GT(d->recycle, 0.f);
        EXPECT_LE(d->recycle, 1.f);
    }
    const cargoData* damage = getResourceDescriptor(L"Damage");
    ASSERT_NE(damage, defaultResourceDescriptor());
    EXPECT_FALSE(damage->canBeCargo);
    EXPECT_FALSE(damage->canTransfer);
    // The seven cargo resources and Damage; one added to the file has to be added to this test
    // too.
    EXPECT_EQ(getResourceCount(), 8u);
    clearResources();
}

} // namespace
} // namespace qvtest
