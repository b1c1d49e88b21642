// The formula language: compilation (precedence, folding, repairs and their reports), evaluation against named
// variables and name spaces, the built-in functions, and the constants file.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/formula.h"
#include "foundation/log.h"
#include "foundation/named_values.h"
#include "foundation/text_file.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_thread.h"

namespace {

// Compiles formula text into a postfix list and checks it from two sides: render turns the list
// back into text for the compile tables, and evaluate runs it against named variables or name
// spaces for the value tables. FormulaTest registers the built-ins and captures the log, so the
// fixtures built on it can match reports as well as values. Further fixtures add nested name
// spaces, constants files in a temporary folder, and formulas compiled inside a
// FormulaSourceScope. The function and constant tables aren't part of a fixture, so a test has to
// reckon with constants that another one added.
std::string narrowText(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// A compiled formula as text: numbers in their shortest exact form, "Group." for namespaces, "name/n" for calls.
std::string render(const Formula& formula)
{
    // Indexed by item.code, so both tables must keep the order of the operator codes.
    static const char* math[] = {"+", "-", "*", "/", "^", "^-"};
    static const char* logic[] = {"<", "<=", ">", ">=", "==", "!=", "&&", "||"};
    std::string out;
    for (const formulaSection& item : formula.items) {
        // The blank goes in front of each item but the first, so the expected texts have none at
        // the end.
        if (!out.empty())
            out += ' ';
        char buffer[32];
        switch (item.kind) {
        case FI_NUMBER:
            // to_chars writes no terminating zero; the returned end pointer gives append its
            // length.
            out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, item.number).ptr);
            break;
        case FI_VARIABLE: out += narrowText(item.name); break;
        case FI_NAMESPACE: out += narrowText(item.name) + "."; break;
        case FI_MATH: out += math[item.code]; break;
        case FI_LOGIC: out += logic[item.code]; break;
        case FI_CALL:
            // The argument count is part of the item because built-ins such as max take a varying
            // number: max(1, 2, 3) renders as "1 2 3 max/3".
            out += narrowText(formulaFunctions()[item.function].name) + "/" + std::to_string(item.argCount);
            break;
        // An item of another kind shows up as "?" and fails the comparison instead of being left
        // out.
        default: out += "?"; break;
        }
    }
    return out;
}

// Moves on by one character after each hit, so overlapping hits count too: "aa" is found twice in
// "aaa".
size_t countOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class FormulaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The built-in names must be in the table before a formula that uses them is compiled.
        // Doing this for each test is harmless, since registering again keeps the existing
        // entries.
        registerFormulaFunctions();
        setLogLevelSource(nullptr);
    }

    std::string compiled(const std::wstring& text) { return render(makeFormula(text)); }

    // As a member it exists before SetUp runs, so it catches the reports of both compilation and
    // evaluation.
    qvtest::LogCapture log;

    // The log holds `message`; an empty one means nothing may have been log.text().
    void expectLogged(const char* message) const
    {
        // A message is matched as a part of the log, so other lines next to it don't fail the
        // case; an empty message is the stricter check.
        if (*message)
            EXPECT_NE(log.text().find(message), std::string::npos) << log.text();
        else
            EXPECT_EQ(log.text(), "");
    }

    // Takes the NamedList base, so the same helper serves a flat NamedValues and a tree of
    // NameSpaces.
    float evaluate(const std::wstring& text, NamedList& variables)
    {
        const Formula formula = makeFormula(text);
        return calculateFormula(&formula, variables);
    }
    float evaluate(const std::wstring& text) { return evaluate(text, values); }

    NamedValues values;
};

// One row: the formula, its expected rendering, and what the log must say.
struct CompileCase {
    const wchar_t* text;
    const char* postfix;
    const char* message; // a part of the log the compilation must write; "" when it must write nothing
};

void PrintTo(const CompileCase& c, std::ostream* os) { *os << narrowText(c.text); }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base beside the one FormulaTest already has.
class FormulaCompile : public FormulaTest, public ::testing::WithParamInterface<CompileCase> {};

TEST_P(FormulaCompile, CompilesToPostfix)
{
    const CompileCase& c = GetParam();
    EXPECT_EQ(compiled(c.text), c.postfix);
    expectLogged(c.message);
}

