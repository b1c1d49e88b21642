// The script dictionary: typed set and get, references held, garbage collection and the iteration cursor.
#include "tests/script/script_fixture.h"

#include "script/script_string.h"

using namespace AngelScript;
using qvtest::ScriptFixture;
using qvtest::TextCase;

namespace {

// A free function, so that it can be registered for scripts with the plain C convention. The tests
// compare its result with a baseline taken earlier in the same script, so references that are
// there in both calls cancel out.
int refsOf(const ScriptString& text)
{
    return text.refCount();
}

// Script declarations put in front of the test bodies. `gone` counts destroyed Items, Other is a
// class unrelated to Item for the mismatch case, and yes() turns a bool into one letter so that
// several results fit into one string.
const char* classes = "int gone = 0;\n"
                      "class Item { int v; ~Item() { gone++; } }\n"
                      "class Other { }\n"
                      "funcdef int Callback();\n"
                      "int one() { return 1; }\n"
                      "string yes(bool b) { return b ? \"t\" : \"f\"; }\n";

}

// Set, get and references behave the same whether the methods are bound directly or through the generic interface.
using DictionaryForms = qvtest::ScriptBindingsFixture;
// Each TEST_P of this suite runs twice, once with false and once with true, so a difference
// between the two bindings shows up as one failing variant.
INSTANTIATE_TEST_SUITE_P(Bindings, DictionaryForms, ::testing::Values(false, true), DictionaryForms::name);

// Numbers convert to the type asked for, and fractions are cut towards zero: -2.7 reads as -2.
// Strings and numbers never convert into each other, and a handle of another class is refused and
// leaves the target null. A stored null handle is a value like any other: get succeeds and
// overwrites the Item that j held.
TEST_P(DictionaryForms, GetsAsTheStoredTypeOrConverts)
{
    // The string case changes s after the get and reads the key again, which shows that a copy was
    // handed out. The funcdef case replaces the key before calling c, so c has to hold a reference
    // of its own.
    const TextCase cases[] = {
        {R"(dictionary d; d.set("a", 5); double x = 0; bool ok = d.get("a", x); return yes(ok) + x;)", "t5"},
        {R"(dictionary d; d.set("a", 2.7); int64 i = 0; bool ok = d.get("a", i); return yes(ok) + int(i);)", "t2"},
        {R"(dictionary d; d.set("a", -2.7); int64 i = 0; bool ok = d.get("a", i); return yes(ok) + int(i);)",
         "t-2"},
        {R"(dictionary d; int64 i = 0; return yes(d.get("absent", i)) + yes(d.exists("absent"));)", "ff"},
        {R"(dictionary d; d.set("s", "text"); string s; bool ok = d.get("s", s); s += "!";
            string t; d.get("s", t); return yes(ok) + s + t;)",
         "ttext!text"},
        {R"(dictionary d; d.set("s", "text"); int64 i = 0; double x = 0;
            return yes(d.get("s", i)) + yes(d.get("s", x));)",
         "ff"},
        {R"(dictionary d; d.set("n", 5); string s; return yes(d.get("n", s)) + yes(d.exists("n"));)", "ft"},
        {R"(dictionary d; d.set("b", true); bool b = false; bool ok = d.get("b", b); return yes(ok) + yes(b);)",
         "tt"},
        {R"(dictionary d; int8 v = -3; d.set("v", v); int8 w = 0; bool ok = d.get("v", w); return yes(ok) + int(w);)",
         "t-3"},
        {R"(dictionary d; Item i; d.set("h", @i); Item@ j; bool ok = d.get("h", @j); return yes(ok) + yes(j is i);)",
         "tt"},
        {R"(dictionary d; Item i; d.set("h", @i); Other@ o; return yes(d.get("h", @o)) + yes(o is null);)", "ft"},
        {R"(dictionary d; Item@ i; d.set("h", @i); Item@ j = Item(); bool ok = d.get("h", @j);
            return yes(ok) + yes(j is null);)",
         "tt"},
        {R"(dictionary d; d.set("f", @one); Callback@ c; bool ok = d.get("f", @c); d.set("f", 2);
            return yes(ok) + c();)",
         "t1"},
        {R"(dictionary d; d.set("a", 1); d.set("a", "one"); string s; d.get("a", s); return s;)", "one"},
        {R"(dictionary d; d.set("a", 1); d.set("b", 2); d.delete("a"); d.delete("zz");
            return yes(d.exists("a")) + yes(d.exists("b"));)",
         "ft"},
        {R"(dictionary d; d.set("a", 1); d.set("b", 2); d.deleteAll();
            return yes(d.exists("a")) + yes(d.exists("b"));)",
         "ff"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evalText(c.body, classes), c.expected) << c.body;
}

