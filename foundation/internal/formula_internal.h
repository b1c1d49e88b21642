// What the formula compiler, evaluator and loaders share: operator texts and message helpers.
#pragma once
#include <string>
#include <string_view>

#include "foundation/formula.h"

namespace formula_detail {

// Operator texts, indexed by FormulaMathOp and FormulaLogicOp; each text is looked up whole.
inline constexpr const wchar_t* mathOpTexts[] = {L"+", L"-", L"*", L"/", L"^", L"^-"};
inline constexpr const wchar_t* logicOpTexts[] = {L"<", L"<=", L">", L">=", L"==", L"!=", L"&&", L"||"};

// The index of `text` in `table`, or -1.
template <size_t N>
int findOpText(const wchar_t* const (&table)[N], std::wstring_view text)
{
    for (size_t i = 0; i < N; ++i)
        if (text == table[i])
            return int(i);
    return -1;
}

// Formula texts in log lines: UTF-8, so a non-ASCII name cannot break the line.
std::string narrow(std::wstring_view text);

// Every "Formula Error" of the compiler and the evaluator goes through here, `format` giving the text as the
// formula language has always printed it. While a formula that has an origin compiles or evaluates on this
// thread, the text becomes that formula's one data-file error line (printed only if none was printed for it
// before); otherwise it is logged as it stands.
void formulaError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The origin that errors on this thread are reported against, or null. A plain pointer with a constant initial
// value: setting it around an evaluation is two thread-local stores, no call and no set-up test.
extern constinit thread_local FormulaOrigin* originInUse;

// Sets the origin around the compiler's and the evaluator's work and restores what was there (a value formula may
// be compiled while another evaluates).
class OriginInUse {
public:
    explicit OriginInUse(FormulaOrigin* origin) : previous(originInUse) { originInUse = origin; }
    ~OriginInUse() { originInUse = previous; }
    OriginInUse(const OriginInUse&) = delete;
    OriginInUse& operator=(const OriginInUse&) = delete;

private:
    FormulaOrigin* const previous;
};

// The origin for a formula compiled now: a new one when a FormulaSourceScope is open on this thread, else null.
std::shared_ptr<FormulaOrigin> originForCompile(std::wstring_view text);

// The operator's text as a formula shows it.
std::wstring_view operatorText(const formulaSection& item);

// One binary step of the evaluator, in double precision stored as float; shared with compile-time folding so
// that a folded formula gives exactly what its evaluation would, messages included.
float applyMath(int code, float left, float right);

// Runs a native function on `stack`, which must hold at least `argCount` values.
inline void callFunction(const formulaSection& call, FormulaStack& stack)
{
    formulaFunctions()[call.function].value->callback(stack, call.argCount);
}

}