// Subtracting or dividing by a literal becomes adding or multiplying, which lets neighbouring
// literals merge: x - 2 + 3 turns into x + -2 + 3 and then x + 1, and x * 2 / 4 into x * 0.5.
// Powers group from the left, so 2^3^2 is 8^2 = 64. Comparisons and && share one level, hence "a b
// < c && d >". In 1.2.3 the number ends before the second dot, giving 1.2 + 0.5. Calls aren't
// folded, even with literal arguments.
INSTANTIATE_TEST_SUITE_P(
    PrecedenceAndFolding, FormulaCompile,
    ::testing::Values(CompileCase{L"", "0", ""}, CompileCase{L"#2+2", "4", ""}, CompileCase{L"2+3*4", "14", ""},
                      CompileCase{L"(2+3)*4", "20", ""}, CompileCase{L"2^3^2", "64", ""},
                      CompileCase{L"x-2", "x -2 +", ""}, CompileCase{L"x/4", "x 0.25 *", ""},
                      CompileCase{L"x - 2 + 3", "x 1 +", ""}, CompileCase{L"x * 2 / 4", "x 0.5 *", ""},
                      CompileCase{L"a + b * c ^ 2", "a b c 2 ^ * +", ""},
                      CompileCase{L"a * (b + c)", "a b c + *", ""},
                      CompileCase{L"2 ^ -1", "0.5", ""}, CompileCase{L"2^-1", "0.5", ""},
                      CompileCase{L"-3+x", "-3 x +", ""}, CompileCase{L"a > 0-3", "a -3 >", ""},
                      CompileCase{L"a < b && c > d", "a b < c && d >", ""},
                      CompileCase{L"Size * 2 + 1.5", "Size 2 * 1.5 +", ""},
                      CompileCase{L"1.2.3 + .5", "1.7", ""},
                      CompileCase{L"pi * 2", "6.2831855", ""}, CompileCase{L"true + false", "1", ""},
                      CompileCase{L"Techs.Armor.Level", "Techs. Armor. Level", ""},
                      CompileCase{L"max(1, 2, 3)", "1 2 3 max/3", ""},
                      CompileCase{L"if(x, max(a, 1), -b)", "x a 1 max/2 -1 b * if/3", ""},
                      CompileCase{L"2 * max(a, b) - 1", "2 a b max/2 * -1 +", ""}));

// Sound results where a naive reading goes wrong: a minus sign always negates what follows, division by a literal
// 0 keeps the dividend whether folded or evaluated, folding never regroups powers, a folded invalid power is 0 as
// in evaluation, and a group's variable is never taken for a constant.
INSTANTIATE_TEST_SUITE_P(
    SoundResults, FormulaCompile,
    ::testing::Values(CompileCase{L"-x", "-1 x *", ""}, CompileCase{L"2 * -3", "-6", ""},
                      CompileCase{L"2*-3", "-6", ""}, CompileCase{L"a > -3", "a -3 >", ""},
                      CompileCase{L"a>-b", "a -1 b * >", ""}, CompileCase{L"2/-x", "2 -1 x * /", ""},
                      CompileCase{L"--x", "-1 -1 x * *", ""}, CompileCase{L"-2^2", "4", ""},
                      CompileCase{L"max(-a, 1)", "-1 a * 1 max/2", ""},
                      CompileCase{L"-Techs.Level", "-1 Techs. Level *", ""},
                      CompileCase{L"8/0", "8", "Formula Error:\n  Divided by 0\n"},
                      CompileCase{L"x/0", "x 0 /", ""}, CompileCase{L"x^2^3", "x 2 ^ 3 ^", ""},
                      CompileCase{L"(-8)^0.5", "0", "Formula Error:\n  Invalid power operation\n"},
                      CompileCase{L"Techs.e + e", "Techs. e 2.7182817 +", ""}));

