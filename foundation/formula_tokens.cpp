// Formula texts to infix items: the character classes, operator runs, names, calls, and unary minus signs.
#include <string_view>

#include "foundation/internal/formula_compile.h"
#include "foundation/internal/formula_internal.h"
#include "foundation/log.h"
#include "foundation/string_helpers.h"

namespace formula_detail {

formulaSection numberItem(float value)
{
    formulaSection item;
    item.kind = FI_NUMBER;
    item.number = value;
    return item;
}

formulaSection nameItem(int32_t kind, const std::wstring& name)
{
    formulaSection item;
    item.kind = kind;
    item.name = name;
    return item;
}

formulaSection codeItem(int32_t kind, int32_t code)
{
    formulaSection item;
    item.kind = kind;
    item.code = code;
    return item;
}

namespace {

enum CharClass { CC_NUMBER, CC_BLANK, CC_MATH, CC_LOGIC, CC_BRACKET, CC_REFUSED, CC_NAME };

// '.' counts as a number character here; right after a name the scanner takes it first, as the group dot.
CharClass classOf(wchar_t c)
{
    if ((c >= L'0' && c <= L'9') || c == L'.')
        return CC_NUMBER;
    switch (c) {
    case L' ': case L'\t': case L'\r': case L'\n': return CC_BLANK;
    case L'+': case L'-': case L'*': case L'/': case L'^': return CC_MATH;
    case L'!': case L'&': case L'<': case L'=': case L'>': case L'|': return CC_LOGIC;
    case L'(': case L')': case L',': return CC_BRACKET;
    case L'[': case L']': return CC_REFUSED;
    default: return CC_NAME;
    }
}

class Tokenizer {
public:
    Tokenizer(const std::wstring& source, CompileContext& compiling) : text(source), context(compiling) {}

    Items run()
    {
        size_t i = text.size() > 0 && text[0] == L'#' ? 1 : 0;
        while (i < text.size())
            i = token(i);
        // A trailing blank leaves an empty name behind, which the stack check reports and drops.
        if (!text.empty() && classOf(text.back()) == CC_BLANK)
            items.push_back(nameItem(FI_VARIABLE, L""));
        return std::move(items);
    }

private:
    // Reads the token at `i`; returns where the next one starts.
    size_t token(size_t i)
    {
        const CharClass cls = classOf(text[i]);
        switch (cls) {
        case CC_BLANK:
            return i + 1;
        case CC_REFUSED:
            formulaError("Formula Error: Improper line - did you mispell a key?\n  '%s'\n", context.quoted.c_str());
            return i + 1;
        case CC_BRACKET:
            items.push_back(codeItem(FI_BRACKET, text[i] == L'(' ? BR_OPEN : text[i] == L')' ? BR_CLOSE : BR_COMMA));
            return i + 1;
        default:
            break;
        }
        const size_t end = runEnd(i, cls);
        const std::wstring_view run(text.data() + i, end - i);
        if (cls == CC_NUMBER)
            items.push_back(numberItem(parseFloat(run)));
        else if (cls == CC_MATH)
            mathRun(run);
        else if (cls == CC_LOGIC)
            logicRun(run);
        else
            return nameWithDigits(std::wstring(run), end);
        return end;
    }

    // Digits end a name, except that a function whose name ends in digits ("log10") can still be called.
    size_t nameWithDigits(std::wstring word, size_t end)
    {
        size_t digitsEnd = end;
        while (digitsEnd < text.size() && text[digitsEnd] >= L'0' && text[digitsEnd] <= L'9')
            ++digitsEnd;
        if (digitsEnd > end && digitsEnd < text.size() && text[digitsEnd] == L'(') {
            const std::wstring withDigits = word + text.substr(end, digitsEnd - end);
            if (formulaFunctions().find(withDigits) >= 0)
                return name(withDigits, digitsEnd);
        }
        return name(word, end);
    }

    size_t runEnd(size_t i, CharClass cls) const
    {
        while (i < text.size() && classOf(text[i]) == cls)
            ++i;
        return i;
    }

    // A name is a group before ".", a function before "(", a constant's value, or a variable.
    size_t name(const std::wstring& word, size_t end)
    {
        const bool inGroup = !items.empty() && items.back().kind == FI_NAMESPACE;
        if (end < text.size() && text[end] == L'.') {
            items.push_back(nameItem(FI_NAMESPACE, word));
            return end + 1;
        }
        if (end < text.size() && text[end] == L'(') {
            call(word);
            return end;
        }
        // After "Group." the name is that group's variable, even when a constant has the same name.
        const int constant = inGroup ? -1 : formulaConstants().find(word);
        if (constant >= 0)
            items.push_back(numberItem(formulaConstants()[size_t(constant)].value));
        else
            items.push_back(nameItem(FI_VARIABLE, word));
        return end;
    }

