// Finishing working layouts into an empire's table as design scripts do: names, revisions, refusals and the log.
#include "design/internal/active_hull.h"
#include "design/empire_designs.h"
#include "tests/design/hull_fixture.h"
#include "script/utility_text.h"
#include "tests/support/log_capture.h"

using namespace qvtest;

namespace {

class Finishing : public HullTest {
protected:
    void TearDown() override
    {
        for (hull_list* design : owner.designs)
            design->drop();
        owner.designs.clear();
        HullTest::TearDown();
    }
    LogCapture log;
};

TEST_F(Finishing, NamesAreCleanedOfPathAndLineCharacters)
{
    EXPECT_EQ(hullNameText(L"a/b\\c|d#e\nf\rg\th"), L"a-b-c-d+e f g h");
    hull_list* made = finalizeLayout(basic(), hullNameText(L"../Mk #2"), owner);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, L"..-Mk +2");
    EXPECT_EQ(designNamed(&owner, L"..-Mk +2"), made);
    EXPECT_EQ(designIndexOf(made), 0);
}

TEST_F(Finishing, ASecondDesignOfANameIsItsRevision)
{
    hull_list* first = finalizeLayout(basic(), L"Lancer", owner);
    hull_list* second = finalizeLayout(basic(2), L"Lancer", owner);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->revision, 2);
    EXPECT_TRUE(first->obsolete);
    EXPECT_EQ(first->supercededBy, second);
    EXPECT_EQ(designNamed(&owner, L"Lancer"), second);
    EXPECT_EQ(first->getLatestRevision(), second);
    EXPECT_EQ(owner.designs.size(), 2u) << "ships of the old design still name it";
}

TEST_F(Finishing, ARefusedLayoutIsLoggedAndChangesNothing)
{
    hullDraft draft = basic();
    draft.entries[1].scale = 2;
    EXPECT_EQ(finalizeLayout(draft, L"Bloated", owner), nullptr);
    EXPECT_TRUE(owner.designs.empty());
    EXPECT_NE(log.text().find("Attempted to create invalid hull 'Bloated'\n Error: #LEE_Space"), std::string::npos)
        << log.text();
}

TEST_F(Finishing, ADesignAlreadyReplacedCannotBeReplacedAgain)
{
    hull_list* first = finalizeLayout(basic(), L"Lancer", owner);
    hull_list* newer = finalizeLayout(basic(), L"Lancer Mk2", owner);
    first->supercededBy = newer; // revised under another name by the empire
    EXPECT_EQ(finalizeLayout(basic(), L"Lancer", owner), nullptr);
    EXPECT_NE(log.text().find("Unable to replace designs that are already updated to a new design"),
              std::string::npos)
        << log.text();
    EXPECT_EQ(owner.designs.size(), 2u);
}

} // namespace