INSTANTIATE_TEST_SUITE_P(
    Repairs, FormulaCompile,
    ::testing::Values(
        CompileCase{L"x2", "0", "Formula Error:\n Too many values in formula\n 'x2'\n"},
        CompileCase{L"x +", "x", "Formula Error:\n Insufficient parameters for operator '+' in formula\n 'x +'\n"},
        CompileCase{L"(x *) + 1", "x 1 +",
                    "Formula Error:\n Insufficient parameters for operator '*' in formula\n '(x *) + 1'\n"},
        CompileCase{L"max (1, 2)", "0", "Formula Error:\n Too many values in formula\n 'max (1, 2)'\n"},
        CompileCase{L"x + 1 ", "x 1 +", "Formula Error:\n Empty variable name in formula (misplaced .?)\n 'x + 1 '\n"},
        CompileCase{L"2 */ 3", "5", "Formula Error: \nInvalid Math Operator: '*/'\n"},
        CompileCase{L"a >< b", "a b <", "Formula Error: \nInvalid Logic Operator: '><'"},
        CompileCase{L"nofunc(2)", "2", "Formula Error: Referenced invalid function(nofunc) in formula\n  'nofunc(2)'\n"},
        CompileCase{L"1 + 2)", "3", "Formula Error: Unmatched ')' in formula\n '1 + 2)'\n"},
        CompileCase{L"max(1, 2", "0", "Formula Error: Invalid function call(s) \"max(1, 2\"\n  Missing parenthesis?\n"},
        CompileCase{L"max(1), 2", "0", "Formula Error: Invalid ',' in formula \"max(1), 2\"\n"},
        CompileCase{L"max(, 1)", "0", "Formula Error:\n Empty parameters for function 'max' in formula\n"},
        CompileCase{L"x * ", "x", "Formula Error:\n Empty variable name in formula"},
        CompileCase{L"+ 2", "2", "Formula Error:\n Insufficient parameters for operator '+' in formula\n '+ 2'\n"},
        CompileCase{L"x.", "0", "Formula Error:\n Too few values in formula\n 'x.'\n"}));

TEST_F(FormulaTest, RefusedBracketsAreReportedAndSkipped)
{
    EXPECT_EQ(compiled(L"a[1]"), "0");
    // Two reports for a text with two refused brackets. What remains, a and 1, is one value too
    // many, so the formula becomes 0.
    EXPECT_EQ(countOf(log.text(), "Formula Error: Improper line - did you mispell a key?\n  'a[1]'\n"), 2u);
    EXPECT_EQ(countOf(log.text(), "Too many values"), 1u);
}

TEST_F(FormulaTest, ConstantsAreFixedAtCompileTime)
{
    getOrAddNamedFloat(formulaConstants(), L"FT_RATE").value = 2;
    const Formula formula = makeFormula(L"FT_RATE * 3");
    // The formula took the value 2 when it was compiled and keeps giving 6; only a direct lookup
    // sees the 5.
    getOrAddNamedFloat(formulaConstants(), L"FT_RATE").value = 5;
    EXPECT_EQ(calculateFormula(&formula, values), 6.f);
    EXPECT_EQ(getFormulaConstant(L"FT_RATE", -1), 5.f);
    // A name that isn't in the table gives the caller's fallback.
    EXPECT_EQ(getFormulaConstant(L"FT_ABSENT", -1), -1.f);
}

TEST_F(FormulaTest, HelpersBuildAndFree)
{
    Formula formula = makeConstantFormula(2.5f);
    EXPECT_EQ(render(formula), "2.5");
    // The list now holds two values and no operator to join them, so a formula that is to be
    // replaced must be cleared first.
    parseFormula(formula, L"1+1");
    EXPECT_EQ(render(formula), "2.5 2") << "parseFormula appends";
    clearFormula(formula);
    EXPECT_TRUE(formula.items.empty());
    formula = makeFormula(L"x");
    destroyFormula(formula);
    EXPECT_TRUE(formula.items.empty());
}

// One row: the formula, the value of x, the result and what the log must say.
struct EvalCase {
    const wchar_t* text;
    float x; // the variable x; y is always 0
    float expected;
    const char* message; // a part of the log, or "" for none
};

void PrintTo(const EvalCase& c, std::ostream* os) { *os << narrowText(c.text) << " x=" << c.x; }

class FormulaEvaluate : public FormulaTest, public ::testing::WithParamInterface<EvalCase> {};

TEST_P(FormulaEvaluate, Yields)
{
    const EvalCase& c = GetParam();
    values.set(L"x", c.x);
    // y gives the formulas a zero that is known only at evaluation, so x / y can't be settled
    // while compiling.
    values.set(L"y", 0);
    // Allows a few units in the last place, since results such as log(e) and log10(1000) are
    // rounded.
    EXPECT_FLOAT_EQ(evaluate(c.text), c.expected);
    expectLogged(c.message);
}

