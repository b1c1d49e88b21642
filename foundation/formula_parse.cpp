// Compiling a formula text: calls, precedence, postfix conversion and the stack check, around the tokenizer and
// the folding stages.
#include "foundation/internal/formula_compile.h"
#include "foundation/internal/formula_internal.h"
#include "foundation/log.h"

namespace formula_detail {

namespace {

// Turns formula text into a postfix item list that leaves one value on the evaluator's stack. An
// infix list goes through the stages in parseFormula's order, and brackets are how they pass on
// grouping: rewriteCalls and bracketByPrecedence express it as bracket items, so toPostfix needs
// no precedence rules. Errors are reported and repaired instead of stopping the compile.
// checkStackEffect comes last and replaces a list that does not reduce to one value with 0. The
// CompileContext carries the quoted text for messages and tells whether a call was made.
struct OpenCall {
    size_t at; // the call's place in the output, held by a "(" until the call closes
    // Brackets open since the call's name; its own pair makes it 1, so reaching 0 again ends the
    // call.
    int depth;
    formulaSection call;
};

// The call's closing ")": the call moves behind its arguments, all wrapped in one more bracket pair.
void closeCall(Items& out, OpenCall& open)
{
    // An empty argument list shows as the placeholder with its "(" directly behind and nothing
    // after. Commas have counted one argument too few, so other calls add one: f(a, b) goes from 1
    // to 2, f() stays 0.
    const bool noArguments = out.size() == open.at + 2 && isBracket(out.back(), BR_OPEN);
    if (!noArguments)
        ++open.call.argCount;
    out.push_back(codeItem(FI_BRACKET, BR_CLOSE));
    out.push_back(open.call);
    // The outer pair makes the call one operand: in "x + ( ( a ) f )" toPostfix holds the "+"
    // until this ")" and gives x a f +. Without it, "+" would come out before f.
    out.push_back(codeItem(FI_BRACKET, BR_CLOSE));
}

}

void rewriteCalls(Items& items, const CompileContext& context)
{
    Items out;
    out.reserve(items.size() * 2);
    std::vector<OpenCall> open;
    for (formulaSection& item : items) {
        if (item.kind == FI_CALL) {
            open.push_back({out.size(), 0, item});
            out.push_back(codeItem(FI_BRACKET, BR_OPEN));
        } else if (isBracket(item, BR_OPEN) && !open.empty()) {
            ++open.back().depth;
            out.push_back(item);
        } else if (isBracket(item, BR_CLOSE) && !open.empty() && --open.back().depth == 0) {
            // The condition lowers the depth for each ")" inside a call; one that does not reach 0
            // falls through to the last branch and is copied as a plain bracket.
            closeCall(out, open.back());
            open.pop_back();
        } else if (isBracket(item, BR_COMMA) && !open.empty()) {
            ++open.back().call.argCount;
            // Each argument gets its own group, so a precedence walk cannot cross into the
            // neighbouring argument.
            out.insert(out.end(), {codeItem(FI_BRACKET, BR_CLOSE), codeItem(FI_SEPARATOR, 0),
                                   codeItem(FI_BRACKET, BR_OPEN)});
        } else {
            if (isBracket(item, BR_COMMA))
                formulaError("Formula Error: Invalid ',' in formula \"%s\"\n", context.quoted.c_str());
            out.push_back(std::move(item));
        }
    }
    if (!open.empty())
        formulaError("Formula Error: Invalid function call(s) \"%s\"\n  Missing parenthesis?\n",
                     context.quoted.c_str());
    // A call that was never closed takes over its placeholder "(" and so stands before its
    // arguments, not behind them.
    for (const OpenCall& call : open)
        out[call.at] = call.call;
    items = std::move(out);
}

namespace {

// At bracket depth 0 a precedence walk passes operands, commas, separators and operators of its own level.
bool stopsWalk(const formulaSection& item, int32_t opA, int32_t opB)
{
    return (item.kind == FI_MATH && item.code != opA && item.code != opB) || item.kind == FI_LOGIC ||
           item.kind == FI_CALL;
}

// Walks left over whole bracket groups and returns where a "(" belongs: just behind the item that
// stopped it, or 0. In a + b * c the walk from "*" stops at "+" and returns 2, the index of b.
size_t leftStop(const Items& items, size_t i, int32_t opA, int32_t opB)
{
    int depth = 0;
    for (; i > 0; --i) {
        const formulaSection& item = items[i - 1];
        if (isBracket(item, BR_CLOSE))
            ++depth;
        else if (isBracket(item, BR_OPEN) && depth-- == 0)
            break;
        else if (depth == 0 && stopsWalk(item, opA, opB))
            break;
    }
    return i;
}

// The mirror of leftStop, starting behind the operator; it returns the index of the stopping item,
// or the list's size, which is where the ")" goes.
size_t rightStop(const Items& items, size_t i, int32_t opA, int32_t opB)
{
    int depth = 0;
    for (++i; i < items.size(); ++i) {
        const formulaSection& item = items[i];
        if (isBracket(item, BR_OPEN))
            ++depth;
        else if (isBracket(item, BR_CLOSE) && depth-- == 0)
            break;
        else if (depth == 0 && stopsWalk(item, opA, opB))
            break;
    }
    return i;
}

// Operators of one level share a group instead of nesting in each other: a - b - c becomes ( ( a -
// b - c ) ), and toPostfix then works left to right, giving a b - c -.
void bracketLevel(Items& items, int32_t opA, int32_t opB)
{
    for (size_t i = 0; i < items.size(); ++i) {
        if (!isMath(items[i], opA) && !isMath(items[i], opB))
            continue;
        const size_t left = leftStop(items, i, opA, opB);
        const size_t right = rightStop(items, i, opA, opB);
        // The right bracket goes in first; inserting at left first would shift the place that
        // right names.
        items.insert(items.begin() + right, codeItem(FI_BRACKET, BR_CLOSE));
        items.insert(items.begin() + left, codeItem(FI_BRACKET, BR_OPEN));
        // Without this step the loop's own increment would land on the same operator and bracket
        // it endlessly.
        ++i; // the operator moved one place right
    }
}

}

// The order matters, because each level expects tighter operators to be inside brackets already: a
// + b * c becomes ( a + ( b * c ) ). Logic operators have no level; they bound these groups and
// are applied in reading order.
void bracketByPrecedence(Items& items)
{
    bracketLevel(items, FM_POW, FM_POW_NEG);
    bracketLevel(items, FM_MUL, FM_DIV);
    bracketLevel(items, FM_ADD, FM_SUB);
}

namespace {

// An operator still waiting for its right operand when its group or the text ends ("x +"): it is dropped, and
// said so, instead of vanishing without a word.
void dropDangling(bool& pending, const formulaSection& op, const CompileContext& context)
{
    if (!pending)
        return;
    formulaError("Formula Error:\n Insufficient parameters for operator '%s' in formula\n '%s'\n",
                 narrow(operatorText(op)).c_str(), context.quoted.c_str());
    pending = false;
}

}

// An operator waits in op until its right operand is complete, then follows it. An opening bracket
// saves the waiting operator and starts afresh; the closing one emits it behind the whole group.
// Commas and separators leave no output.
Items toPostfix(const Items& items, const CompileContext& context)
{
    struct Saved {
        bool pending;
        formulaSection op;
    };
    Items out;
    std::vector<Saved> saved;
    bool pending = false;
    formulaSection op;
    for (const formulaSection& item : items) {
        switch (item.kind) {
        case FI_NUMBER:
        case FI_VARIABLE:
            out.push_back(item);
            if (pending)
                out.push_back(op);
            pending = false;
            break;
        case FI_NAMESPACE:
        case FI_CALL:
            // Neither item releases the waiting operator: the variable after a group name does, or
            // the bracket that closes around a call.
            out.push_back(item);
            break;
        case FI_MATH:
        case FI_LOGIC:
            op = item;
            pending = true;
            break;
        case FI_BRACKET:
            if (item.code == BR_OPEN) {
                saved.push_back({pending, op});
                pending = false;
            } else if (item.code == BR_CLOSE) {
                // At this point op still belongs to the group being closed; the saved one belongs
                // to the text around it.
                dropDangling(pending, op, context);
                if (saved.empty()) {
                    formulaError("Formula Error: Unmatched ')' in formula\n '%s'\n", context.quoted.c_str());
                    break;
                }
                if (saved.back().pending)
                    out.push_back(saved.back().op);
                saved.pop_back();
            }
            break;
        default:
            break;
        }
    }
    dropDangling(pending, op, context);
    return out;
}

namespace {

// Removes the item at `i`; true when the check goes on at the same place, false when it starts over.
bool repairAt(Items& postfix, size_t i, int& depth, const CompileContext& context)
{
    // This refers into postfix, so the messages are built before the erase.
    const formulaSection& item = postfix[i];
    const std::string& quoted = context.quoted;
    if (item.kind == FI_VARIABLE) {
        formulaError("Formula Error:\n Empty variable name in formula (misplaced .?)\n '%s'\n", quoted.c_str());
    } else if (item.kind == FI_NAMESPACE) {
        formulaError("Formula Error:\n Empty namespace name in formula (misplaced .?)\n '%s'\n", quoted.c_str());
    } else if (item.kind == FI_CALL) {
        const std::string name = narrow(formulaFunctions()[item.function].name);
        formulaError("Formula Error:\n Empty parameters for function '%s' in formula\n '%s'\n", name.c_str(),
                     quoted.c_str());
        // The values in front may be the call's incomplete arguments, so they go with it and the
        // check restarts on an empty stack.
        postfix.erase(postfix.begin(), postfix.begin() + i + 1);
        depth = 0;
        return false;
    } else {
        formulaError("Formula Error:\n Insufficient parameters for operator '%s' in formula\n '%s'\n",
                     narrow(operatorText(item)).c_str(), quoted.c_str());
    }
    postfix.erase(postfix.begin() + i);
    return true;
}

// How the item changes the stack depth, or false when it cannot stand where it is.
bool applyStackEffect(const formulaSection& item, int& depth)
{
    switch (item.kind) {
    case FI_NUMBER: ++depth; return true;
    case FI_VARIABLE: ++depth; return !item.name.empty();
    case FI_NAMESPACE: return !item.name.empty();
    case FI_MATH:
    case FI_LOGIC:
        // Two values are needed; the operator takes both and leaves one.
        if (depth - 1 <= 0)
            return false;
        --depth;
        return true;
    case FI_CALL:
        if (depth < int(item.argCount))
            return false;
        // Takes argCount values and leaves one result: two arguments at depth 3 give depth 2.
        depth = depth - int(item.argCount) + 1;
        return true;
    }
    return true;
}

}

// The loop ends because each step either moves on or removes at least one item. For "* x" the
// postfix list is x *, so "*" finds one value, is reported and removed, and x remains. An empty
// list counts as too few values.
void checkStackEffect(Items& postfix, const CompileContext& context)
{
    int depth = 0;
    for (size_t i = 0; i < postfix.size();) {
        // A trial copy: the variable case raises the depth even when it refuses the item, and that
        // must not count.
        int next = depth;
        if (applyStackEffect(postfix[i], next)) {
            depth = next;
            ++i;
        } else if (!repairAt(postfix, i, depth, context)) {
            i = 0;
        }
    }
    if (depth == 1)
        return;
    if (depth > 1)
        formulaError("Formula Error:\n Too many values in formula\n '%s'\n", context.quoted.c_str());
    else
        formulaError("Formula Error:\n Too few values in formula\n '%s'\n", context.quoted.c_str());
    postfix.assign(1, numberItem(0));
}

}

