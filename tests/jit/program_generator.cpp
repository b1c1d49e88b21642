// The program generator: typed expressions over integers, float and double (every operand cast to its type, so
// any pick compiles), statements with bounded loops, switches dense and sparse, globals, the recording native and a
// native called directly.
#include "tests/jit/program_generator.h"

#include <vector>

namespace {

// The index is the type's number throughout: variable `v4` is the int8 because entry 4 is "int8".
// typeCount is written by hand, so a new type needs both changed.
const char* const types[] = {"int", "int64", "uint", "uint64", "int8", "int16", "uint8", "uint16"};
constexpr unsigned typeCount = 8;

// "0" stands first because a source that has run out answers 0 to every draw. The draws take the
// table's length as their bound, so adding or moving an entry gives existing seeds other programs.
const char* const constants[] = {"0", "1", "2", "3", "7", "-1", "-8", "100", "255", "256", "0x7FFF", "0x8000",
                                 "0x7FFFFFFF", "0x80000000", "0xFFFFFFFF", "0x100000000", "-2147483648",
                                 "0x7FFFFFFFFFFFFFFF", "31", "32", "33", "63", "64"};
constexpr unsigned constantCount = sizeof constants / sizeof constants[0];

// The draws from this table spell its length out as 11, so an added operator is not picked until
// those calls are changed too.
const char* const binaryOps[] = {"+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>", ">>>"};
const char* const compareOps[] = {"<", "<=", ">", ">=", "==", "!="};

// Builds one program as text by recursive descent, taking each decision from `pick`, so the same
// answers give the same program. program() writes the declarations, then statement() calls the
// other builders, which return strings. Depth has two senses: for statements it counts up and sets
// the indentation and the nesting limit; for expressions it counts down to 0, where a leaf must
// follow.
class Generator {
public:
    Generator(ProgramChoices& source, bool handles, bool calls = false)
        : pick(source), withHandles(handles), withCalls(calls)
    {
    }

    std::string program()
    {
        std::string text = "int gA = 3;\nint64 gB = -5;\nuint gC = 9;\nint8 gD = 1;\nbool gE = false;\n"
                           "float gF = 1.5f;\ndouble gG = -0.75;\n";
        if (withHandles)
            text += handleDeclarations;
        text += "int64 run() {\n";
        // Every variable is declared here, before the first statement, so a generated statement
        // can name any of them in whatever block it lands.
        for (unsigned t = 0; t < typeCount; ++t)
            text += std::string("    ") + types[t] + " v" + std::to_string(t) + " = " + types[t] + "(" +
                    constant() + ");\n";
        text += "    bool flag = false;\n";
        text += "    float x0 = 0.5f;\n    double x1 = -2.25;\n";
        // h0 and h1 start on the same object, and so do h2 and gH. Identity tests can thus be true
        // from the start, and a write through one handle shows through the other.
        if (withHandles)
            text += "    Cell@ h0 = Cell();\n    Cell@ h1 = h0;\n    Cell@ h2 = Cell();\n    @gH = h2;\n";
        // Gives 3 to 10 top-level statements. With a source that answers only 0 and no handles,
        // that is three times `v0 = int(0);`.
        const unsigned statements = 3 + pick.next(8);
        for (unsigned i = 0; i < statements; ++i)
            text += statement(1);
        // v3, v6, v7 and the floating-point variables are not in the sum; they affect the returned
        // value only by flowing into a summed variable or `flag`.
        text += "    return int64(v0) + int64(v1) + int64(v2) + int64(v4) + int64(v5) + (flag ? 1 : 0);\n}\n";
        return text;
    }

private:
    std::string constant() { return constants[pick.next(constantCount)]; }
    std::string variable(unsigned type) { return "v" + std::to_string(type); }
    std::string indent(unsigned depth) { return std::string(4 * depth, ' '); }

    // Four of the seven kinds, 2 to 5, read a variable. The outer cast brings whatever was picked
    // to the requested type, so callers can combine leaves without looking at what is inside.
    std::string leaf(unsigned type)
    {
        const unsigned kind = pick.next(7);
        std::string value;
        if (kind == 0)
            value = constant();
        else if (kind == 1)
            value = globals[pick.next(4)];
        else if (kind == 6) // a native that generated code calls itself
            value = withCalls ? nativeCall() : "passThrough(int64(" + variable(pick.next(typeCount)) + "))";
        else
            value = variable(pick.next(typeCount));
        return std::string(types[type]) + "(" + value + ")";
    }

