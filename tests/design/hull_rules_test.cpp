// Building designs from working layouts: every rule a layout can break and the text it is refused with, the room
// parts take, links, tags, roles, orders, and the checks an unchecked build still makes.
#include <functional>

#include "design/hull_errors.h"
#include "design/internal/design_state.h"
#include "tests/design/hull_fixture.h"

using namespace qvtest;

namespace {

using Rules = HullTest;

// The text a layout is refused with, or "" when it is accepted.
std::wstring refusal(const hullDraft& draft, empire* owner, bool unchecked = false)
{
    // A broken rule reaches the caller only as an exception, so a constructor that returns means
    // the layout was accepted. The room refusal, a hullSpaceError, arrives through this same
    // catch.
    try {
        DesignHolder made{new hull_list(draft, owner, unchecked)};
    } catch (const hullCreationError& error) {
        return error.text;
    }
    return L"";
}

// Each case starts from a fresh copy of the plain layout and spoils it in one way, so the expected
// text can be tied to that change.
TEST_F(Rules, EachBrokenRuleGivesItsText)
{
    SubSystemDef* plate = part(L"Plate", {L"Armor"});
    // The plain layout already holds a part tagged Engine, so adding this one is enough to break
    // its restriction.
    SubSystemDef* loner = part(L"Loner", {L"Restrict:Engine"});
    SubSystemDef* needy = part(L"Needy", {L"Require:Weapon"});
    const struct {
        const char* what;
        std::function<void(hullDraft&)> change;
        std::wstring text;
    } cases[] = {
        {"a hull scale of 0.0001", [](hullDraft& d) { d.scale = 0.0001f; }, L"#LEE_Small"},
        {"a hull scale below the game's minimum",
         [](hullDraft& d) {
             // The limits are global state, not part of the draft, so they outlast the lambda. The
             // scale of 0.4 is under this minimum but well above the size that gives #LEE_Small.
             designState.hullScaleLimits.hullMin = 0.5f;
             d.scale = 0.4f;
         },
         L"#LEE_LimitScale"},
        {"a hull scale above the game's maximum",
         [](hullDraft& d) {
             designState.hullScaleLimits.hullMax = 2;
             d.scale = 2.5f;
         },
         L"#LEE_LimitScale"},
        {"no parts", [](hullDraft& d) { d.entries.clear(); }, L"#LEE_SubSys"},
        {"a part scaled above the limit", [](hullDraft& d) { d.entries[1].scale = 4.5f; }, L"#LEE_Scale"},
        {"a part scaled below the limit", [](hullDraft& d) { d.entries[1].scale = 0.2f; }, L"#LEE_Scale"},
        {"two links to one part",
         [&](hullDraft& d) {
             // Both new entries link to entry 0, and a part can be the target of one link only.
             d.entries.push_back({plate, 0.25f, {}, 0});
             d.entries.push_back({plate, 0.25f, {}, 0});
         },
         L"#LEE_MultiLink"},
        {"a link from a part that is linked to",
         [&](hullDraft& d) {
             // Entry 0 marks entry 1 as linked to before entry 1's own link to entry 2 is met. The
             // order matters: a part whose own link was met first may still become a target.
             d.entries[0].link = 1;
             d.entries[1].link = 2;
             // The plain layout ends at index 1, so this entry gives the link to 2 a real target.
             d.entries.push_back({plate, 0.25f, {}, -1});
         },
         L"#LEE_MultiLink"},
        {"a part the owner has not researched",
         [&](hullDraft& d) { d.entries.push_back({gun, 0.25f, {}, -1}); }, L"Gun part#LEE_Unlocked"},
        {"a part that cannot go with the engine",
         [&](hullDraft& d) { d.entries.push_back({loner, 0.25f, {}, -1}); }, L"#LEE_Restricted"},
        {"a part without the part it needs",
         [&](hullDraft& d) { d.entries.push_back({needy, 0.25f, {}, -1}); }, L"#LEE_Required"},
        {"two hulls", [&](hullDraft& d) { d.entries.push_back({hull, 0.25f, {}, -1}); }, L"#LEE_OneHull"},
        {"no hull", [](hullDraft& d) { d.entries.erase(d.entries.begin()); }, L"#LEE_Hull"},
        {"too little room", [](hullDraft& d) { d.entries[1].scale = 1.1f; }, L"#LEE_Space"},
    };
    for (const auto& c : cases) {
        // Puts back the limits that an earlier case may have narrowed, so that no case depends on
        // its place in the table.
        designState.hullScaleLimits = HullScaleLimits();
        hullDraft draft = basic();
        c.change(draft);
        EXPECT_EQ(refusal(draft, &owner), c.text) << c.what;
    }
    // The control run: without it, a fault in the plain layout could pass for the effect of a
    // change.
    designState.hullScaleLimits = HullScaleLimits();
    EXPECT_EQ(refusal(basic(), &owner), L"") << "the plain layout itself is fine";
}

TEST_F(Rules, TheFirstBrokenRuleWins)
{
    hullDraft draft = basic(0.0001f);
    draft.entries.erase(draft.entries.begin()); // no hull either
    EXPECT_EQ(refusal(draft, &owner), L"#LEE_Small");
    draft.scale = 1;
    // The gun is also locked, as no Level is set, and it overfills the hull, which is still
    // missing. The part's scale is reported ahead of all three.
    draft.entries.push_back({gun, 9.f, {}, -1}); // badly scaled before it is found locked
    EXPECT_EQ(refusal(draft, &owner), L"#LEE_Scale");
}

TEST_F(Rules, TheHullScaleEdgesAndNoMaximumByDefault)
{
    // A scale of 0.0001 is refused, so this pins the edge from the other side. Part scales are
    // relative to the hull's, so the engine still fits.
    hullDraft draft = basic(0.00011f);
    EXPECT_EQ(refusal(draft, &owner), L"") << "just above the smallest hull";
    draft.scale = 1000;
    EXPECT_EQ(refusal(draft, &owner), L"") << "no maximum unless the game sets one";
}

TEST_F(Rules, RoomIsTheHullsSizeWithATenthOfAPercentToSpare)
{
    hullDraft draft = basic();
    // Only the engine counts here: the hull entry has scale 1 yet uses none of the room, or the
    // total would be 2.001.
    draft.entries[1].scale = 1.001f;
    EXPECT_EQ(refusal(draft, &owner), L"") << "0.1 % over is accepted";
    draft.entries[1].scale = 1.0012f;
    // Caught here and not through refusal(), because the amounts used and available are needed as
    // well as the text.
    try {
        DesignHolder made{new hull_list(draft, &owner, false)};
        FAIL() << "a design with too little room was built";
    } catch (const hullSpaceError& error) {
        EXPECT_EQ(error.text, L"#LEE_Space");
        EXPECT_FLOAT_EQ(error.used, 1.0012f);
        EXPECT_FLOAT_EQ(error.available, 1.f);
    }
    EXPECT_EQ(refusal(draft, &owner, true), L"") << "unchecked designs skip the room";
}

TEST_F(Rules, ArmourAndWhatANegatingPartLinksToTakeNoRoom)
{
    SubSystemDef* plate = part(L"Plate", {L"Armor"});
    SubSystemDef* folder = part(L"Folder", {L"NegatesSpace"});
    folder->alterHooks.emplace_back();
    hullDraft draft = basic();
    draft.entries[1].scale = 1;                            // the engine fills the hull
    draft.entries.push_back({plate, 2.f, {1, 0}, -1});     // armour
    draft.entries.push_back({folder, 0.25f, {1, 1}, 4});   // folds the part below it away; takes no room either?
    draft.entries.push_back({engine, 0.5f, {1, -1}, -1});  // linked to by the folder
    EXPECT_EQ(refusal(draft, &owner), L"#LEE_Space") << "the folder itself takes room";
    // Now 0.75 for the engine and 0.25 for the folder fill the room of 1 exactly. Counting either
    // the plate's 2 or the linked engine's 0.5 would refuse the layout.
    draft.entries[1].scale = 0.75f;
    DesignHolder made{new hull_list(draft, &owner, false)};
    EXPECT_EQ(made.design->slots[3].link, 4);
    // One field serves both directions: 0 and up is the slot linked to, -1 is no link, and -2
    // minus the source marks a target. Here -5 decodes as -2 - (-5) = 3.
    EXPECT_EQ(made.design->slots[4].link, -2 - 3) << "coded: slot 3 links to it";
    // linkedSlot follows outgoing links only, so a coded target such as slot 4 reports -1, as an
    // unlinked slot would.
    EXPECT_EQ(made.design->linkedSlot(3), 4);
    EXPECT_EQ(made.design->linkedSlot(4), -1);
}

TEST_F(Rules, ALinkToAPartThatLinksOnIsAccepted)
{
    hullDraft draft = basic();
    draft.entries.push_back({engine, 0.25f, {}, -1});
    draft.entries[0].link = 2; // entry 0 links to entry 2
    // Entry 0 already holds its own link when this one is met, so the back mark is not written
    // over it. Slot 0 therefore shows nothing of being a target.
    draft.entries[1].link = 0; // and entry 1, met later, to entry 0
    DesignHolder made{new hull_list(draft, &owner, false)};
    EXPECT_EQ(made.design->slots[0].link, 2) << "its own link stands";
    EXPECT_EQ(made.design->slots[1].link, 0);
    EXPECT_EQ(made.design->slots[2].link, -2 - 0);
}

TEST_F(Rules, TagsRoleMassAndTheOwnersValues)
{
    part(L"Tagged", {L"Restrict:Colonizer", L"Require:Engine", L"CargoBay"});
    // Level 2 unlocks the gun, which needs at least 1, and makes the last factor of its damage 1 +
    // 2 = 3.
    armory.set(L"Level", 2);
    hullDraft draft = basic(4);
    draft.entries.push_back({findSubSystemDef(L"Tagged"), 0.25f, {}, -1});
    draft.entries.push_back({gun, 0.25f, {1, 0}, -1});
    DesignHolder made{new hull_list(draft, &owner, false)};
    const hull_list& d = *made.design;
    EXPECT_TRUE(d.hasTag(L"Restrict:Colonizer"));
    EXPECT_FALSE(d.hasTag(L"Require:Engine")) << "requirements are not tags of a new design";
    EXPECT_EQ(d.roleCode, 5) << "engine and weapon";
    // The sum is 4 * 2 = 8 and includes the hull part's own 1, which the room check leaves out.
    EXPECT_FLOAT_EQ(float(d.mass), 4 * (1 + 0.5f + 0.25f + 0.25f)) << "Mass defaults to Size, the scale times the hull's";
    // The formula sees the scale times the hull's, 4 * 0.25 = 1, giving 1 * 2 * 3 = 6, while the
    // instance's own scale stays at 0.25.
    EXPECT_FLOAT_EQ(d.slots[3].instance->value(L"Damage"), 4 * 0.25f * 2 * 3) << "the owner's technology level";
    EXPECT_FLOAT_EQ(d.slots[3].instance->scale, 0.25f);
    EXPECT_EQ(owner.formulaSpaces.space(L"Object"), nullptr) << "the build's variables are gone";
    EXPECT_FLOAT_EQ(d.scale(), 4);
}

// The rows fix the precedence. Engine with weapon gives 6 with a bay and 5 without, whatever the
// colonizer and cargo flags say. With an engine but no weapon, colonizer (4) beats bay (2), which
// beats cargo (1).
TEST_F(Rules, RoleCodesFollowTheTags)
{
    const struct {
        bool engine, weapon, bay, colonizer, cargo;
        int32_t code;
    } cases[] = {
        {false, true, false, false, false, 7}, {false, false, true, true, true, 3}, {true, true, true, false, false, 6},
        {true, true, false, true, true, 5},    {true, false, true, true, true, 4},  {true, false, true, false, true, 2},
        {true, false, false, false, true, 1},  {true, false, false, false, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roleCodeFor(c.engine, c.weapon, c.bay, c.colonizer, c.cargo), c.code) << c.code;
}

TEST_F(Rules, UncheckedBuildsStillRefuseScalesLinksAndTagRules)
{
    hullDraft empty;
    // An empty layout gives #LEE_SubSys in a checked build; unchecked, it becomes a design with no
    // parts.
    DesignHolder bare{new hull_list(empty, &owner, true)};
    EXPECT_EQ(bare.design->subsystemCount(), 0u);
    EXPECT_TRUE(bare.design->tags.empty());
    hullDraft locked = basic();
    // No Level is set, so the gun's availability formula fails and a checked build would refuse
    // it.
    locked.entries.push_back({gun, 0.25f, {}, -1});
    locked.entries.push_back({hull, 0.25f, {}, -1});
    locked.entries.erase(locked.entries.begin());
    EXPECT_EQ(refusal(locked, &owner, true), L"") << "availability, hull count and hull are skipped";
    hullDraft scaled = basic();
    scaled.entries[1].scale = 5;
    EXPECT_EQ(refusal(scaled, &owner, true), L"#LEE_Scale");
    hullDraft linked = basic();
    // The link field of a target can code a single source, so a second link to entry 0 is refused
    // here too.
    linked.entries.push_back({engine, 0.25f, {}, 0});
    linked.entries.push_back({engine, 0.25f, {}, 0});
    EXPECT_EQ(refusal(linked, &owner, true), L"#LEE_MultiLink");
}

TEST_F(Rules, ExplicitOrdersReplaceOrFollowTheDerivedOnes)
{
    DesignOrder work;
    work.type = 7;
    work.arguments[0] = {1, L"Metals", 0, false};
    hullDraft draft = basic();
    // With appendOrders left unset, the given list stands alone, so the whole list can be
    // compared.
    draft.orders = {work};
    DesignHolder replaced{new hull_list(draft, &owner, false)};
    EXPECT_EQ(replaced.design->orders, draft.orders);
    draft.appendOrders = true;
    DesignHolder appended{new hull_list(draft, &owner, false)};
    // Only the last order is compared, so the test does not depend on how many orders are derived
    // from the parts.
    EXPECT_EQ(appended.design->orders.back(), work);
}

TEST_F(Rules, WithoutAnOwnerTheDesignBelongsToThePlaceholder)
{
    DesignHolder made{new hull_list(basic(), nullptr, false)};
    // Stops the test on null, since the next line reads through the pointer. A design built
    // without an owner still gets an empire object, one whose isValid() is false.
    ASSERT_NE(made.design->owner, nullptr);
    EXPECT_FALSE(made.design->owner->isValid());
}

} // namespace