using namespace formula_detail;

// Appends to the formula's items without clearing them, so it expects an empty list, as
// makeFormula gives it. Empty text becomes 0 without a message.
void parseFormula(Formula& formula, const std::wstring& text)
{
    if (text.empty()) {
        formula.items.push_back(numberItem(0));
        return;
    }
    formula.origin = originForCompile(text);
    // Set before the first stage so that errors from all stages reach this formula's origin. The
    // formula keeps the origin alive meanwhile, and the previous one is restored on return.
    OriginInUse reportAs(formula.origin.get());
    CompileContext context;
    context.quoted = narrow(text);
    Items items = tokenize(text, context);
    // Must run before rewriteCalls, because the operand search expects a call in front of its
    // brackets, and before bracketByPrecedence, which has to see the multiplication added here.
    expandUnaryMinus(items);
    if (context.madeCall)
        rewriteCalls(items, context);
    bracketByPrecedence(items);
    foldConstants(items);
    if (context.madeCall)
        foldConstantCalls(items);
    Items postfix = toPostfix(items, context);
    checkStackEffect(postfix, context);
    for (formulaSection& item : postfix)
        formula.items.push_back(std::move(item));
}

Formula makeFormula(const std::wstring& text)
{
    Formula formula;
    parseFormula(formula, text);
    return formula;
}

Formula makeConstantFormula(float value)
{
    Formula formula;
    formula.items.push_back(numberItem(value));
    return formula;
}

void clearFormula(Formula& formula)
{
    formula.items.clear();
    formula.origin.reset();
}

// clearFormula keeps the vector's storage for reuse; here the swap hands it to a temporary that
// frees it at once.
void destroyFormula(Formula& formula)
{
    Items().swap(formula.items);
    formula.origin.reset();
}