    std::string expression(unsigned type, unsigned depth)
    {
        // The depth test comes first: depth is unsigned, and the `depth - 1` below would wrap at
        // 0. Above 0, one draw value in three still ends the branch early, so trees vary in size.
        if (depth == 0 || pick.next(3) == 0)
            return leaf(type);
        const std::string t = types[type];
        switch (pick.next(6)) {
        // The operand begins with a type name, even for a negative constant, as in
        // `int(-int(-8))`. Two minus signs therefore never meet and read as a decrement.
        case 0: return t + "(-" + expression(type, depth - 1) + ")";
        case 1: return t + "(~" + expression(type, depth - 1) + ")";
        case 2: { // left a variable: the operation runs, whatever the other side
            const char* op = binaryOps[pick.next(11)];
            return t + "(" + t + "(" + variable(type) + ") " + op + " " + operand(op, type, depth - 1) + ")";
        }
        case 3: {
            const unsigned other = pick.next(typeCount);
            return t + "(" + condition(other, depth - 1) + " ? " + expression(type, depth - 1) + " : " +
                   expression(type, depth - 1) + ")";
        }
        // Draws 4 and 5 both land here, so a binary operation on two free operands is twice as
        // likely as each other form.
        default: {
            const char* op = binaryOps[pick.next(11)];
            return t + "(" + expression(type, depth - 1) + " " + op + " " + operand(op, type, depth - 1) + ")";
        }
        }
    }

    // The right side of an operator. A divisor is a variable: the script compiler refuses a constant zero divisor
    // (and folds constants), so only a divisor known at run time reaches the division instructions.
    std::string operand(const std::string& op, unsigned type, unsigned depth)
    {
        if (op == "/" || op == "%" || op == "/=" || op == "%=")
            return std::string(types[type]) + "(" + (pick.next(2) ? variable(pick.next(typeCount)) : globals[pick.next(4)]) + ")";
        return expression(type, depth);
    }

    // Both sides have the same type, so the comparison itself mixes no signedness. The result may
    // come without outer brackets; the callers put it inside `if (...)`, before a `?` or after
    // `flag =`, where that does no harm.
    std::string condition(unsigned type, unsigned depth)
    {
        const std::string comparison =
            expression(type, depth) + " " + compareOps[pick.next(6)] + " " + expression(type, depth);
        switch (pick.next(5)) {
        case 0: return "!(" + comparison + ")";
        case 1: return "(" + comparison + ") && flag";
        case 2: return "(" + comparison + ") || !flag";
        default: return comparison;
        }
    }

    std::string statement(unsigned depth)
    {
        // The test of withHandles must come first: without handles no number is drawn here, which
        // keeps the choices of the other programs in step with their seeds.
        if (withHandles && pick.next(4) == 0)
            return handleStatement(depth);
        const std::string in = indent(depth);
        const unsigned type = pick.next(typeCount);
        // From depth 4 only kinds 0 to 3 are left, and none of them opens a block. This ends the
        // recursion, so a new kind with a nested block must go above 3.
        const unsigned kind = depth >= 4 ? pick.next(4) : pick.next(12);
        switch (kind) {
        case 0: return in + variable(type) + " = " + expression(type, 3) + ";\n";
        case 1: return in + "record(int64(" + expression(type, 2) + "));\n";
        case 2: {
            static const char* const compound[] = {"+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>=",
                                                   ">>>="};
            const char* op = compound[pick.next(11)];
            return in + variable(type) + " " + op + " " + operand(op, type, 2) + ";\n";
        }
        case 3: {
            static const char* const steps[] = {"++", "--"};
            // One draw value in three steps a global instead of a local, so increments and
            // decrements also hit memory outside the function's own variables.
            const std::string assigned = pick.next(3) == 0 ? globals[pick.next(4)] : variable(type);
            return in + assigned + steps[pick.next(2)] + ";\n";
        }
        case 4: return in + "flag = " + condition(type, 2) + ";\n";
        case 5: return ifStatement(depth);
        case 6:
        case 7: return loop(depth);
        case 10:
        case 11: return floatStatement(depth);
        default: return switchStatement(depth);
        }
    }

    std::string block(unsigned depth, unsigned most)
    {
        std::string text;
        // At least one statement and at most `most`; `most` must be above 0, as next() requires.
        const unsigned count = 1 + pick.next(most);
        for (unsigned i = 0; i < count; ++i)
            text += statement(depth);
        return text;
    }

