// The empire list: lookups that never fail, the special and placeholder empires, mask bits, and the limits on
// how many empires and which IDs are listed.
#include "empire/internal/empire_pools.h"
#include "tests/empire/empire_fixture.h"

namespace qvtest {
namespace {

TEST(EmpireRegistry, LookupsNeverFail)
{
    GameEmpires game;
    empire* aurora = game.add(44, L"Aurora");
    ASSERT_NE(aurora, nullptr);
    // IDs are cut to their low byte: 300 is 256 + 44 and finds Aurora, and -1 becomes 255.
    struct Case {
        int id;
        empire* expected;
    } cases[] = {
        {44, aurora},
        {300, aurora},                  // only the low byte counts
        {-1, getEmpireByID(255)},       // the special empire
        {7, invalidEmpire()},           // nobody has it
        {noEmpireID, invalidEmpire()},  // the placeholder is never listed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(getEmpireByID(c.id), c.expected);
    }
    EXPECT_EQ(findEmpireByName(L"Aurora"), aurora);
    EXPECT_EQ(findEmpireByName(L"aurora"), invalidEmpire()) << "names compare with their case";
    // A lookup by index gives null outside the list, unlike the lookups by ID and by name, which
    // give the placeholder.
    EXPECT_EQ(getEmpire(getEmpireCount()), nullptr);
    EXPECT_EQ(getEmpire(-1), nullptr);
    EXPECT_EQ(invalidEmpire()->name, L"INVALID");
    EXPECT_FALSE(invalidEmpire()->isValid());
}

TEST(EmpireRegistry, TheSpecialEmpireOwnsSpaceAndMeetsEveryone)
{
    GameEmpires game;
    empire* space = getEmpireByID(specialEmpireID);
    // A failed lookup returns the placeholder and not null, so comparing with the placeholder is
    // the way to tell that the empire is really listed.
    ASSERT_NE(space, invalidEmpire());
    EXPECT_EQ(space->name, L"#NM_Space");
    EXPECT_EQ(space->emperor.getName(), L"#NM_Nature");
    EXPECT_FALSE(space->isValid());
    EXPECT_TRUE(space->isReserved());
    EXPECT_EQ(space->getMask(), 1u);
    EXPECT_EQ(space->getMetMask(), 0xFFFFFFFFu);
    EXPECT_EQ(getSpecialEmpireMask(), 1u);
    EXPECT_EQ(invalidEmpire()->ID, noEmpireID);
    EXPECT_EQ(invalidEmpire()->name, L"INVALID");
}

TEST(EmpireRegistry, NewEmpiresTakeTheNextMaskBitAndHaveMetSpace)
{
    GameEmpires game;
    empire* first = game.add(1, L"First");
    empire* second = game.add(2, L"Second");
    // The special empire holds bit 1, so the first two added get 2 and 4.
    EXPECT_EQ(first->getMask(), 2u);
    EXPECT_EQ(second->getMask(), 4u);
    EXPECT_EQ(first->visibilityMask.load(), 2u);
    EXPECT_EQ(second->getMetMask(), 4u | 1u) << "itself and the special empire";
    EXPECT_FALSE(second->hasMet(first));
    // An empire is its own ally without any setting, while the enemy test reads the mask alone, so
    // its own bit there makes it its own enemy.
    EXPECT_TRUE(first->isAllied(first));
    EXPECT_FALSE(first->isAllied(second));
    EXPECT_FALSE(first->isEnemy(first)) << "unless its own bit is put in its enemy mask";
    first->addEnemy(first);
    EXPECT_TRUE(first->isEnemy(first));
}

TEST(EmpireRegistry, AThirtyThirdEmpireIsRefused)
{
    GameEmpires game;
    // The count includes the special empire, so 31 additions with the IDs 1 to 31 fill the list.
    for (int id = 1; getEmpireCount() < maxEmpires; ++id)
        ASSERT_NE(game.add(static_cast<unsigned char>(id), L"Filler"), nullptr) << "empire " << id;
    EXPECT_EQ(getEmpire(maxEmpires - 1)->getMask(), 0x80000000u) << "the last bit goes to the 32nd";
    EXPECT_EQ(addEmpire(100), nullptr);
    EXPECT_EQ(getEmpireCount(), maxEmpires);
    // This goes straight to registerEmpire, past the check in addEmpire. ID 101 is not in use, so
    // the full list is the reason for the refusal.
    auto* extra = new empire();
    extra->ID = 101;
    EXPECT_FALSE(registerEmpire(extra, false)) << "registration refuses a 33rd as well";
    EXPECT_EQ(getEmpireCount(), maxEmpires);
    delete extra; // a refused empire stays the caller's
}

// A refused ID draws no name, no colour and no mask bit: nothing is made that could leak or shift later masks.
TEST(EmpireRegistry, ADuplicateIdIsRefusedWithoutDrawingAnything)
{
    DataFolder data;
    data.write("Game Data/EmpireNames.txt", "Aurora\nBorealis\nCygnus\n");
    // There are names and colours to spare, so a draw made for a refused empire would show as a
    // smaller pool instead of being hidden by a refill.
    data.write("Game Data/EmpireColors.txt", "FF FF FF FF\nFF 10 10 10\nFF 20 20 20\nFF 30 30 30\n");
    GameEmpires game;
    empire* first = game.add(1, L"First");
    const size_t colours = getEmpireColorPoolSize();
    EXPECT_EQ(addEmpire(1), nullptr);
    // 257 is 256 + 1, so it collides with the empire that has ID 1.
    EXPECT_EQ(addEmpire(257), nullptr) << "the same low byte";
    EXPECT_EQ(getEmpireCount(), 2);
    EXPECT_EQ(getEmpireColorPoolSize(), colours) << "no colour drawn";
    // Registration must check the ID by itself as well. The twin is never listed, so the test
    // deletes it.
    auto* twin = new empire();
    twin->ID = first->ID;
    EXPECT_FALSE(registerEmpire(twin, true));
    EXPECT_EQ(getEmpireByID(1), first);
    EXPECT_EQ(getEmpireCount(), 2);
    delete twin;
    // Had a refused empire used up a bit, Second would get 8 or more instead of 4.
    EXPECT_EQ(game.add(2, L"Second")->getMask(), 4u) << "the refused ones took no mask bit";
}

TEST(EmpireRegistry, ClearingForgetsTheGame)
{
    {
        // The inner scope ends this game before the checks. The player and active pointers have to
        // be cleared with it, or they would point at a deleted empire.
        GameEmpires game;
        empire* player = game.add(1, L"Player", true);
        setPlayerEmpire(player);
        setActiveEmpire(player);
    }
    EXPECT_EQ(getEmpireCount(), 0);
    EXPECT_EQ(getPlayerEmpire(), nullptr);
    EXPECT_EQ(getActiveEmpire(), nullptr);
    GameEmpires next;
    EXPECT_EQ(getEmpireByID(specialEmpireID)->getMask(), 1u) << "mask bits start again";
    EXPECT_EQ(next.add(1, L"Again")->getMask(), 2u);
}

} // namespace
} // namespace qvtest
