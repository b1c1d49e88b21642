// The script string: UTF-16 code units, literals, operators, searching and number text.
#include "tests/script/script_fixture.h"

#include "script/script_string.h"

using namespace AngelScript;
using qvtest::IntCase;
using qvtest::ScriptFixture;
using qvtest::TextCase;

namespace {

// The reference made by new goes to the script with the returned handle, and the script releases
// it.
ScriptString* greeting()
{
    // Six characters and one above U+FFFF: seven characters, but eight UTF-16 units.
    return new ScriptString(std::wstring_view(L"h\u00e9llo \U0001F680"));
}

// Reads the text a script passed as "const string &in" the way natives do.
unsigned wideLength(const ScriptString& text)
{
    return unsigned(text.wide().size());
}

// Registered with a plain reference and not "&in", so it sees the script's own object. The call
// itself may hold references, so the test compares counts instead of expecting an absolute one.
int refsOf(const ScriptString& text)
{
    return text.refCount();
}

}

using ScriptStringTest = ScriptFixture;

TEST_F(ScriptStringTest, LiteralsAreUtf16CodeUnits)
{
    EXPECT_EQ(evalUnits("return \"\xC3\xA9t\xC3\xA9\";"), u"\u00e9t\u00e9") << "UTF-8 source text decodes";
    // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give D83D and its lower ten,
    // 0x200, give DE00.
    EXPECT_EQ(evalUnits("return \"a\xF0\x9F\x98\x80\";"), u"a\xD83D\xDE00") << "above U+FFFF: a surrogate pair";
    // The doubled backslash leaves the escape to the script compiler, which produces the lone byte
    // E9. That byte would start a longer UTF-8 sequence, but nothing follows it.
    EXPECT_EQ(evalUnits("return \"\\xE9\";"), u"\u00e9") << "a byte that is not UTF-8 is taken as Latin-1";
    EXPECT_EQ(evalInt("string s = \"\xF0\x9F\x98\x80!\"; return s.length();"), 3);
    // An index counts units, not characters: 1 is the low half of the pair and the exclamation
    // mark comes at 2.
    EXPECT_EQ(evalInt("string s = \"\xF0\x9F\x98\x80!\"; return s[1];"), 0xDE00);
    EXPECT_EQ(evalInt("string s = \"\xF0\x9F\x98\x80!\"; return s[2];"), '!');
}

TEST_F(ScriptStringTest, IndexWritesUnitsAndStopsPastTheEnd)
{
    EXPECT_EQ(evalText("string s = \"abc\"; s[1] = 0x42; return s;"), "aBc");
    EXPECT_EQ(evalInt("const string s = \"abc\"; return s[2];"), 'c');
    // An index equal to the length is already out of range, for reading in f and for writing in g,
    // where the empty string has no unit 0. Both end the run with a script exception.
    ASSERT_TRUE(build("void f() { string s = \"abc\"; uint16 u = s[3]; }\n"
                      "void g() { string s; s[0] = 1; }"))
        << messageText();
    EXPECT_EQ(exceptionOf("void f()"), "Out of range");
    EXPECT_EQ(exceptionOf("void g()"), "Out of range");
}

TEST_F(ScriptStringTest, NativesExchangeWideText)
{
    // Both natives must be registered before the first script that calls them is built.
    engine->RegisterGlobalFunction("string@ greeting()", asFUNCTION(greeting), asCALL_CDECL);
    engine->RegisterGlobalFunction("uint wideLength(const string &in)", asFUNCTION(wideLength), asCALL_CDECL);
    EXPECT_EQ(evalUnits("return greeting();"), u"h\u00e9llo \xD83D\xDE80");
    EXPECT_EQ(evalInt("return wideLength(greeting());"), 7) << "the pair is one wide character again";
    EXPECT_EQ(evalInt("return greeting().length();"), 8);
}

TEST_F(ScriptStringTest, HandlesCountReferences)
{
    engine->RegisterGlobalFunction("int refsOf(const string &)", asFUNCTION(refsOf), asCALL_CDECL);
    // If s starts with n references, a is n, b is n + 1 with the handle h, and the count is n
    // again once h is null: 1 * 10 + n - n + 5 = 15. A reference leaked by h would give 16.
    EXPECT_EQ(evalInt("string s = \"x\"; int a = refsOf(s); string@ h = s; int b = refsOf(s);"
                      "@h = null; return (b - a) * 10 + refsOf(s) - a + 5;"),
              15);
    EXPECT_EQ(evalText("string@ s = string(\"lit\"); string@ t = s; t += \"!\"; return s;"), "lit!")
        << "two handles share one text";
    EXPECT_EQ(evalText("string a = \"lit\"; string b = a; b += \"!\"; return a;"), "lit") << "assignment copies";
}

