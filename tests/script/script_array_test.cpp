// The script array: factories, index checks, resize, erase, sort, assignment and garbage collection.
#include "tests/script/script_fixture.h"

#include <algorithm>
#include <new>
#include <sstream>
#include <vector>

using namespace AngelScript;
using qvtest::ScriptFixture;
using qvtest::TextCase;

namespace {

// Joins the elements of an array, each element passed through `convert` (a cast, a function, or nothing).
std::string joinFunction(const std::string& type, const std::string& convert)
{
    // An empty `convert` leaves just "(a[i])". The comma depends on the index and not on the text
    // so far, so an empty first element still shows: {"", "q"} gives ",q". The functions differ
    // only in parameter type, so a prelude can hold several as overloads.
    return "string join(const array<" + type + "> &in a) { string s;"
           " for (uint i = 0; i < a.length(); ++i) { if (i > 0) s += \",\"; s += " + convert + "(a[i]); }"
           " return s; }\n";
}

// Turns the expected ascending text into the descending one: "1,2,3" becomes "3,2,1". An empty
// list yields no items and stays empty. Items must not be empty themselves, because the separator
// is left out while the output is still empty.
std::string reversedList(const std::string& list)
{
    std::vector<std::string> items;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        items.push_back(item);
    std::string out;
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        out += (out.empty() ? "" : ",") + *it;
    return out;
}

// A script class that counts its destructions and compares by its value (null handles print as "null").
const char* itemClass = "int gone = 0;\n"
                        "class Item { int v; Item() {} Item(int x) { v = x; } ~Item() { gone++; }\n"
                        "  int opCmp(Item@ o) const { return v - o.v; } }\n"
                        "string show(const Item@ i) { return i is null ? \"null\" : \"\" + i.v; }\n";

// A small value type, to show that list elements of value types are copied in.
struct Pair {
    // The initializers give a default-constructed Pair zeros in both fields, whatever the memory
    // held before.
    int a = 0, b = 0;
};

// Registered with asCALL_CDECL_OBJLAST, so the object's address comes as the last parameter. The
// memory belongs to the engine, and placement new only fills it in.
void constructPair(void* at)
{
    new (at) Pair();
}

// The script's two arguments come first and the object's address last, as the object-last
// convention requires.
void constructPairFrom(int a, int b, void* at)
{
    new (at) Pair{a, b};
}

}

using ScriptArrayTest = ScriptFixture;