    std::string ifStatement(unsigned depth)
    {
        const std::string in = indent(depth);
        std::string text = in + "if (" + condition(pick.next(typeCount), 2) + ") {\n" + block(depth + 1, 3) + in + "}";
        if (pick.next(2))
            text += " else {\n" + block(depth + 1, 3) + in + "}";
        return text + "\n";
    }

    std::string loop(unsigned depth)
    {
        const std::string in = indent(depth);
        // The number is taken before the body is built, so nested loops get later ones. The while
        // and do forms declare their counter in the surrounding block, where a reused name would
        // clash with a loop beside it.
        const std::string counter = "i" + std::to_string(loops++);
        // The bound is 0 to 6, and no generated statement assigns to an `i` variable, so the count
        // holds. Loops nest at depths 1 to 3, so the innermost body runs at most 6 * 6 * 6 = 216
        // times.
        const std::string bound = std::to_string(pick.next(7));
        std::string body = block(depth + 1, 3);
        // The break goes last in the body, so the statements before it run at least once whenever
        // the loop is entered.
        if (pick.next(3) == 0)
            body += indent(depth + 1) + "if (" + condition(pick.next(typeCount), 1) + ") break;\n";
        switch (pick.next(3)) {
        case 0:
            return in + "for (int " + counter + " = 0; " + counter + " < " + bound + "; " + counter + "++) {\n" +
                   body + in + "}\n";
        // Counts down, stepping before the body: bound 3 runs the body three times, bound 0 not at
        // all.
        case 1:
            return in + "int " + counter + " = " + bound + ";\n" + in + "while (" + counter + " > 0) {\n" + in +
                   "    " + counter + "--;\n" + body + in + "}\n";
        // The test follows the body, so bounds 0 and 1 both run it once.
        default:
            return in + "int " + counter + " = 0;\n" + in + "do {\n" + body + in + "    " + counter + "++;\n" + in +
                   "} while (" + counter + " < " + bound + ");\n";
        }
    }

    std::string switchStatement(unsigned depth)
    {
        const std::string in = indent(depth);
        // Dense masks the value to 0..7 while the labels are drawn from 0..6, so 7 never has a
        // case and goes to the default, or past the switch when there is none.
        const bool dense = pick.next(2) == 0;
        std::string text = in + "switch (int(" + expression(pick.next(typeCount), 2) + ")" + (dense ? " & 7" : "") +
                           ") {\n";
        static const char* const sparse[] = {"-5", "0", "3", "100", "1000", "-2147483648", "65536"};
        const unsigned cases = 1 + pick.next(5);
        std::vector<bool> used(8, false);
        for (unsigned c = 0; c < cases; ++c) {
            // The same draw serves as the label itself when dense and as an index into the seven
            // sparse labels otherwise.
            const unsigned value = pick.next(7);
            // A repeated label would not compile, so it is dropped: draws 2, 5, 2 give two cases.
            // The first draw is never a repeat, so the switch has at least one case.
            if (used[value])
                continue;
            used[value] = true;
            // A case's statements in braces: the script language takes no declaration straight in a case.
            text += in + "case " + (dense ? std::to_string(value) : std::string(sparse[value])) + ": {\n" +
                    block(depth + 1, 2) + in + "}\n";
            // One draw value in four leaves the break out, and control falls through into the next
            // case or the default.
            if (pick.next(4))
                text += indent(depth + 1) + "break;\n";
        }
        // The default is written last, so a final case without a break falls into it.
        if (pick.next(2))
            text += in + "default: {\n" + block(depth + 1, 2) + in + "}\n";
        return text + in + "}\n";
    }

