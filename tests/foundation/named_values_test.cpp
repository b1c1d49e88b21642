// Named registries, named values and name spaces.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "foundation/named_values.h"

// Names arrive as b, a, c, ab, abc and must each land at their sorted place, where a name that
// begins another comes first, giving a, ab, abc, b, c. The zero sort count shows that the order
// comes from inserting at the right index.
TEST(NamedRegistry, GetOrAddKeepsNameOrderAndTheFlag)
{
    NamedRegistry<float> r;
    getOrAddNamedFloat(r, L"b");
    getOrAddNamedFloat(r, L"a");
    // The value is written while c stands at index 2. Inserting ab and abc later pushes it to
    // index 4, and the value has to move along with its name.
    getOrAddNamedFloat(r, L"c").value = 3;
    getOrAddNamedFloat(r, L"ab");
    getOrAddNamedFloat(r, L"abc");
    ASSERT_EQ(r.size(), 5u);
    EXPECT_TRUE(r.isSorted());
    const wchar_t* expected[] = {L"a", L"ab", L"abc", L"b", L"c"};
    for (size_t i = 0; i < r.size(); ++i)
        EXPECT_EQ(r[i].name, expected[i]);
    EXPECT_EQ(r[0].value, 0.f);
    EXPECT_EQ(r[4].value, 3.f);
    EXPECT_EQ(r.sortCount(), 0u) << "insertions keep the order without sorting";
}

TEST(NamedRegistry, AppendsSortOnceAtTheFirstLookup)
{
    NamedRegistry<float> r;
    for (const wchar_t* n : {L"zeta", L"alpha", L"mid", L"beta"})
        r.append(n, 1.f);
    EXPECT_FALSE(r.isSorted());
    // The sorted order is alpha, beta, mid, zeta, so mid answers 2 although it was appended at
    // index 2 of an unsorted array only by chance; alpha moves from 1 to 0.
    EXPECT_EQ(r.find(L"mid"), 2);
    EXPECT_EQ(r.sortCount(), 1u);
    EXPECT_EQ(r.find(L"alpha"), 0);
    EXPECT_EQ(r.find(L"zz"), -1);
    // A name that merely begins a stored one is no match: "a" sorts just before alpha, and "zz"
    // sorts past the last element.
    EXPECT_EQ(r.find(L"a"), -1);
    EXPECT_EQ(r.sortCount(), 1u);
}

TEST(NamedRegistry, PointerHelpers)
{
    int x = 1, y = 2;
    PtrNamedRegistry<int> r;
    addNamedPtr(std::wstring(L"x"), r, &x);
    addNamedPtr(std::wstring(L"x"), r, &y);
    EXPECT_EQ(findNamedPtr(std::wstring(L"x"), r), &x) << "an existing element keeps its pointer";
    EXPECT_EQ(findNamedPtr(std::wstring(L"zz"), r), nullptr);
    // The slot is a reference into the registry, so an absent name is added with a null pointer
    // and the assignment below changes the stored element itself.
    int*& slot = namedPtrSlot(std::wstring(L"q"), r);
    EXPECT_EQ(slot, nullptr);
    slot = &y;
    EXPECT_EQ(findNamedPtr(std::wstring(L"q"), r), &y);
}

TEST(NamedRegistry, NarrowKeysCompareAsSignedBytes)
{
    // As a signed byte 0xC3 is -61, which sorts before 'Z' (90), 'b' (98) and 'f' (102). An
    // unsigned comparison would put that name last.
    NamedRegistry<int, std::string> r;
    r.getOrAdd("fAutosaveInterval");
    r.getOrAdd("bFakeRotation");
    r.getOrAdd("Zed");
    r.getOrAdd("\xC3\xA9");
    EXPECT_EQ(r[0].name, "\xC3\xA9") << "bytes above 0x7F are negative";
    EXPECT_EQ(r[1].name, "Zed");
    EXPECT_EQ(r[2].name, "bFakeRotation");
}