// Each script prints the references gained by the set and then those left after the removal.
// Storing under "k" twice must release the first handle, so "k" and "j" add up to 2 and deleteAll
// brings the difference back to 0: "20". In the last case the dictionary and t hold one each.
TEST_P(DictionaryForms, HoldsOneReferencePerStoredHandle)
{
    // Has to come before the first evalText, because a script that calls refsOf compiles only once
    // the function is registered.
    engine->RegisterGlobalFunction("int refsOf(const string &)", asFUNCTION(refsOf), asCALL_CDECL);
    const TextCase cases[] = {
        {R"(string s = "x"; int a = refsOf(s); dictionary d; d.set("k", @s); int b = refsOf(s);
            d.delete("k"); return "" + (b - a) + (refsOf(s) - a);)",
         "10"},
        {R"(string s = "x"; int a = refsOf(s); dictionary d; d.set("k", @s); d.set("k", @s); d.set("j", @s);
            int b = refsOf(s); d.deleteAll(); return "" + (b - a) + (refsOf(s) - a);)",
         "20"},
        {R"(string s = "x"; int a = refsOf(s); dictionary d; d.set("k", @s); string@ t; d.get("k", @t);
            return "" + (refsOf(s) - a);)",
         "2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evalText(c.body), c.expected) << c.body;
}

// Holder reaches itself through its dictionary, and the second dictionary stores its own handle. A
// dictionary has no script destructor to count, so an Item is stored in it as a witness: with the
// Holder, that makes 2.
TEST_P(DictionaryForms, CollectorFreesDictionariesThatHoldThemselves)
{
    ASSERT_TRUE(build(std::string(classes) +
                      "class Holder { dictionary d; ~Holder() { gone++; } }\n"
                      "void make() { Holder h; h.d.set(\"me\", @h);\n"
                      "  dictionary d; d.set(\"self\", @d); d.set(\"item\", @Item()); }\n"
                      "int count() { return gone; }"))
        << messageText();
    EXPECT_EQ(exceptionOf("void make()"), "");
    EXPECT_EQ(collectGarbage(), 0u);
    EXPECT_EQ(int(run("int count()")->GetReturnDWord()), 2);
}

using ScriptDictionaryTest = ScriptFixture;

// Keys come out sorted and not in the order they were set, with a prefix before the longer key.
// The empty key comes first and shows as a bare comma.
TEST_F(ScriptDictionaryTest, IteratesKeysInUnitOrder)
{
    // resetIter() is false for an empty dictionary, so the body never reads a missing entry, and
    // advance() turns false after the last key.
    const std::string walk = R"(string walk(dictionary@ d) { string s;
        for (bool more = d.resetIter(); more; more = d.advance()) { string k; d.getCurrentName(k); s += k + ","; }
        return s; })";
    // The last two cases use the cursor where it has no entry, on an empty dictionary and without
    // a reset; each call answers false and raises no exception.
    const TextCase cases[] = {
        {R"(dictionary d; d.set("b", 1); d.set("a", 2); d.set("ab", 3); return walk(d);)", "a,ab,b,"},
        {R"(dictionary d; d.set("\xEF\xBF\xBD", 1); d.set("z", 2); d.set("", 3); return walk(d);)",
         ",z,\xEF\xBF\xBD,"},
        {R"(dictionary d; string k; return yes(d.resetIter()) + yes(d.getCurrentName(k)) + k;)", "ff"},
        {R"(dictionary d; int64 i; double x; return yes(d.advance()) + yes(d.getCurrent(i)) + yes(d.getCurrent(x));)",
         "fff"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evalText(c.body, std::string(classes) + walk), c.expected) << c.body;
}

// getCurrent follows the conversion rules of get: a stored 7 reads as int64 and as double, a
// stored text reads as string but not as a number.
TEST_F(ScriptDictionaryTest, ReadsTheValueUnderTheCursor)
{
    const TextCase cases[] = {
        {R"(dictionary d; d.set("a", 7); d.resetIter(); int64 i = 0; double x = 0;
            return yes(d.getCurrent(i)) + int(i) + yes(d.getCurrent(x)) + x;)",
         "t7t7"},
        {R"(dictionary d; d.set("a", "text"); d.resetIter(); string s; int64 i;
            return yes(d.getCurrent(s)) + s + yes(d.getCurrent(i));)",
         "ttextf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evalText(c.body, classes), c.expected) << c.body;
}

// Adding a key stops the iteration even though "c" still lies ahead, while setting new values for
// existing keys does not. Once the entry under the cursor is deleted, neither reading nor
// advancing works. If a different key is deleted, the current value can still be read, here 1, but
// there is no step forward.
TEST_F(ScriptDictionaryTest, ChangesInvalidateTheCursor)
{
    const TextCase cases[] = {
        {R"(dictionary d; d.set("a", 1); d.set("c", 2); d.resetIter(); d.set("b", 3); return yes(d.advance());)",
         "f"},
        {R"(dictionary d; d.set("a", 1); d.set("c", 2); d.resetIter(); d.set("a", 9); d.set("c", 8);
            return yes(d.advance());)",
         "t"},
        {R"(dictionary d; d.set("a", 1); d.set("c", 2); d.resetIter(); d.delete("a"); int64 i;
            return yes(d.getCurrent(i)) + yes(d.advance());)",
         "ff"},
        {R"(dictionary d; d.set("a", 1); d.set("c", 2); d.resetIter(); d.delete("c"); int64 i;
            bool ok = d.getCurrent(i); return yes(ok) + int(i) + yes(d.advance());)",
         "t1f"},
        {R"(dictionary d; d.set("a", 1); d.resetIter(); d.deleteAll(); string k; return yes(d.getCurrentName(k));)",
         "f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evalText(c.body, classes), c.expected) << c.body;
}
