// Splitters, quote handling and the tokenizer of data-file lines.
#include <gtest/gtest.h>

#include "foundation/tokenizer.h"

namespace {

using Parts = std::vector<std::wstring>;

TEST(Tokenizer, SplitKeyValueAtTheFirstColon)
{
    std::wstring key = L"old", value = L"old";
    EXPECT_FALSE(splitKeyValue(L"no colon here", key, value));
    EXPECT_EQ(key, L"old") << "a line without ':' changes nothing";
    // Only the first ':' separates, so the value keeps its own. Spaces, tabs and the carriage
    // return are trimmed from the ends of both parts.
    ASSERT_TRUE(splitKeyValue(L"  Name :\ta:b \r", key, value));
    EXPECT_EQ(key, L"Name");
    EXPECT_EQ(value, L"a:b");
    // A lone ':' is a successful split into two empty parts and overwrites the outputs, unlike a
    // line without one.
    ASSERT_TRUE(splitKeyValue(L":", key, value));
    EXPECT_EQ(key, L"");
    EXPECT_EQ(value, L"");

    std::string nkey, nvalue;
    // The narrow overload follows the same rules; the space inside "Derive from" is not at an end
    // and stays.
    ASSERT_TRUE(splitKeyValue(std::string_view(" Derive from : base:x "), nkey, nvalue));
    EXPECT_EQ(nkey, "Derive from");
    EXPECT_EQ(nvalue, "base:x");
}

TEST(Tokenizer, SplitStringDropsEmptyParts)
{
    const struct {
        const wchar_t* text;
        Parts expected;
    } cases[] = {
        {L" a, ,b ,", {L"a", L"b"}},
        {L"", {}},
        {L",,,", {}},
        {L"one", {L"one"}},
        {L"\tx\r\n,y", {L"x", L"y"}},
    };
    for (const auto& c : cases) {
        // The stale entry must vanish: splitString replaces the output, while tokenizeLine appends
        // to it.
        Parts out = {L"stale"};
        EXPECT_EQ(splitString(c.text, L',', out), int(c.expected.size())) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST(Tokenizer, StripQuotes)
{
    // A closing quote is removed only if it matches the opening one, so 'abc" keeps its last
    // character. Trimming also reaches the blanks that were inside the quotes.
    const struct {
        const wchar_t* token;
        bool trim;
        const wchar_t* expected;
    } cases[] = {
        {L"\"abc\"", false, L"abc"},
        {L"\"abc", false, L"abc"},
        {L"'abc'", false, L"abc"},
        {L"'abc\"", false, L"abc\"", },
        {L"\" padded \"", false, L" padded "},
        {L"\" padded \"", true, L"padded"},
        {L"\"", false, L""},
        {L"plain ", false, L"plain "},
        {L"plain ", true, L"plain"},
    };
    for (const auto& c : cases) {
        std::wstring out = L"stale";
        stripQuotes(out, c.token, c.trim);
        EXPECT_EQ(out, c.expected) << c.token;
    }
    std::wstring out = L"kept";
    stripQuotes(out, L"", true);
    EXPECT_EQ(out, L"kept") << "an empty token leaves the output alone";
}

TEST(Tokenizer, TokenizeLine)
{
    // With flags 0 quotes are ordinary characters. Flag value 1 keeps a quoted run together but
    // leaves its opening quote, 3 removes that too, and 7 also trims the run.
    const struct {
        const wchar_t* line;
        unsigned flags;
        Parts expected;
    } cases[] = {
        {L"set \"two words\" x", 3, {L"set", L"two words", L"x"}},
        {L"set \"two words\" x", 0, {L"set", L"\"two", L"words\"", L"x"}},
        {L"set \"two words\" x", 1, {L"set", L"\"two words", L"x"}},
        {L"a\"b c\"d", 3, {L"a", L"b c", L"d"}},
        {L"x \"unclosed run", 3, {L"x", L"unclosed run"}},
        {L"\"\" y", 3, {L"", L"y"}},
        {L"\" pad \"", 7, {L"pad"}},
        {L"  \t ", 3, {}},
        {L"\tlead  trail\t", 0, {L"lead", L"trail"}},
    };
    for (const auto& c : cases) {
        Parts out;
        EXPECT_EQ(tokenizeLine(c.line, out, c.flags), int(c.expected.size())) << c.line;
        EXPECT_EQ(out, c.expected) << c.line << " flags " << c.flags;
    }
    // One entry is there already and two are added, so the result is 3, not the 2 new tokens.
    Parts out = {L"before"};
    EXPECT_EQ(tokenizeLine(L"a b", out, 0), 3) << "tokens are appended and the total returned";
}

TEST(Tokenizer, SplitQuotedKeepsSeparatorsInsideQuotes)
{
    // A closing quote ends the part and is dropped, while the opening one stays. Thus x"a,b"y,z
    // gives x"a,b and then y as a part of its own, without a comma between them.
    const struct {
        const wchar_t* text;
        bool trim;
        Parts expected;
    } cases[] = {
        {L"a, \"b, c\", d", true, {L"a", L"\"b, c", L"d"}},
        {L"a, \"b, c\", d", false, {L"a", L" \"b, c", L" d"}},
        {L"x\"a,b\"y,z", true, {L"x\"a,b", L"y", L"z"}},
        {L"\"open, to the end", true, {L"\"open, to the end"}},
        {L",,a,,", true, {L"a"}},
        {L" , a", false, {L" ", L" a"}},
        {L"", true, {}},
    };
    for (const auto& c : cases) {
        Parts out = {L"stale"};
        EXPECT_EQ(splitQuoted(c.text, L',', out, c.trim), int(c.expected.size())) << c.text;
        EXPECT_EQ(out, c.expected) << c.text << (c.trim ? " trimmed" : "");
    }
}

TEST(Tokenizer, Unquote)
{
    // Accepts the form splitQuoted leaves, an opening quote without its closing one. Text that
    // does not start with a quote is returned unchanged, even if it ends with one.
    EXPECT_EQ(unquote(L"\"b, c"), L"b, c");
    EXPECT_EQ(unquote(L"\"b, c\""), L"b, c");
    EXPECT_EQ(unquote(L"\""), L"\"") << "a lone quote is too short";
    EXPECT_EQ(unquote(L"\"\""), L"");
    EXPECT_EQ(unquote(L"plain\""), L"plain\"");
}

}
