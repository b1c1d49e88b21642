// Evaluating a compiled formula: one pass over its postfix items on the calling thread's value stack.
#include <cmath>
#include <type_traits>

#include "foundation/formula.h"
#include "foundation/internal/formula_internal.h"
#include "foundation/log.h"
#include "foundation/named_values.h"
#include "foundation/thread_data.h"

// Runs postfix items from left to right: numbers and variables push a value, operators and calls
// replace their operands by one result, and the value left at the end is the answer. Namespace
// items push nothing; they only move the list in which the next variable is looked up. Problems
// are reported and mostly repaired with a substitute value, but missing operands end the run with
// 0. The value stack belongs to the thread and is handed to the native functions as it is, so its
// type must match theirs.
static_assert(std::is_same_v<FormulaStack, decltype(ThreadData::formulaStack)>);

namespace formula_detail {

// Shared with the compile-time folding, so a folded constant equals the evaluated one. Each step
// is computed in double and rounded to float once.
float applyMath(int code, float left, float right)
{
    const double l = left, r = right;
    switch (code) {
    case FM_ADD: return float(l + r);
    case FM_SUB: return float(l - r);
    case FM_MUL: return float(l * r);
    case FM_DIV:
        if (r == 0) {
            formulaError("Formula Error:\n  Divided by 0\n");
            // The dividend stands in for the quotient: 5 / 0 gives 5.
            return left;
        }
        return float(l / r);
    case FM_POW:
    case FM_POW_NEG: {
        // FM_POW_NEG negates the exponent: 2 and 3 give 2 to the power of -3, which is 0.125.
        const double power = std::pow(l, code == FM_POW ? r : -r);
        // A negative base with a fractional exponent ends here, such as -8 to the power of 0.5. An
        // infinite result is not NaN and passes through.
        if (std::isnan(power)) {
            formulaError("Formula Error:\n  Invalid power operation\n");
            return 0;
        }
        return float(power);
    }
    }
    return left;
}

}

namespace {

using formula_detail::applyMath;
using formula_detail::formulaError;

// Gives exactly 1 or 0, so a result can go on into arithmetic. Comparisons use no tolerance, and
// for "and" and "or" any value but 0 is true, negative ones included.
float applyLogic(int code, float l, float r)
{
    switch (code) {
    case FL_LESS: return l < r;
    case FL_LESS_EQUAL: return l <= r;
    case FL_GREATER: return l > r;
    case FL_GREATER_EQUAL: return l >= r;
    case FL_EQUAL: return l == r;
    case FL_NOT_EQUAL: return l != r;
    case FL_AND: return l != 0 && r != 0;
    case FL_OR: return l != 0 || r != 0;
    }
    return 0;
}

float readVariable(NamedList& list, const std::wstring& name)
{
    float value = 0;
    if (!list.get(name, value))
        formulaError("Formula Error:\n  Formula requested unknown variable: '%s'\n",
                     formula_detail::narrow(name).c_str());
    return value;
}

// The group a namespace item selects, or `current` itself (with a message) when there is none.
NamedList* enterNamespace(NamedList* current, const std::wstring& name)
{
    // The cast below is valid only for this list type, so the test must come first.
    if (current->getListType() != NamedList::LIST_SPACES) {
        formulaError("Formula Error:\n  Formula attempted to access a variable(%s) as a namespace\n",
                     formula_detail::narrow(name).c_str());
        return current;
    }
    if (NamedList* child = static_cast<NameSpaces*>(current)->space(name))
        return child;
    formulaError("Formula Error:\n  Formula requested invalid namespace(%s)\n", formula_detail::narrow(name).c_str());
    return current;
}

// Binary operators need both operands; a missing one ends the evaluation with 0.
bool hasOperands(const FormulaStack& stack, size_t needed, const char* message)
{
    if (stack.size() >= needed)
        return true;
    formulaError("%s", message);
    return false;
}

constexpr const char* missingOperands = "Formula Error:\n  Formula requested action without sufficient parameters!\n";
constexpr const char* missingLogicOperands = "Formula Error:\n  Formula requested logic without sufficient parameters!\n";

}

namespace {

float evaluate(const Formula* formula, NamedList& variables);

}

float calculateFormula(const Formula* formula, NamedList& variables)
{
    if (!formula)
        return 0;
    // A pointer store, no allocation: errors of this evaluation are the formula's own.
    formula_detail::OriginInUse reportAs(formula->origin.get());
    return evaluate(formula, variables);
}

namespace {

float evaluate(const Formula* formula, NamedList& variables)
{
    FormulaStack& stack = threadData().formulaStack;
    // Drops what an evaluation that ended early left behind. A native function must therefore not
    // call calculateFormula on its own thread: that would wipe the values of the formula still
    // running.
    stack.clear();
    NamedList* current = &variables;
    for (const formulaSection& item : formula->items) {
        switch (item.kind) {
        case FI_NUMBER:
            stack.push_back(item.number);
            break;
        case FI_VARIABLE:
            stack.push_back(readVariable(*current, item.name));
            // A namespace path serves one variable only; the next lookup starts from the outermost
            // list again.
            current = &variables;
            break;
        case FI_NAMESPACE:
            current = enterNamespace(current, item.name);
            break;
        case FI_MATH:
        case FI_LOGIC: {
            const bool math = item.kind == FI_MATH;
            if (!hasOperands(stack, 2, math ? missingOperands : missingLogicOperands))
                return 0;
            // The right operand was pushed last: for "7 - 2" the 2 is popped here and the result
            // overwrites the 7.
            const float right = stack.back();
            stack.pop_back();
            stack.back() = math ? applyMath(item.code, stack.back(), right) : applyLogic(item.code, stack.back(), right);
            break;
        }
        case FI_CALL:
            // A built-in called with no arguments pushes nothing, so a later call may find fewer values than
            // compilation counted: it must not read below the stack.
            if (!hasOperands(stack, item.argCount, missingOperands))
                return 0;
            formula_detail::callFunction(item, stack);
            break;
        }
    }
    if (!hasOperands(stack, 1, missingOperands))
        return 0;
    const float result = stack.back();
    stack.pop_back();
    // A well-formed formula leaves one value. With more, the topmost is still the result and the
    // rest is discarded.
    if (!stack.empty()) {
        formulaError("Formula Error:\n  Formula did not use all requested values!\n");
        stack.clear();
    }
    return result;
}

}
