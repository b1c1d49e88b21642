// The common-string table: one entry per text, sorted by UTF-16 code unit, safe to intern into from many threads.
#include <gtest/gtest.h>

#include "foundation/common_strings.h"
#include "foundation/thread_data.h"
#include "tests/support/test_thread.h"

#include <thread>

namespace {

TEST(CommonStrings, InterningTwiceGivesTheSameEntry)
{
    CommonStringList table;
    const std::wstring* first = table.intern(L"Metals");
    const std::wstring* second = table.intern(std::wstring(L"Met") + L"als");
    EXPECT_EQ(first, second);
    EXPECT_EQ(*first, L"Metals");
    EXPECT_EQ(table.list().size(), 1u);
}

TEST(CommonStrings, IndicesFollowTheSortedOrder)
{
    CommonStringList table;
    EXPECT_EQ(table.find(L"a"), -1) << "empty table";
    for (const wchar_t* text : {L"b", L"a", L"ab"})
        table.intern(text);
    EXPECT_EQ(table.find(L"a"), 0);
    EXPECT_EQ(table.find(L"ab"), 1);
    EXPECT_EQ(table.find(L"b"), 2);
    EXPECT_EQ(table.find(L"c"), -1);
    EXPECT_EQ(table.find(L""), -1);

    table.intern(L"");
    EXPECT_EQ(table.find(L""), 0) << "the empty text sorts first";
    EXPECT_EQ(table.find(L"b"), 3) << "an index moves when a smaller text comes in";
}

// Characters above U+FFFF are saved as surrogate pairs (D800..DBFF), which come before U+E000..U+FFFF in code-unit
// order even though their code points are larger.
TEST(CommonStrings, OrderIsByUtf16CodeUnit)
{
    CommonStringList table;
    const std::wstring supplementary = L"\U00010000", privateUse = L"\uE000", high = L"\uFFFD", low = L"\uD7FF";
    for (const auto& text : {high, privateUse, supplementary, low})
        table.intern(text);
    EXPECT_EQ(table.find(low), 0);
    EXPECT_EQ(table.find(supplementary), 1);
    EXPECT_EQ(table.find(privateUse), 2);
    EXPECT_EQ(table.find(high), 3);

    // Two texts with the same code units but different characters stay apart.
    const std::wstring pairAsTwo = {wchar_t(0xD800), wchar_t(0xDC00)};
    EXPECT_NE(table.intern(pairAsTwo), table.intern(supplementary));
}

TEST(CommonStrings, ListIsInIndexOrderAndClearEmpties)
{
    CommonStringList table;
    for (const wchar_t* text : {L"war", L"misc", L"research", L"diplomacy"})
        table.intern(text);
    std::vector<std::wstring> texts;
    for (const std::wstring* entry : table.list())
        texts.push_back(*entry);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"diplomacy", L"misc", L"research", L"war"}));
    table.clear();
    EXPECT_TRUE(table.list().empty());
    EXPECT_EQ(table.find(L"war"), -1);
}

// Threads interning overlapping new texts at once must end with one entry per text, every thread holding the same
// pointer for it, and the table still sorted.
TEST(CommonStrings, ConcurrentInterningKeepsOneEntryPerText)
{
    CommonStringList table;
    constexpr int threads = 8, texts = 300;
    std::vector<std::vector<const std::wstring*>> seen(threads, std::vector<const std::wstring*>(texts));
    std::vector<qvtest::TestThread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            initThreadData(); // the table's lock keeps each thread's holds there
            for (int i = 0; i < texts; ++i) {
                SCOPED_TRACE(testing::Message() << "thread " << t << ", text " << i);
                const int k = (i * 7 + t * 13) % texts; // each thread in its own order
                seen[t][k] = table.intern(L"res" + std::to_wstring(k));
                EXPECT_GE(table.find(L"res" + std::to_wstring(k)), 0);
            }
            freeThreadData();
        });
    }
    for (auto& w : workers)
        w.join();

    const auto entries = table.list();
    ASSERT_EQ(entries.size(), size_t(texts));
    for (size_t i = 1; i < entries.size(); ++i)
        EXPECT_LT(*entries[i - 1], *entries[i]) << "sorted at " << i;
    for (int k = 0; k < texts; ++k) {
        for (int t = 1; t < threads; ++t)
            EXPECT_EQ(seen[t][k], seen[0][k]) << "text " << k;
        EXPECT_EQ(*seen[0][k], L"res" + std::to_wstring(k));
    }
}

TEST(CommonStrings, ProgramTableServesTheFreeFunctions)
{
    const std::wstring* entry = internCommonString(L"common-strings test text");
    EXPECT_EQ(internCommonString(L"common-strings test text"), entry);
    const int32_t index = findCommonString(L"common-strings test text");
    ASSERT_GE(index, 0);
    EXPECT_EQ(listCommonStrings().at(size_t(index)), entry);
}

}