// Evaluation has to agree with folding. Dividing by 0 reports and keeps the dividend (6 / 0 gives
// 6), an invalid power gives 0, and an unknown variable counts as 0, so "missing + 1" is 1. A
// leading minus binds tighter than a power: -x^2 with x = 3 is (-3)^2 = 9. Powers group from the
// left here too, so x ^ 2 ^ 3 with x = 2 is 4^3 = 64.
INSTANTIATE_TEST_SUITE_P(
    Operators, FormulaEvaluate,
    ::testing::Values(
        EvalCase{L"0", 0, 0, ""}, EvalCase{L"x * 2 + 1", 3, 7, ""}, EvalCase{L"x - 1 - 1", 5, 3, ""},
        EvalCase{L"x / 2 / 2", 8, 2, ""}, EvalCase{L"x ^ 2 ^ 3", 2, 64, ""},
        EvalCase{L"x / y", 6, 6, "Formula Error:\n  Divided by 0\n"},
        EvalCase{L"x / 0", 7, 7, "Formula Error:\n  Divided by 0\n"},
        EvalCase{L"x ^ 0.5", -8, 0, "Formula Error:\n  Invalid power operation\n"},
        EvalCase{L"x ^ -1", 4, 0.25f, ""},
        EvalCase{L"missing + 1", 0, 1, "Formula Error:\n  Formula requested unknown variable: 'missing'\n"},
        EvalCase{L"(x < 1) || (x >= 3)", 3, 1, ""},
        EvalCase{L"x < 1 || x >= 3", 3, 0, ""}, // one level, left to right: ((x < 1) || x) >= 3
        EvalCase{L"x == 2 && x != 3", 2, 1, ""},
        EvalCase{L"x <= 1", 2, 0, ""}, EvalCase{L"x > 1 && y", 2, 0, ""},
        EvalCase{L"1 < 2 && x > 0.5", 1, 1, ""}, // ((1 < 2) && x) > 0.5
        EvalCase{L"-x", 5, -5, ""}, EvalCase{L"2*-x", 5, -10, ""}, EvalCase{L"2/-x", 4, -0.5f, ""},
        EvalCase{L"3 - -x", 4, 7, ""}, EvalCase{L"x > -3", -2, 1, ""}, EvalCase{L"x > -3", -4, 0, ""},
        EvalCase{L"-x^2", 3, 9, ""}, EvalCase{L"x ^ -x", 2, 0.25f, ""}));

// Worked values: poly(2, 1, 1, 1) is 1 + 2 + 4 = 7, weight(2, 3, 4, 5) is 2*3 + 4*5 = 26, and
// progress(10, 5, 3) is 10 + 5*2 = 20. The two tiny conditions of if pin its threshold between
// 0.0000005 and 0.000002, and -1 counts as true; not switches at 0.5. A call with a wrong number
// of arguments reports and yields its last argument, so sqrt(1, 4) gives 4 and if(1, 2) gives 2.
INSTANTIATE_TEST_SUITE_P(
    BuiltIns, FormulaEvaluate,
    ::testing::Values(
        EvalCase{L"if(0.0000005, 1, 2)", 0, 2, ""}, EvalCase{L"if(0.000002, 1, 2)", 0, 1, ""},
        EvalCase{L"if(-1, 1, 2)", 0, 1, ""}, EvalCase{L"if(x > 1, 10, 20)", 2, 10, ""},
        EvalCase{L"min(3, 1, 2)", 0, 1, ""}, EvalCase{L"max(3, x, 2)", 5, 5, ""},
        EvalCase{L"exp(0)", 0, 1, ""}, EvalCase{L"log(e)", 0, 1, ""}, EvalCase{L"log10(x)", 1000, 3, ""},
        EvalCase{L"x2", 5, 0, "Too many values"}, // digits end a name, but not a function's
        EvalCase{L"pow(2, 10)", 0, 1024, ""}, EvalCase{L"sqrt(x)", 16, 4, ""}, EvalCase{L"ceil(1.2)", 0, 2, ""},
        EvalCase{L"floor(-1.2)", 0, -2, ""}, EvalCase{L"poly(2, 1, 1, 1)", 0, 7, ""},
        EvalCase{L"decay(1, 1)", 0, 0.5f, ""}, EvalCase{L"weight(2, 3, 4, 5)", 0, 26, ""},
        EvalCase{L"negate(x)", 4, -4, ""}, EvalCase{L"progress(10, 5, 1)", 0, 10, ""},
        EvalCase{L"progress(10, 5, 3)", 0, 20, ""}, EvalCase{L"not(0.4)", 0, 1, ""},
        EvalCase{L"not(0.5)", 0, 0, ""}, EvalCase{L"1 + max(x, 2) * 2", 3, 7, ""},
        EvalCase{L"decay(0, 0)", 0, 0, "Formula error: 'decay(degree, half)' call resulted in div by 0\n"},
        EvalCase{L"weight(1, 2, 3)", 0, 3, "Formula error: 'Weight(a1,b1[,...,an,bn])' requires pairs of arguments\n"},
        EvalCase{L"min(3)", 0, 3, "Formula error: 'min(a,b[,...])' requires at least two arguments\n"},
        EvalCase{L"if(1, 2)", 0, 2, "Formula error: 'if(cond, true, false)' takes exactly three arguments\n"},
        EvalCase{L"sqrt(1, 4)", 0, 4, "Formula error: 'sqrt(x)' takes exactly one argument\n"}));