    // Float and double statements and expressions: `fp` 0 is float, 1 double. Values come from constants that
    // reach the conversions' edges, the two variables and globals of each precision, and integer variables
    // converted; NaN and the infinities arise from the arithmetic itself.
    std::string floatStatement(unsigned depth)
    {
        const std::string in = indent(depth);
        const unsigned fp = pick.next(2);
        switch (pick.next(6)) {
        case 0: return in + fpVariable(fp) + " = " + fpExpression(fp, 3) + ";\n";
        case 1: {
            const unsigned type = pick.next(typeCount);
            // Converts to one of the eight integer types first and only then widens for `record`,
            // so the narrow conversions are exercised and their results seen.
            return in + "record(int64(" + types[type] + "(" + fpExpression(fp, 2) + ")));\n";
        }
        case 2: {
            // No bitwise or shift operators here, since they do not apply to floating point; the
            // draw's bound of 5 matches this table.
            static const char* const compound[] = {"+=", "-=", "*=", "/=", "%="};
            const char* op = compound[pick.next(5)];
            return in + fpVariable(fp) + " " + op + " " + fpOperand(op, fp, 2) + ";\n";
        }
        case 3: return in + "flag = " + fpCondition(fp, 2) + ";\n";
        case 4: {
            static const char* const steps[] = {"++", "--"};
            const std::string assigned = pick.next(2) ? fpGlobals[fp] : fpVariable(fp);
            return in + assigned + steps[pick.next(2)] + ";\n";
        }
        default: {
            const unsigned type = pick.next(typeCount);
            return in + variable(type) + " = " + types[type] + "(" + fpExpression(fp, 2) + ");\n";
        }
        }
    }

    // The same `fp` number indexes fpTypes and fpGlobals, so x0 goes with float and gF, x1 with
    // double and gG.
    std::string fpVariable(unsigned fp) { return fp == 0 ? "x0" : "x1"; }

    std::string fpLeaf(unsigned fp)
    {
        // Some values change with the precision: 16777217 is 2^24 + 1 and becomes 16777216 as a
        // float, and 1e300 is beyond float's range. Others lie outside integer types: 2147483648
        // is one above the largest int, and 9.3e18 is above the largest int64.
        static const char* const fpConstants[] = {"0.5", "-1.5", "0", "-0.0", "0.1", "3e9", "1e30", "1e-30",
                                                  "16777217", "2147483648", "4294967295", "9.3e18", "1e300", "-1"};
        const std::string t = fpTypes[fp];
        switch (pick.next(5)) {
        // The 14 is the length of fpConstants and must follow it when an entry is added.
        case 0: return t + "(" + fpConstants[pick.next(14)] + ")";
        case 1: return t + "(" + variable(pick.next(typeCount)) + ")";
        // `1 - fp` is the other precision, so this leaf forces a conversion between float and
        // double.
        case 2: return t + "(" + (pick.next(2) ? fpVariable(1 - fp) : fpGlobals[1 - fp]) + ")";
        case 3: return fpGlobals[fp];
        default: return fpVariable(fp);
        }
    }

    std::string fpExpression(unsigned fp, unsigned depth)
    {
        if (depth == 0 || pick.next(3) == 0)
            return fpLeaf(fp);
        static const char* const ops[] = {"+", "-", "*", "/", "%"};
        const std::string t = fpTypes[fp];
        switch (pick.next(4)) {
        case 0: return t + "(-" + fpExpression(fp, depth - 1) + ")";
        case 1:
            // The condition draws its own precision, so a float result can hang on a comparison of
            // doubles and the other way round.
            return t + "(" + fpCondition(pick.next(2), depth - 1) + " ? " + fpExpression(fp, depth - 1) + " : " +
                   fpExpression(fp, depth - 1) + ")";
        default: {
            const char* op = ops[pick.next(5)];
            return t + "(" + fpExpression(fp, depth - 1) + " " + op + " " + fpOperand(op, fp, depth - 1) + ")";
        }
        }
    }

    // As for integers, a divisor known only at run time (a constant zero would not build).
    std::string fpOperand(const std::string& op, unsigned fp, unsigned depth)
    {
        if (op == "/" || op == "%" || op == "/=" || op == "%=")
            return std::string(fpTypes[fp]) + "(" +
                   (pick.next(2) ? fpVariable(pick.next(2)) : std::string(fpGlobals[pick.next(2)])) + ")";
        return fpExpression(fp, depth);
    }

    std::string fpCondition(unsigned fp, unsigned depth)
    {
        const std::string comparison =
            fpExpression(fp, depth) + " " + compareOps[pick.next(6)] + " " + fpExpression(fp, depth);
        return pick.next(3) == 0 ? "!(" + comparison + ")" : comparison;
    }

    const char* const fpTypes[2] = {"float", "double"};
    const char* const fpGlobals[2] = {"gF", "gG"};

    // Handles: a script class whose objects link up (cycles included, for the collector), handle copies and
    // frees, members read and written through handles that may be null (the run then ends in the interpreter's
    // exception), identity tests and handles passed to a function.
    static constexpr const char* handleDeclarations =
        "class Cell { int64 v = 1; Cell@ next; }\n"
        "Cell@ gH;\n"
        "int64 chain(Cell@ c) { int64 n = 0; for (int k = 0; k < 4 && c !is null; k++) { n += c.v; @c = c.next; } "
        "return n; }\n";

