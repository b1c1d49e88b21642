// Clause options: what an assigned value becomes under each declared type, and the text form.
#include <gtest/gtest.h>

#include "empire/diplomacy/internal/clause_option.h"
#include "script/script_string.h"

namespace qvtest {
namespace {

// One row: the option's declared type, the assignment to make, then the kind, text and whole
// number expected afterwards. The assignments capture nothing, which lets them be stored as plain
// function pointers.
struct AssignCase {
    const char* label;
    ClauseValueKind declared;
    void (*assign)(SClauseOption&);
    ClauseValueKind kind;
    const wchar_t* text;
    int asInt;
};

// An option holding a string has 0 as its whole number, even for "12". Floats are cut towards zero
// (-2.7 gives -2), text is read up to the first character that does not fit ("17 ships" gives 17),
// and a float turned into a string keeps six decimals, unlike the short form of a float option.
const AssignCase assignCases[] = {
    {"int, untyped", clauseNothing, [](SClauseOption& o) { o.assignInt(-4); }, clauseInteger, L"-4", -4},
    {"int as float", clauseFloat, [](SClauseOption& o) { o.assignInt(3); }, clauseFloat, L"3", 3},
    {"int as string", clauseString, [](SClauseOption& o) { o.assignInt(12); }, clauseString, L"12", 0},
    {"float, untyped", clauseNothing, [](SClauseOption& o) { o.assignFloat(2.5f); }, clauseFloat, L"2.5", 2},
    {"float as int", clauseInteger, [](SClauseOption& o) { o.assignFloat(-2.7f); }, clauseInteger, L"-2", -2},
    {"float as string", clauseString, [](SClauseOption& o) { o.assignFloat(0.25f); }, clauseString, L"0.250000", 0},
    {"text as int", clauseInteger, [](SClauseOption& o) { o.assignText(L"17 ships"); }, clauseInteger, L"17", 17},
    {"text as float", clauseFloat, [](SClauseOption& o) { o.assignText(L"0.5"); }, clauseFloat, L".5", 0},
    {"text, untyped", clauseNothing, [](SClauseOption& o) { o.assignText(L"abc"); }, clauseString, L"abc", 0},
    {"null empties", clauseInteger, [](SClauseOption& o) { o.assignString(nullptr); }, clauseNothing, L"", 0},
    {"file float as int", clauseInteger, [](SClauseOption& o) { assignClauseDefault(o, L"2.7"); }, clauseInteger,
     L"2", 2},
    {"file number as string", clauseString, [](SClauseOption& o) { assignClauseDefault(o, L"5"); }, clauseString,
     L"5", 0},
    {"file text, untyped", clauseNothing, [](SClauseOption& o) { assignClauseDefault(o, L"abc"); }, clauseString,
     L"abc", 0},
    {"file minus, untyped", clauseNothing, [](SClauseOption& o) { assignClauseDefault(o, L"-3"); }, clauseInteger,
     L"-3", -3},
};

TEST(ClauseOptions, AnAssignedValueTakesTheDeclaredType)
{
    for (const AssignCase& c : assignCases) {
        SCOPED_TRACE(c.label);
        SClauseOption option(nullptr, c.declared);
        c.assign(option);
        EXPECT_EQ(option.kind(), c.kind);
        EXPECT_EQ(option.toText(), c.text);
        EXPECT_EQ(option.toInt(), c.asInt);
    }
}

TEST(ClauseOptions, FloatsReadWithoutNeedlessZeros)
{
    // Only a positive fraction loses its leading zero: .5 but -0.25. All the values are exact in
    // binary, so rounding cannot alter the text.
    const std::pair<float, const wchar_t*> cases[] = {
        {0.5f, L".5"}, {0.f, L"0"},   {-1.5f, L"-1.5"},   {3.f, L"3"},
        {10.f, L"10"}, {-0.25f, L"-0.25"}, {100.5f, L"100.5"}};
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(value);
        SClauseOption option(nullptr, clauseFloat);
        option.assignFloat(value);
        EXPECT_EQ(option.toText(), text);
    }
}

// An option shares the strings it is given and gives each reference back exactly once.
TEST(ClauseOptions, StringsAreSharedAndReleased)
{
    // The test holds one reference to each string, which is included in every count below.
    ScriptString* name = new ScriptString(std::wstring(L"Terms"));
    ScriptString* value = new ScriptString(std::wstring(L"open ports"));
    {
        SClauseOption option(name, clauseNothing);
        option.assignString(value);
        // Assigning the same string again must not add a reference: the 3 counted later are the
        // test, the option and its copy.
        option.assignString(value);
        EXPECT_EQ(option.stringValue(), value);
        SClauseOption copy(option);
        EXPECT_EQ(value->refCount(), 3);
        EXPECT_EQ(name->refCount(), 3);
        // A number takes the string's place, so the copy gives back its reference to the value but
        // keeps the one to the name.
        copy.assignInt(1);
        EXPECT_EQ(value->refCount(), 2);
        option = copy;
        EXPECT_EQ(value->refCount(), 1);
        EXPECT_EQ(option.toInt(), 1);
        // The caller owns the returned string and must release it.
        ScriptString* text = option.toScriptString();
        EXPECT_EQ(text->wide(), L"1");
        text->release();
    }
    // Both options are gone here, leaving only the test's own references.
    EXPECT_EQ(name->refCount(), 1);
    EXPECT_EQ(value->refCount(), 1);
    name->release();
    value->release();
}

} // namespace
} // namespace qvtest