TEST_F(FormulaTest, ABuiltInCalledWithoutArgumentsNeverReadsBelowTheStack)
{
    for (const wchar_t* text : {L"min()", L"max(min(), 1)", L"min() + 1", L"weight(min(), max())", L"not()"}) {
        // Cleared for each text, so a report left by the one before can't satisfy the check.
        log.clear();
        const Formula formula = makeFormula(text);
        EXPECT_EQ(calculateFormula(&formula, values), 0.f) << narrowText(text);
        EXPECT_NE(log.text().find("without sufficient parameters"), std::string::npos) << narrowText(text) << log.text();
    }
    // The log now holds only what the last text, "not()", wrote.
    EXPECT_NE(log.text().find("Formula error: 'not(bool)' takes exactly one argument\n"), std::string::npos);
}

TEST_F(FormulaTest, LeftoverValuesAreReportedAndTheStackEmptied)
{
    // Compilation counts a call as one value whatever its arguments, so the value too many is
    // noticed only at evaluation.
    const Formula formula = makeFormula(L"if(1, 2) + 1");
    EXPECT_EQ(calculateFormula(&formula, values), 3.f); // the refused call's first argument stays below the sum
    EXPECT_NE(log.text().find("Formula Error:\n  Formula did not use all requested values!\n"), std::string::npos);
    // A null formula gives 0.
    EXPECT_EQ(calculateFormula(nullptr, values), 0.f);
}

class FormulaNameSpaces : public FormulaTest {
protected:
    void SetUp() override
    {
        // The override has to call the base, or the built-ins would not be registered.
        FormulaTest::SetUp();
        armor.set(L"Level", 3);
        techs.set(L"Armor", 1);
        // Armor is a name space here but a plain variable in techs and traits, with a different
        // value in each (3 as Level, 1 and 5), so a result tells which list answered.
        techSpaces.setSpace(&armor, L"Armor");
        traits.set(L"Armor", 5);
        traits.set(L"Size", 2);
        root.setSpace(&techs, L"Techs");
        root.setSpace(&traits, L"Traits");
        root.setSpace(&techSpaces, L"Deep");
    }

    // The lists are declared before the name spaces that are given their addresses, so they are
    // destroyed after them.
    NamedValues armor, techs, traits;
    NameSpaces techSpaces, root;
};

TEST_F(FormulaNameSpaces, GroupsSelectTheirChild)
{
    // Goes down two groups to Level, which is 3.
    EXPECT_EQ(evaluate(L"Deep.Armor.Level * 2", root), 6.f);
    // Traits.Armor is 5 and the plain Armor is 1, because Techs is asked before Traits.
    EXPECT_EQ(evaluate(L"Traits.Armor + Armor", root), 6.f) << "a plain name asks the children in name order";
    EXPECT_EQ(evaluate(L"Traits.Size + Size", root), 4.f) << "each variable starts again at the given list";
    EXPECT_EQ(log.text(), "");
}

TEST_F(FormulaNameSpaces, BadGroupsAreSkipped)
{
    // The unknown group is dropped and Size is looked up from the root, which finds 2.
    EXPECT_EQ(evaluate(L"Nope.Size", root), 2.f);
    EXPECT_NE(log.text().find("Formula Error:\n  Formula requested invalid namespace(Nope)\n"), std::string::npos);
    log.clear();
    // Size is a variable, so the search stays in Traits and finds Armor 5 there; starting again at
    // the root would have given 1.
    EXPECT_EQ(evaluate(L"Traits.Size.Armor", root), 5.f);
    EXPECT_NE(log.text().find("Formula Error:\n  Formula attempted to access a variable(Size) as a namespace\n"),
              std::string::npos);
}