// Catches a comparison made in the wrong type. Read as a signed 32-bit number, 4000000000 would be
// negative and sort before 1; read as int8, 200 would be -56 and sort before 3. The empty list and
// the single element check that there is nothing to swap.
TEST_F(ScriptArrayTest, SortsNumbersInTheirOwnType)
{
    // `values` is the script's initializer list and `ascending` the joined text after sort(true).
    // `convert` widens the small and the 64-bit types to one that is appended to a string as a
    // number.
    const struct {
        const char* type;
        const char* convert;
        const char* values;
        const char* ascending;
    } cases[] = {
        {"int", "", "{3, 1, 2}", "1,2,3"},
        {"double", "", "{0.5, -2.0, 10.0}", "-2,0.5,10"},
        {"uint", "", "{4000000000, 1}", "1,4000000000"},
        {"int8", "int", "{5, -3, 0, 127, -128}", "-128,-3,0,5,127"},
        {"uint8", "uint", "{200, 3}", "3,200"},
        {"int16", "int", "{200, -300}", "-300,200"},
        {"uint16", "uint", "{60000, 2}", "2,60000"},
        {"int64", "double", "{3, -5000000000}", "-5e+09,3"},
        {"uint64", "double", "{10000000000, 2}", "2,1e+10"},
        {"float", "", "{1.5f, -0.25f, 1.5f}", "-0.25,1.5,1.5"},
        {"int", "", "{}", ""},
        {"int", "", "{7}", "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.values);
        const std::string prelude = joinFunction(c.type, c.convert);
        const std::string make = std::string("array<") + c.type + "> a = " + c.values + ";";
        EXPECT_EQ(evalText(make + "a.sort(true); return join(a);", prelude), c.ascending) << c.type << c.values;
        // The descending result has to be the exact mirror of the ascending one. Equal elements
        // such as the two 1.5f do not disturb this, since their texts are the same.
        EXPECT_EQ(evalText(make + "a.sort(false); return join(a);", prelude), reversedList(c.ascending))
            << c.type << c.values;
    }
}

// Handles are compared through the objects they point to, and null counts as less than any object:
// first when ascending, last when descending. Strings sort a prefix first, "a" before "ab", and
// bytes above 0x7F after the letters, which a signed byte comparison would put in front.
TEST_F(ScriptArrayTest, SortsObjectsThroughOpCmp)
{
    // The three join overloads serve arrays of handles, of Item objects and of strings, so all
    // cases share one prelude.
    const std::string items = std::string(itemClass) + joinFunction("Item@", "show") + joinFunction("Item", "show") +
                              joinFunction("string", "");
    // In the raw literals the \x escapes reach the script compiler as text, while in the ordinary
    // literal of the expected value the C++ compiler decodes them; both end up as the same bytes.
    const TextCase cases[] = {
        {"array<Item@> a = {Item(3), null, Item(1), Item(2)}; a.sort(true); return join(a);", "null,1,2,3"},
        {"array<Item@> a = {Item(3), null, Item(1), Item(2)}; a.sort(false); return join(a);", "3,2,1,null"},
        {"array<Item> a(3); a[0].v = 2; a[1].v = 9; a[2].v = -1; a.sort(true); return join(a);", "-1,2,9"},
        {R"(array<string> a = {"b", "\xEF\xBF\xBD", "a", "ab"}; a.sort(true); return join(a);)",
         "a,ab,b,\xEF\xBF\xBD"},
        {R"(array<string> a = {"b", "c", "a"}; a.sort(false); return join(a);)", "c,b,a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evalText(c.body, items), c.expected) << c.body;
}

// Neither bool nor a class without opCmp has an order. sort() then returns without an exception
// and leaves the elements where they were, so {2, 1, 3} is still 2,1,3.
TEST_F(ScriptArrayTest, SortLeavesTypesWithoutAnOrderAlone)
{
    const std::string prelude = R"(string b(bool v) { return v ? "t" : "f"; })" "\n"
                                "class Plain { int v; Plain() {} Plain(int x) { v = x; } }\n"
                                R"(string p(const Plain@ x) { return "" + x.v; })" "\n" +
                                joinFunction("bool", "b") + joinFunction("Plain@", "p");
    EXPECT_EQ(evalText("array<bool> a = {true, false, true, false}; a.sort(true); return join(a);", prelude),
              "t,f,t,f");
    EXPECT_EQ(evalText("array<Plain@> a = {Plain(2), Plain(1), Plain(3)}; a.sort(true); return join(a);", prelude),
              "2,1,3");
}

// The first index past the end is already refused: 0 in an empty array, 1 in an array of one, 2 in
// an array of two. Reads, writes and compound assignments are each tried, and k() shows that the
// last valid index still works.
TEST_F(ScriptArrayTest, IndexOutsideTheArrayStopsTheScript)
{
    ASSERT_TRUE(build("int f() { array<int> a; return a[0]; }\n"
                      "void g() { array<int> a = {1}; a[1] = 2; }\n"
                      R"(void h() { array<string> a(2); a[2] += "x"; })" "\n"
                      "int k() { array<int> a = {1, 2}; a[1] = 5; return a[1]; }"))
        << messageText();
    EXPECT_EQ(exceptionOf("int f()"), "Out of range");
    EXPECT_EQ(exceptionOf("void g()"), "Out of range");
    EXPECT_EQ(exceptionOf("void h()"), "Out of range");
    // An empty text means that the function ended without an exception.
    EXPECT_EQ(exceptionOf("int k()"), "");
    EXPECT_EQ(int(run("int k()")->GetReturnDWord()), 5);
}

// Sizes whose byte count comes near or beyond 32 bits have to raise a script exception before any
// element is built. 1073741823 ints of four bytes would take 4294967292 bytes, just below 2^32,
// and 4294967295 is the largest uint a script can ask for.
TEST_F(ScriptArrayTest, FactoriesCheckTheSize)
{
    // empty() returns -1 for a null array, which keeps a failed factory apart from a real array of
    // length 0.
    ASSERT_TRUE(build(std::string(itemClass) +
                      "int empty() { array<int>@ a = array<int>(0); return a is null ? -1 : int(a.length()); }\n"
                      "void handles() { array<Item@> a(1073741823); }\n"
                      "void bytes() { array<int8> a(4294967295); }\n"
                      "void filled() { array<int> a(1073741823, 0); }"))
        << messageText();
    EXPECT_EQ(exceptionOf("int empty()"), "");
    EXPECT_EQ(int(run("int empty()")->GetReturnDWord()), 0) << "length 0 gives an empty array, not null";
    EXPECT_EQ(exceptionOf("void handles()"), "Too large array size");
    EXPECT_EQ(exceptionOf("void bytes()"), "Too large array size");
    // The factory with a fill value has to make the same size check as the one without.
    EXPECT_EQ(exceptionOf("void filled()"), "Too large array size");
}

// A fill value is copied into each string slot, so appending to a[0] gives "xy,x,x". With handles,
// each slot refers to the same Item, so setting v through a[0] is seen through a[1]. Without a
// fill value, handles start as null and strings as empty.
TEST_F(ScriptArrayTest, FactoriesFillElements)
{
    const std::string prelude = std::string(itemClass) + joinFunction("string", "") + joinFunction("int", "");
    const TextCase cases[] = {
        {R"(array<string> a(3, "x"); a[0] += "y"; return join(a);)", "xy,x,x"},
        {"Item i(1); array<Item@> a(2, i); a[0].v = 3; return show(a[1]);", "3"},
        {"array<Item@> a(2); return show(a[0]) + show(a[1]);", "nullnull"},
        {R"(array<string> a(2); a[1] += "q"; return join(a);)", ",q"},
        {"array<int> a = {4, 5}; return join(a);", "4,5"},
        {"int[] a = {6}; return join(a);", "6"},
        {R"(array<array<int>> m = {{1, 2}, {3}}; return join(m[0]) + ";" + join(m[1]);)", "1,2;3"},
        {"Item i(7); array<Item@> a = {i, null, i}; i.v = 8; return show(a[0]) + show(a[1]) + show(a[2]);",
         "8null8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evalText(c.body, prelude), c.expected) << c.body;
}

// Pair is registered inside the test, before evalInt builds a script that names it, because the
// fixture's engine does not know the type otherwise.
TEST_F(ScriptArrayTest, ListsCopyValueTypeElements)
{
    // asGetTypeTraits derives the flags for constructors and the like from the C++ type, so the
    // engine's idea of how a Pair is passed follows the struct when it changes.
    engine->RegisterObjectType("Pair", sizeof(Pair), asOBJ_VALUE | asOBJ_POD | asGetTypeTraits<Pair>());
    engine->RegisterObjectBehaviour("Pair", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(constructPair),
                                    asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour("Pair", asBEHAVE_CONSTRUCT, "void f(int, int)", asFUNCTION(constructPairFrom),
                                    asCALL_CDECL_OBJLAST);
    // The engine reads and writes the field directly at this offset, without an accessor.
    engine->RegisterObjectProperty("Pair", "int a", asOFFSET(Pair, a));
    engine->RegisterObjectProperty("Pair", "int b", asOFFSET(Pair, b));
    // Takes one field from each element, so an element copied from the wrong place changes the
    // number: 3 * 100 + 2 * 10 + 6 = 326.
    EXPECT_EQ(evalInt("array<Pair> p = {Pair(1, 2), Pair(3, 4), Pair(5, 6)}; return p[1].a * 100 + p[0].b * 10 + "
                      "p[2].b;"),
              326);
    // Writing 1 to p[0].a must leave p[1].a at 7, which gives 1 * 10 + 7 = 17; a shared element
    // would give 11.
    EXPECT_EQ(evalInt("array<Pair> p(2, Pair(7, 8)); p[0].a = 1; return p[0].a * 10 + p[1].a;"), 17);
}

// Erasing at or past the length changes nothing and raises no exception. Removed handles are
// released at once: erasing one of three Items destroys one, and shrinking to length 1 destroys a
// second, hence "1,2". A resize that is refused for its size leaves the array as it was, so the
// catch block still sees length 2.
TEST_F(ScriptArrayTest, ResizeAndErase)
{
    const std::string prelude = std::string(itemClass) + joinFunction("int", "") + joinFunction("string", "");
    const TextCase cases[] = {
        {"array<int> a = {0, 1, 2}; a.erase(5); return join(a);", "0,1,2"},
        {"array<int> a = {0, 1, 2}; a.erase(3); return join(a);", "0,1,2"},
        {"array<int> a = {0, 1, 2}; a.erase(2); return join(a);", "0,1"},
        {"array<int> a = {0, 1, 2}; a.erase(1); return join(a);", "0,2"},
        {"array<int> a = {0, 1, 2}; a.erase(0); return join(a);", "1,2"},
        {R"(array<int> a = {0}; a.erase(0); return "" + a.length();)", "0"},
        {R"(array<int> a = {0, 1, 2}; a.resize(0); return "" + a.length();)", "0"},
        {"array<int> a = {0, 1, 2}; a.resize(1); return join(a);", "0"},
        {"array<int> a = {0, 1}; a.resize(3); a[2] = 9; return join(a);", "0,1,9"},
        {R"(array<string> a = {"p"}; a.resize(3); a[2] += "q"; return join(a);)", "p,,q"},
        {R"(array<string> a = {"p", "q", "r"}; a.erase(1); return join(a);)", "p,r"},
        {R"(array<Item@> a = {Item(), Item(), Item()}; a.erase(1); int g = gone; a.resize(1); return g + "," + gone;)",
         "1,2"},
        {R"(array<Item@> a(2); try { a.resize(1073741823); } catch { return "caught " + a.length(); } return "";)",
         "caught 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evalText(c.body, prelude), c.expected) << c.body;
}

// Arrays of numbers and handles keep room to grow into: an array grown one element at a time keeps every element,
// and slots that come back after a shrink, or that a grow adds within the room, are empty, never what was there.
TEST_F(ScriptArrayTest, GrowingOneAtATimeKeepsTheElementsAndEmptiesNewSlots)
{
    // push() takes the array by handle, so it grows the caller's array, and it reads the length
    // before the resize because that is the index of the new slot. The handle version needs "@a[n]
    // = v": without the @ it would assign to the object behind the slot, which is still null.
    const std::string prelude = std::string(itemClass) + joinFunction("int", "") + joinFunction("Item@", "show") +
                                "void push(array<int>@ a, int v) { uint n = a.length(); a.resize(n + 1); a[n] = v; }\n"
                                "void push(array<Item@>@ a, Item@ v) { uint n = a.length(); a.resize(n + 1); "
                                "@a[n] = v; }\n";
    // After 20 pushes and a cut to 2, growing to 5 must give 1,2,0,0,0 and not bring back 3, 4 and
    // 5. Cutting to 18 and growing to 19 checks a single slot, where 19 once stood. For handles,
    // the cut from 6 to 3 destroys three Items right away, and the slots that return are null. The
    // last case pushes to a copy, which must not show up in the original.
    const TextCase cases[] = {
        {R"(array<int> a; for (int i = 0; i < 1000; ++i) push(a, i); int s = 0;
            for (uint i = 0; i < a.length(); ++i) s += a[i] == int(i) ? 1 : 0; return s + "/" + a.length();)",
         "1000/1000"},
        {"array<int> a; for (int i = 1; i <= 20; ++i) push(a, i); a.resize(2); a.resize(5); return join(a);",
         "1,2,0,0,0"},
        {R"(array<int> a; for (int i = 1; i <= 20; ++i) push(a, i); a.resize(18); a.resize(19);
            return "" + a[17] + "," + a[18];)",
         "18,0"},
        {"array<int> a = {7}; a.resize(0); a.resize(2); return join(a);", "0,0"},
        {R"(array<Item@> a; for (int i = 0; i < 6; ++i) push(a, Item(i)); a.resize(3); int g = gone; a.resize(5);
            return g + ":" + join(a);)",
         "3:0,1,2,null,null"},
        {R"(array<Item@> a; for (int i = 0; i < 6; ++i) push(a, Item(i)); array<Item@> b = a; push(b, Item(9));
            return join(a) + ":" + join(b);)",
         "0,1,2,3,4,5:0,1,2,3,4,5,9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evalText(c.body, prelude), c.expected) << c.body;
}

// Strings are copied, so changing b[0] leaves a[0] alone: "x" followed by "x!". Handles are
// shared, so v set through b shows through a. Assigning an array to itself must keep its elements,
// which clearing the target first would lose.
TEST_F(ScriptArrayTest, AssignmentCopiesElements)
{
    const std::string prelude = std::string(itemClass) + joinFunction("string", "");
    // In the last case b lets go of Item(2), so gone is 1, and b[0] then shows the Item with value
    // 1; joined, they give "11".
    const TextCase cases[] = {
        {R"(array<string> a = {"x"}; array<string> b = {"1", "2"}; b = a; b[0] += "!"; return join(a) + join(b);)",
         "xx!"},
        {R"(array<string> a = {"x", "y"}; a = a; return join(a);)", "x,y"},
        {"Item i(1); array<Item@> a = {i}; array<Item@> b; b = a; b[0].v = 4; return show(a[0]);", "4"},
        {"array<Item@> a = {Item(1)}; array<Item@> b = {Item(2)}; b = a; return gone + show(b[0]);", "11"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evalText(c.body, prelude), c.expected) << c.body;
}

// Reference counts alone cannot free these nodes: a and b hold each other through their arrays,
// and c holds itself twice, so both of its references must be reported to the collector. The null
// in b.links checks that empty slots are passed over. The node inside the nested arrays is the
// fourth one destroyed.
TEST_F(ScriptArrayTest, CollectorFreesCyclesThroughArrays)
{
    ASSERT_TRUE(build("int gone = 0;\n"
                      "class Node { array<Node@> links; ~Node() { gone++; } }\n"
                      "void makeCycles() {\n"
                      "  Node a; Node b; a.links.resize(1); @a.links[0] = b; b.links = {a, null};\n"
                      "  Node c; c.links = {c, c};\n"
                      "  array<array<Node@>@> outer(1); @outer[0] = {Node()}; }\n"
                      "int gc() { return gone; }"))
        << messageText();
    // The function has to have returned before the collection, as its local variables would
    // otherwise keep the nodes alive.
    EXPECT_EQ(exceptionOf("void makeCycles()"), "");
    EXPECT_EQ(collectGarbage(), 0u);
    // `gone` is a global of the script module, so it keeps its count from one run to the next and
    // can be read after the collection.
    EXPECT_EQ(int(run("int gc()")->GetReturnDWord()), 4);
}
