// The formula compiler's stages and the item helpers they share. Every stage works on an infix item list in
// place; messages name the formula's text.
#pragma once
#include <string>
#include <vector>

#include "foundation/formula.h"

namespace formula_detail {

using Items = std::vector<formulaSection>;

// A "-" that negates what follows; exists only between tokenizing and expandUnaryMinus.
constexpr int32_t FI_UNARY_MINUS = 8;
enum BracketCode : int32_t { BR_OPEN = 0, BR_CLOSE = 1, BR_COMMA = 2 };

formulaSection numberItem(float value);
formulaSection nameItem(int32_t kind, const std::wstring& name);
formulaSection codeItem(int32_t kind, int32_t code);

inline bool isBracket(const formulaSection& item, int32_t code)
{
    return item.kind == FI_BRACKET && item.code == code;
}
inline bool isMath(const formulaSection& item, int32_t code)
{
    return item.kind == FI_MATH && item.code == code;
}

// Log lines quote the formula; `quoted` is its UTF-8 text.
struct CompileContext {
    std::string quoted;
    bool madeCall = false;
};

// Text to infix items: numbers, names, constants, operators, calls, brackets; unary minus signs as markers.
Items tokenize(const std::wstring& text, CompileContext& context);
// Each marker becomes "( -1 * operand )", so a minus sign negates just the operand that follows it.
void expandUnaryMinus(Items& items);
// f(a, b) becomes ( ( a ) separator ( b ) f ) with the call's argument count.
void rewriteCalls(Items& items, const CompileContext& context);
// Brackets around each operator's operands, tightest first, so that postfix conversion can go left to right.
void bracketByPrecedence(Items& items);
// Number-operator-number, redundant brackets, and subtraction or division by a number.
void foldConstants(Items& items);
// Calls without arguments of functions that allow it, evaluated once now.
void foldConstantCalls(Items& items);
Items toPostfix(const Items& items, const CompileContext& context);
// Repairs the postfix list until it leaves exactly one value; at worst it becomes the number 0.
void checkStackEffect(Items& postfix, const CompileContext& context);

}