// Any text compiles to a list that leaves exactly one value, and evaluates without reading outside the stack.
TEST_F(FormulaTest, ArbitraryTextCompilesToAWellFormedList)
{
    // Characters are drawn singly, so those listed several times, such as '(' and the letters of
    // max, come up more often.
    const std::wstring alphabet = L"0123456789.x y(),+-*/^<>=!&|[]#_Tz.mina(max(if(log10(";
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(12345);
    values.set(L"x", 2);
    for (int round = 0; round < 3000; ++round) {
        std::wstring text;
        // From 0 to 23 characters, so empty text is tried as well.
        const int length = int(random() % 24);
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % alphabet.size()];
        const Formula formula = makeFormula(text);
        // Follows the height of the value stack. A value adds one, an operator takes two and
        // leaves one, a call takes argCount and leaves one, and a group leaves it as it is. "a b c
        // + *" runs 1, 2, 3, 2, 1.
        int depth = 0;
        for (const formulaSection& item : formula.items) {
            if (item.kind == FI_NUMBER || item.kind == FI_VARIABLE)
                ++depth;
            else if (item.kind == FI_MATH || item.kind == FI_LOGIC)
                --depth;
            else if (item.kind == FI_CALL)
                depth += 1 - item.argCount;
            // An item that yields a value must leave at least one; only a group may stand at 0, as
            // in a leading "Techs." whose variable is still to come.
            ASSERT_GE(depth, 1 - (item.kind == FI_NAMESPACE)) << narrowText(text);
        }
        ASSERT_EQ(depth, 1) << narrowText(text);
        // The result doesn't matter here, only that evaluation gets through the list.
        calculateFormula(&formula, values);
    }
}