TEST(NamedRegistry, AssignAllMergesLikeGetOrAddInTurn)
{
    NamedRegistry<float> r;
    for (const wchar_t* n : {L"m", L"c", L"x"})
        r.append(n, 1.f); // unsorted: the merge sorts first
    // The three present names meet four distinct new ones: x is overwritten, while a, ab and b are
    // added, so six elements remain. The name b occurs twice in the batch and ends as 4, not 2.
    r.assignAll({{L"b", 2.f}, {L"x", 5.f}, {L"a", 3.f}, {L"b", 4.f}, {L"ab", 6.f}});
    EXPECT_TRUE(r.isSorted());
    const std::pair<const wchar_t*, float> expected[] = {
        {L"a", 3}, {L"ab", 6}, {L"b", 4}, {L"c", 1}, {L"m", 1}, {L"x", 5}};
    ASSERT_EQ(r.size(), std::size(expected));
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].name, expected[i].first);
        EXPECT_EQ(r[i].value, expected[i].second) << "the later of a repeated name wins; a present name takes it";
    }
    // An empty batch must leave names, values and order as they are.
    r.assignAll({});
    EXPECT_EQ(r.size(), std::size(expected));
    EXPECT_EQ(r.find(L"ab"), 1);
}

namespace {

// A value that counts how often registries move or copy it: the cost of filling a registry.
long long valueMoves = 0;
// Copies and moves, by construction or by assignment, each add one, so the count does not depend
// on which of them a container chooses.
struct CountedValue {
    CountedValue() = default;
    CountedValue(const CountedValue&) { ++valueMoves; }
    CountedValue(CountedValue&&) noexcept { ++valueMoves; }
    CountedValue& operator=(const CountedValue&)
    {
        ++valueMoves;
        return *this;
    }
    CountedValue& operator=(CountedValue&&) noexcept
    {
        ++valueMoves;
        return *this;
    }
};

} // namespace

// Filling a registry with many new names in one batch stays near linear: a getOrAdd per name shifts the array for
// each (about n * n / 2 moves for names that arrive in reverse order, as a save or a file may hand them).
TEST(NamedRegistry, FillingInBulkMovesEachElementOnlyAFewTimes)
{
    const int count = 20000;
    std::vector<NamedVar<CountedValue, std::string>> batch(count);
    for (int i = 0; i < count; ++i)
        batch[size_t(i)].name = "n" + std::to_string(count - i);
    NamedRegistry<CountedValue, std::string> r;
    r.getOrAdd("n5"); // one present name
    // Building the batch and adding the first name are not part of the measurement. The limit is
    // 40 * 20000 = 800000 moves, against about 200 million for one shifting insertion per name.
    valueMoves = 0;
    r.assignAll(std::move(batch));
    EXPECT_EQ(r.size(), size_t(count));
    EXPECT_LT(valueMoves, 40LL * count) << "the bulk fill is near linear in the number of names";
}

TEST(NamedValues, GetSetAndDefaults)
{
    NamedValues v;
    // The 7 shows that a failed get leaves the caller's variable alone.
    float out = 7;
    EXPECT_FALSE(v.get(L"a", out));
    EXPECT_EQ(out, 7);
    v.setDefault(L"a", 1);
    // A default is stored only while the name is absent, so the second one changes nothing; set
    // does overwrite.
    v.setDefault(L"a", 2);
    ASSERT_TRUE(v.get(L"a", out));
    EXPECT_EQ(out, 1);
    v.set(L"a", 5);
    ASSERT_TRUE(v.get(L"a", out));
    EXPECT_EQ(out, 5);
}

TEST(NameSpaces, ChildrenAnswerInNameOrder)
{
    NamedValues traits, techs;
    traits.set(L"Armor", 1);
    techs.set(L"Armor", 2);
    techs.set(L"Speed", 3);
    NameSpaces ns;
    ns.setSpace(&traits, L"Traits");
    ns.setSpace(&techs, L"Techs");
    float out = 0;
    ASSERT_TRUE(ns.get(L"Armor", out));
    EXPECT_EQ(out, 2) << "Techs sorts before Traits";
    // A value set on the name spaces themselves does not hide what a child answers, so the next
    // get still finds the 2 from Techs.
    ns.set(L"Armor", 9);
    ASSERT_TRUE(ns.get(L"Armor", out));
    EXPECT_EQ(out, 2);
    EXPECT_EQ(ns.space(L"Traits"), &traits);
    // A null space under an unknown name is harmless, and under a known name it takes that child
    // out. Armor then comes from Traits, and Speed, which only Techs had, is no longer found.
    ns.setSpace(nullptr, L"Nothing");
    ns.setSpace(nullptr, L"Techs");
    EXPECT_EQ(ns.space(L"Techs"), nullptr);
    ASSERT_TRUE(ns.get(L"Armor", out));
    EXPECT_EQ(out, 1);
    EXPECT_FALSE(ns.get(L"Speed", out));
}