TEST_F(ScriptStringTest, ComparesByUnsignedUnits)
{
    // U+FFFD is the unit 0xFFFD, which a signed 16-bit comparison would take as -3 and order
    // before "a". A text that is a prefix of another orders before it. The results are compared
    // exactly, so opCmp must return -1, 0 or 1 here and not just the right sign.
    const IntCase cases[] = {
        {"return string(\"abc\").opCmp(\"abd\");", -1},
        {"return string(\"ab\").opCmp(\"abc\");", -1},
        {"return string(\"abc\").opCmp(\"ab\");", 1},
        {"return string(\"abc\").opCmp(\"abc\");", 0},
        {"return string(\"\xEF\xBF\xBD\").opCmp(\"a\");", 1}, // U+FFFD orders after ASCII
        {"return string(\"abc\") == \"abc\" ? 1 : 0;", 1},
        {"return string(\"abc\") == \"ab\" ? 1 : 0;", 0},
        {"return string(\"b\") > \"abc\" ? 1 : 0;", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evalInt(c.body), c.expected) << c.body;
}

TEST_F(ScriptStringTest, SearchesAndPrefixes)
{
    // An empty search text is found at the start position, 2, but not at 6, past the five units of
    // "hello". find_r looks backwards from its start, so from 2 it finds the first l and without a
    // start the last one, at 3. Starts outside the text raise no exception: -1 still finds the h
    // at 0, and 99 the o at 4.
    const IntCase cases[] = {
        {"return string(\"hello\").find(\"l\");", 2},
        {"return string(\"hello\").find(\"l\", 3);", 3},
        {"return string(\"hello\").find(\"\", 2);", 2},
        {"return string(\"hello\").find(\"\", 6);", -1},
        {"return string(\"hello\").find(\"lo\", 4);", -1},
        {"return string(\"hi\").find(\"hello\");", -1},
        {"return string(\"hello\").find(uint16(0x6C));", 2},
        {"return string(\"hello\").find(uint16(0x6C), 3);", 3},
        {"return string(\"hello\").find(uint16(0x6C), 9);", -1},
        {"return string(\"hello\").find(uint16(0x7A));", -1},
        {"return string(\"hello\").find_r(uint16(0x6C));", 3},
        {"return string(\"hello\").find_r(uint16(0x6C), 2);", 2},
        {"return string(\"hello\").find_r(uint16(0x68), -1);", 0},
        {"return string(\"hello\").find_r(uint16(0x6F), 99);", 4},
        {"return string(\"\").find_r(uint16(0x6F));", -1},
        {"return string(\"abc\").beginsWith(\"\") ? 1 : 0;", 1},
        {"return string(\"abc\").beginsWith(\"ab\") ? 1 : 0;", 1},
        {"return string(\"ab\").beginsWith(\"abc\") ? 1 : 0;", 0},
        {"return string(\"abc\").beginsWith(\"b\") ? 1 : 0;", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evalInt(c.body), c.expected) << c.body;
}

TEST_F(ScriptStringTest, SubstrEraseAndResize)
{
    // Counts that reach past the end are cut to what is there, and erasing from the end or beyond
    // changes nothing. Without a count, erase drops the rest of the text.
    const TextCase cases[] = {
        {"return string(\"hello\").substr(1, 100);", "ello"},
        {"return string(\"hello\").substr(5, 1);", ""},
        {"return string(\"hello\").substr(1, 0);", ""},
        {"const string s = \"hello\"; return s.substr(0, 2);", "he"},
        {"string s = \"hello\"; s.erase(1, 2); return s;", "hlo"},
        {"string s = \"hello\"; s.erase(2, 10); return s;", "he"},
        {"string s = \"hello\"; s.erase(0, 10); return s;", ""},
        {"string s = \"hello\"; s.erase(1, 0); return s;", "hello"},
        {"string s = \"hello\"; s.erase(9, 1); return s;", "hello"},
        {"string s = \"hello\"; s.erase(4); return s;", "hell"},
        {"string s = \"hello\"; s.erase(5); return s;", "hello"},
        {"string s = \"hello\"; s.resize(2); return s;", "he"},
        {"string s = \"ab\"; s.resize(4); return \"\" + s.length();", "4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evalText(c.body), c.expected) << c.body;
    // The units added by resize are zero. The expected text needs its explicit length of 4, since
    // a string made from the pointer alone would stop at the zero after "ab".
    EXPECT_EQ(evalUnits("string s = \"ab\"; s.resize(4); s[3] = 0x7A; return s;"), std::u16string(u"ab\0z", 4));
}

TEST_F(ScriptStringTest, NumbersBecomeText)
{
    // The side of the number decides its format. Appended or assigned, it gets up to six
    // significant digits and an exponent where needed, so 123456789.0 gives 1.23457e+08. On the
    // left it gets six fixed decimals, so 1e20 is written out in full. The smallest int is spelled
    // as a subtraction because 2147483648 does not fit an int.
    const TextCase cases[] = {
        {"return \"\" + 5;", "5"},
        {"return \"a\" + 2.5;", "a2.5"},
        {"return 2.5 + \"a\";", "2.500000a"},
        {"return -3 + \"a\";", "-3a"},
        {"string s; s = uint(4294967295); return s;", "4294967295"},
        {"string s; s = -2147483647 - 1; return s;", "-2147483648"},
        {"return \"x\" + 1.5f;", "x1.5"},
        {"return 1.5f + \"x\";", "1.500000x"},
        {"return uint(7) + \"x\";", "7x"},
        {"string s = \"v\"; s += 0.00001; return s;", "v1e-05"},
        {"string s = \"v\"; s += 1e20; return s;", "v1e+20"},
        {"string s = \"v\"; s += 123456789.0; return s;", "v1.23457e+08"},
        {"string s = \"v\"; s += -0.1f; return s;", "v-0.1"},
        {"string s = \"v\"; s = 3; return s;", "3"},
        {"return 1e20 + \"\";", "100000000000000000000.000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evalText(c.body), c.expected) << c.body;
}