    void call(const std::wstring& word)
    {
        const int index = formulaFunctions().find(word);
        if (index < 0 || index > 32767) {
            // No item: the brackets that follow stay as a plain group.
            formulaError("Formula Error: Referenced invalid function(%s) in formula\n  '%s'\n", narrow(word).c_str(),
                         context.quoted.c_str());
            return;
        }
        formulaSection item;
        item.kind = FI_CALL;
        item.function = uint16_t(index);
        items.push_back(item);
        context.madeCall = true;
    }

    void logicRun(std::wstring_view run)
    {
        int code = findOpText(logicOpTexts, run);
        if (code < 0) {
            formulaError("Formula Error: \nInvalid Logic Operator: '%s'", narrow(run).c_str());
            code = FL_LESS;
        }
        items.push_back(codeItem(FI_LOGIC, code));
    }

    // A run such as "*-" is an operator followed by minus signs that negate its right operand.
    void mathRun(std::wstring_view run)
    {
        std::wstring_view op = run;
        int code = findOpText(mathOpTexts, op);
        while (code < 0 && op.size() > 1 && op.back() == L'-') {
            op.remove_suffix(1);
            code = findOpText(mathOpTexts, op);
        }
        if (code < 0) {
            formulaError("Formula Error: \nInvalid Math Operator: '%s'\n", narrow(run).c_str());
            code = FM_ADD;
            op = run;
        }
        if (code == FM_SUB)
            minus();
        else
            items.push_back(codeItem(FI_MATH, code));
        for (size_t n = op.size(); n < run.size(); ++n)
            minus();
    }

    // A minus sign with no left operand before it negates; after "^" it negates the exponent.
    void minus()
    {
        if (items.empty()) {
            items.push_back(codeItem(FI_UNARY_MINUS, 0));
            return;
        }
        formulaSection& last = items.back();
        if (isMath(last, FM_POW)) {
            last.code = FM_POW_NEG;
            return;
        }
        const bool unary = last.kind == FI_MATH || last.kind == FI_LOGIC || last.kind == FI_UNARY_MINUS ||
                           isBracket(last, BR_OPEN) || isBracket(last, BR_COMMA);
        items.push_back(unary ? codeItem(FI_UNARY_MINUS, 0) : codeItem(FI_MATH, FM_SUB));
    }

    const std::wstring& text;
    CompileContext& context;
    Items items;
};

// Where the bracket group opening at `open` ends (one past its ")"), or the end of the list when unclosed.
size_t groupEnd(const Items& items, size_t open)
{
    int depth = 0;
    for (size_t j = open; j < items.size(); ++j) {
        if (isBracket(items[j], BR_OPEN))
            ++depth;
        else if (isBracket(items[j], BR_CLOSE) && --depth == 0)
            return j + 1;
    }
    return items.size();
}

// One past the operand that starts at `j`: a (group path to a) variable, a number, a call with its arguments or
// a bracket group. `j` itself when there is none.
size_t operandEnd(const Items& items, size_t j)
{
    while (j < items.size() && items[j].kind == FI_NAMESPACE)
        ++j;
    if (j >= items.size())
        return j;
    const formulaSection& item = items[j];
    if (item.kind == FI_NUMBER || item.kind == FI_VARIABLE)
        return j + 1;
    if (item.kind == FI_CALL)
        return j + 1 < items.size() ? groupEnd(items, j + 1) : j + 1;
    if (isBracket(item, BR_OPEN))
        return groupEnd(items, j);
    return j;
}

}

Items tokenize(const std::wstring& text, CompileContext& context)
{
    return Tokenizer(text, context).run();
}

void expandUnaryMinus(Items& items)
{
    // Right to left, so a marker's operand never holds a marker still to expand ("--x" nests).
    for (size_t i = items.size(); i-- > 0;) {
        if (items[i].kind != FI_UNARY_MINUS)
            continue;
        const size_t end = operandEnd(items, i + 1);
        if (end == i + 1) {
            // Nothing to negate: a plain "-", which the stack check reports as lacking operands.
            items[i] = codeItem(FI_MATH, FM_SUB);
            continue;
        }
        items.insert(items.begin() + end, codeItem(FI_BRACKET, BR_CLOSE));
        items[i] = codeItem(FI_BRACKET, BR_OPEN);
        items.insert(items.begin() + i + 1, {numberItem(-1.0f), codeItem(FI_MATH, FM_MUL)});
    }
}

}
