// Compile-time folding: constant arithmetic, redundant brackets, and constant calls, so evaluation does less.
#include "foundation/internal/formula_compile.h"
#include "foundation/internal/formula_internal.h"

namespace formula_detail {

namespace {

bool isNumber(const Items& items, size_t i) { return i < items.size() && items[i].kind == FI_NUMBER; }

// Whether "a op b" may become one number when `before` precedes a. Precedence brackets already enclose every
// tighter operator, so `before` is either no operator or one of the same level. Folding then regroups
// "L before a op b" as "L before (a op b)", which holds only for L + a +- b and L * a */ b; never for powers.
bool mayRegroup(const Items& items, size_t i, int32_t op)
{
    if (i == 0 || items[i - 1].kind != FI_MATH)
        return true;
    const int32_t before = items[i - 1].code;
    if (before == FM_ADD)
        return op == FM_ADD || op == FM_SUB;
    if (before == FM_MUL)
        return op == FM_MUL || op == FM_DIV;
    return false;
}

bool foldArithmeticAt(Items& items, size_t i)
{
    if (!isNumber(items, i) || i + 2 >= items.size() || items[i + 1].kind != FI_MATH || !isNumber(items, i + 2))
        return false;
    const int32_t op = items[i + 1].code;
    if (!mayRegroup(items, i, op))
        return false;
    // The evaluator's own step, so a folded formula yields what its evaluation would, messages included.
    items[i].number = applyMath(op, items[i].number, items[i + 2].number);
    items.erase(items.begin() + i + 1, items.begin() + i + 3);
    return true;
}

bool dropBracketsAt(Items& items, size_t i)
{
    if (!isBracket(items[i], BR_OPEN) || i + 1 >= items.size())
        return false;
    if (isBracket(items[i + 1], BR_CLOSE)) {
        items.erase(items.begin() + i, items.begin() + i + 2);
        return true;
    }
    if (i + 2 >= items.size() || !isBracket(items[i + 2], BR_CLOSE) || isBracket(items[i + 1], BR_OPEN))
        return false;
    items.erase(items.begin() + i + 2);
    items.erase(items.begin() + i);
    return true;
}

// "v - c" becomes "v + -c" and "v / c" becomes "v * (1/c)", so that a following number may fold into c.
// Division by 0 stays: its evaluation keeps the dividend and reports it.
bool rewriteOperatorAt(Items& items, size_t i)
{
    if (i == 0 || !isNumber(items, i + 1))
        return false;
    const formulaSection& left = items[i - 1];
    if (left.kind != FI_VARIABLE && !isBracket(left, BR_CLOSE))
        return false;
    float& c = items[i + 1].number;
    if (isMath(items[i], FM_SUB)) {
        c = -c;
        items[i].code = FM_ADD;
        return true;
    }
    if (isMath(items[i], FM_DIV) && c != 0) {
        c = float(1.0 / double(c));
        items[i].code = FM_MUL;
        return true;
    }
    return false;
}

bool foldOnce(Items& items)
{
    for (size_t i = 0; i < items.size(); ++i) {
        if (rewriteOperatorAt(items, i) || foldArithmeticAt(items, i) || dropBracketsAt(items, i))
            return true;
    }
    return false;
}

}

void foldConstants(Items& items)
{
    while (foldOnce(items)) {
    }
}

void foldConstantCalls(Items& items)
{
    for (formulaSection& item : items) {
        if (item.kind != FI_CALL || item.argCount != 0 || !formulaFunctions()[item.function].value->foldable)
            continue;
        FormulaStack scratch;
        callFunction(item, scratch);
        if (scratch.size() == 1)
            item = numberItem(scratch[0]);
    }
}

}