    // The names must match the handles program() declares: gH for one draw value in five,
    // otherwise h0, h1 or h2.
    std::string handle() { return pick.next(5) == 0 ? std::string("gH") : "h" + std::to_string(pick.next(3)); }

    // None of these forms opens a nested generated block, so they are fit for every depth,
    // including those where statement() stops nesting.
    std::string handleStatement(unsigned depth)
    {
        const std::string in = indent(depth);
        const std::string h = handle();
        switch (pick.next(9)) {
        case 0: return in + "@" + h + " = " + handle() + ";\n";
        case 1: return in + "@" + h + " = Cell();\n";
        case 2: return in + "@" + h + " = null;\n";
        case 3: return in + h + ".v = int64(" + expression(pick.next(typeCount), 2) + ");\n";
        case 4: return in + "record(" + h + ".v);\n";
        // Both handles may name one object, which then links to itself; longer cycles come from
        // several such statements.
        case 5: return in + "@" + h + ".next = " + handle() + ";\n";
        // A new cell's `next` is null, so this often leaves the handle null for later statements
        // to meet.
        case 6: return in + "@" + h + " = " + h + ".next;\n";
        case 7: return in + "flag = " + h + " is " + handle() + ";\n";
        // The braces keep `c` local, so the statement can be repeated in one block. The handle
        // keeps the object alive after `c` goes out of scope. chain() stops after four cells, so a
        // cycle cannot hang it: a cell with v = 1 linked to itself gives 4.
        default: return in + "{ Cell c; c.v = " + variable(1) + "; @" + h + " = c; record(chain(" + handle() +
                        ")); }\n";
        }
    }

    // One of the call tests' direct natives (every convention, mixed argument types, methods of a base that is
    // not the first, virtual ones), '#' and '$' standing for two variables.
    std::string nativeCall()
    {
        // Each entry must be an expression that leaf() can cast to an integer type, which is why
        // the bool of `isOdd` is turned into 1 or 0.
        static const char* const calls[] = {
            "halve(float(#))",
            "twice(double(#))",
            "narrow(int(#))",
            "(isOdd(int(#)) ? 1 : 0)",
            "readRef(int(#))",
            "mixInts(int8(#), uint8($), int16(#), uint16($), int(#), uint($), int64(#), uint64($), isOdd(int(#)))",
            "mixFloats(float(#), double($), float(#), double($), float(#), double($), float(#), double($), float(#))",
            "tally().add(int64(#))",
            "tally().scaled(int(#))",
            "tally().plus(int64(#))",
            "tally().sumWith(int(#), int($), int(#), int($), int(#), int($))",
            "square().area(int(#))",
            "countOf(tally())",
        };
        std::string call = calls[pick.next(sizeof calls / sizeof calls[0])];
        // Both variables are drawn even if the template uses one or neither, so each call takes
        // three choices. They may turn out to be the same variable.
        const std::string first = variable(pick.next(typeCount));
        const std::string second = variable(pick.next(typeCount));
        // Searches from the start after each replacement and ends because a variable name holds
        // neither mark. With v2 and v5, `int(#), int($), int(#)` becomes `int(v2), int(v5),
        // int(v2)`.
        for (size_t at; (at = call.find_first_of("#$")) != std::string::npos;)
            call.replace(at, 1, call[at] == '#' ? first : second);
        return call;
    }

    // Held by reference: the source must outlive the generator, and its position moves on as the
    // program is built.
    ProgramChoices& pick;
    const bool withHandles;
    const bool withCalls;
    // Never reset, so counter names stay unique across the whole program.
    unsigned loops = 0;
    // Only the integer globals, in the spelling program() declares; the floating-point ones are in
    // fpGlobals. Draws use 4 as their bound.
    const char* const globals[4] = {"gA", "gB", "gC", "gD"};
};

} // namespace

std::string generateProgram(ProgramChoices& choices)
{
    Generator generator(choices, false);
    return generator.program();
}

std::string generateHandleProgram(ProgramChoices& choices)
{
    Generator generator(choices, true);
    return generator.program();
}

// Handles stay off, so these programs differ from those of generateProgram only in what leaf()
// emits for its native call.
std::string generateCallProgram(ProgramChoices& choices)
{
    Generator generator(choices, false, true);
    return generator.program();
}