TEST_F(FormulaTest, ThreadsEvaluateOnTheirOwnStacks)
{
    // One compiled formula is shared by all the threads; each has its own variables.
    const Formula formula = makeFormula(L"max(x * 2, x + 1) + min(x, 100) - x");
    std::vector<qvtest::TestThread> threads;
    // One counter per thread, so the threads need no lock to count.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            NamedValues own;
            for (int i = 0; i < 2000; ++i) {
                // x stays in 1..7, 11..17, 21..27 or 31..37 depending on the thread, so a value
                // that strayed between threads would show. All are below 100, so min(x, 100) - x
                // is 0 and only the max remains. These small whole numbers are exact in float, so
                // the comparison can be exact.
                own.set(L"x", float(t * 10 + i % 7 + 1));
                const float x = float(t * 10 + i % 7 + 1);
                if (calculateFormula(&formula, own) != std::max(x * 2, x + 1))
                    ++wrong[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST_F(FormulaTest, RegisteringAgainKeepsTheTable)
{
    const size_t count = formulaFunctions().size();
    // Adding or removing a built-in function means changing this figure.
    EXPECT_EQ(count, 16u);
    // Keeps the address of the entry: compiled calls refer to functions by their place in this
    // table, so registering again must not replace or move them.
    formFuncRef* ifEntry = findNamedPtr(std::wstring(L"if"), formulaFunctions());
    registerFormulaFunctions();
    EXPECT_EQ(formulaFunctions().size(), count);
    EXPECT_EQ(findNamedPtr(std::wstring(L"if"), formulaFunctions()), ifEntry);
}

TEST_F(FormulaTest, TablesAreListedInNameOrder)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    printFormulaTablesToFile(file);
    // Going back to the start is required between writing a stream and reading it.
    std::rewind(file);
    std::string text;
    char buffer[256];
    // fgets stops at a line end or a full buffer; appending the pieces restores longer lines.
    while (std::fgets(buffer, sizeof buffer, file))
        text += buffer;
    std::fclose(file);
    // rfind with position 0 can match only at the start, so this tests how the text begins.
    EXPECT_EQ(text.rfind("Formula Functions:\n ceil\n decay\n exp\n floor\n if\n", 0), 0u) << text;
    EXPECT_NE(text.find("Formula Constants:\n"), std::string::npos);
    // The two names are neighbours in name order; the FT_ constants other tests may have added
    // sort before both.
    EXPECT_NE(text.find(" pi: 3.141593\n true: 1.000000\n"), std::string::npos) << text;
    printFormulaTables();
    // The log form must give the same text as the file form.
    EXPECT_EQ(log.text(), text);
}

class FormulaConstantsFile : public FormulaTest {
protected:
    // Each call writes a new numbered file, so one test can load several. Binary mode keeps the
    // line ends and marks as given, and the stream is closed before the path is returned.
    std::string write(const std::string& bytes)
    {
        const auto path = dir / ("constants" + std::to_string(files++) + ".txt");
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
        FormulaTest::TearDown();
    }

    std::filesystem::path dir = qvtest::makeTempDir("formula");
    int files = 0;
};

TEST_F(FormulaConstantsFile, ReadsNameColonValueLines)
{
    // Blanks around the name are cut, and so is the comment after a value. The comma in -2,5 is
    // skipped instead of ending the number, which gives -25. A line without a colon is ignored.
    loadFormulaConstants(write("// growth of things\nFT_Growth : 1.5\r\nFT_Skipped 1.5\n\n  FT_Rate:\t-2,5 // cut\n"
                               "FT_Growth: 2.25\npi: 3\n"));
    EXPECT_EQ(getFormulaConstant(L"FT_Growth", 0), 2.25f) << "a later line overwrites";
    EXPECT_EQ(getFormulaConstant(L"FT_Rate", 0), -25.f);
    EXPECT_EQ(getFormulaConstant(L"FT_Skipped", -1), -1.f);
    // The colonless line must not end up as a name in full either.
    EXPECT_EQ(getFormulaConstant(L"FT_Skipped 1.5", -1), -1.f);
    // Registering puts the built-in constants back, which undoes the "pi: 3" from the file.
    registerFormulaFunctions();
    EXPECT_EQ(getFormulaConstant(L"pi", 0), 3.1415927f) << "the built-in pi wins";
}

std::string utf16Bytes(const std::u16string& text, bool bigEndian)
{
    // The mark comes first, in the same byte order as the units that follow.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = char(unit >> 8), low = char(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

TEST_F(FormulaConstantsFile, ReadsUtf16AndUtf8WithByteOrderMarks)
{
    // The extra "X" leaves half a unit at the end.
    loadFormulaConstants(write(utf16Bytes(u"FT_Little: 4\r\nFT_W\u00e9: 5\n", false) + "X")); // odd last byte ignored
    loadFormulaConstants(write(utf16Bytes(u"FT_Big: 8", true)));
    // The literal is split after the mark because a hex escape takes in all hex digits that
    // follow: "\xBFF" would swallow the F of FT_.
    loadFormulaConstants(write("\xEF\xBB\xBF" "FT_Utf8: 6\nFT_\xC3\xA9t\xC3\xA9: 7\n"));
    EXPECT_EQ(getFormulaConstant(L"FT_Little", 0), 4.f);
    EXPECT_EQ(getFormulaConstant(L"FT_W\u00e9", 0), 5.f);
    EXPECT_EQ(getFormulaConstant(L"FT_Big", 0), 8.f);
    EXPECT_EQ(getFormulaConstant(L"FT_Utf8", 0), 6.f);
    EXPECT_EQ(getFormulaConstant(L"FT_\u00e9t\u00e9", 0), 7.f);
}

TEST_F(FormulaConstantsFile, AnUnreadableFileChangesNothing)
{
    const size_t before = formulaConstants().size();
    // An absent file and a folder both pass without a line in the log, unlike a file that is too
    // large.
    loadFormulaConstants((dir / "absent.txt").string());
    loadFormulaConstants(dir.string()); // a folder
    EXPECT_EQ(formulaConstants().size(), before);
    EXPECT_EQ(log.text(), "");
}

TEST_F(FormulaConstantsFile, AnOversizedFileIsRefusedAndSaysWhy)
{
    const std::string path = write("FT_Huge: 1\n");
    // The text at the start is valid and the size is one byte over the limit, so only the size can
    // be the reason for refusing it.
    std::filesystem::resize_file(path, textFileSizeLimit + 1); // sparse: costs no disk
    loadFormulaConstants(path);
    EXPECT_EQ(getFormulaConstant(L"FT_Huge", -1), -1.f);
    EXPECT_NE(log.text().find("not a formula constants file"), std::string::npos) << log.text();
}

TEST_F(FormulaConstantsFile, TheGameDataFileLoads)
{
    // Reads the real settings from the source tree, so changing one of these three values there
    // means changing it here. The fallback of -1 tells a stored 0 from a constant that wasn't
    // read.
    loadFormulaConstants((qvtest::sourceDir() / "Game Data" / "Settings.txt").string());
    EXPECT_EQ(getFormulaConstant(L"LEVEL_GAIN_CURVE", -1), 1.f);
    EXPECT_EQ(getFormulaConstant(L"PIP_BASE_SCALE", -1), 12.f);
    EXPECT_EQ(getFormulaConstant(L"RES_START_LEVEL", -1), 0.f);
}


// A formula from a data file reports against its file and line, once, naming the formula: a misspelt name would
// otherwise print a bare "Formula Error" at every evaluation for the whole game.
struct SourcedCase {
    // The formula, whose only known variable is Size with the value 2.
    const wchar_t* text;
    const char* line; // the one line the compile and three evaluations write
};

void PrintTo(const SourcedCase& c, std::ostream* os) { *os << narrowText(c.text); }

class FormulaFromFile : public FormulaTest, public ::testing::WithParamInterface<SourcedCase> {};

TEST_P(FormulaFromFile, ReportsOnceWithFileLineAndFormula)
{
    const SourcedCase& c = GetParam();
    values.set(L"Size", 2);
    Formula formula;
    {
        // The source is in force only while the formula is compiled. The evaluations run after the
        // scope has ended, so the formula itself must carry the file and line.
        const FormulaSourceScope source("Game Data/Techs/x.txt", 7);
        formula = makeFormula(c.text);
    }
    for (int i = 0; i < 3; ++i)
        calculateFormula(&formula, values);
    // A copy made after the first report must stay quiet as well, so a formula copied around still
    // gives one line.
    const Formula copy = formula;
    calculateFormula(&copy, values);
    EXPECT_EQ(log.text(), c.line);
}

// "Size +" and the unclosed max are reported by the compilation, the misspelt name and the
// division by 0 by the first evaluation. Compared with a formula without a source, the line breaks
// inside the message become blanks, and the evaluation reports add the formula's text. The last
// row checks that a sound formula writes nothing.
INSTANTIATE_TEST_SUITE_P(
    DataFiles, FormulaFromFile,
    ::testing::Values(
        SourcedCase{L"Sizee * 2", "Game Data/Techs/x.txt(7) error Fm001: Formula Error: Formula requested unknown "
                                  "variable: 'Sizee' in 'Sizee * 2'\n"},
        SourcedCase{L"Size +", "Game Data/Techs/x.txt(7) error Fm001: Formula Error: Insufficient parameters for "
                               "operator '+' in formula 'Size +'\n"},
        SourcedCase{L"max(Size, 2", "Game Data/Techs/x.txt(7) error Fm001: Formula Error: Invalid function call(s) "
                                    "\"max(Size, 2\" Missing parenthesis?\n"},
        SourcedCase{L"Size / 0", "Game Data/Techs/x.txt(7) error Fm001: Formula Error: Divided by 0 in 'Size / 0'\n"},
        SourcedCase{L"Size * 2", ""}));

TEST_F(FormulaTest, WithoutASourceEveryProblemIsItsOwnLineAsEver)
{
    const Formula formula = makeFormula(L"nothing + 1");
    calculateFormula(&formula, values);
    // The second evaluation must report again, which makes the count 2.
    calculateFormula(&formula, values);
    EXPECT_EQ(countOf(log.text(), "Formula Error:\n  Formula requested unknown variable: 'nothing'\n"), 2u);
}

TEST_F(FormulaConstantsFile, AValueThatIsNoNumberIsOneErrorLineAndReadsZero)
{
    const std::string path = write("FT_A: FT_B\nFT_B: FT_A\n// note\nFT_C: 4\nFT_D:\n");
    loadFormulaConstants(path);
    EXPECT_EQ(getFormulaConstant(L"FT_A", -1), 0.f);
    EXPECT_EQ(getFormulaConstant(L"FT_B", -1), 0.f);
    EXPECT_EQ(getFormulaConstant(L"FT_C", -1), 4.f);
    // Compares the whole log, so the sound FT_C line must add nothing to it.
    EXPECT_EQ(log.text(), path + "(1) error Fc001: Constant 'FT_A' is no number: 'FT_B' (0 is used)\n" + path +
                              "(2) error Fc001: Constant 'FT_B' is no number: 'FT_A' (0 is used)\n" + path +
                              "(5) error Fc001: Constant 'FT_D' is no number: '' (0 is used)\n");
}

}
