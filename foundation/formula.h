// The formula language of the data files: compiling infix texts to postfix items, evaluating them against named
// variables, and the two program-wide tables formulas use (functions and constants).
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/named_registry.h"

class NamedList;

// What an item is. Brackets, commas and separators exist only while a text compiles; a compiled formula holds
// numbers, variables, namespaces, operators and calls in postfix order.
enum FormulaItemKind : int32_t {
    FI_NUMBER = 0,
    FI_VARIABLE = 1,
    FI_NAMESPACE = 2, // the group (child list) the next variable is read from
    FI_MATH = 3,      // code: FormulaMathOp
    FI_LOGIC = 4,     // code: FormulaLogicOp
    FI_CALL = 5,      // function: index in the function table; argCount
    FI_BRACKET = 6,   // code: 0 "(", 1 ")", 2 ","
    FI_SEPARATOR = 7,
};

enum FormulaMathOp : int32_t { FM_ADD, FM_SUB, FM_MUL, FM_DIV, FM_POW, FM_POW_NEG };
enum FormulaLogicOp : int32_t { FL_LESS, FL_LESS_EQUAL, FL_GREATER, FL_GREATER_EQUAL, FL_EQUAL, FL_NOT_EQUAL, FL_AND, FL_OR };

struct formulaSection {
    int32_t kind = FI_NUMBER;
    union {
        float number; // FI_NUMBER
        int32_t code; // FI_MATH, FI_LOGIC, FI_BRACKET
    };
    uint16_t function = 0; // FI_CALL
    uint16_t argCount = 0; // FI_CALL
    std::wstring name;     // FI_VARIABLE, FI_NAMESPACE

    formulaSection() : number(0) {}
};

// Where a data file's formula came from, kept for its error lines. Shared by the copies of one compiled formula,
// which report as one: only the first error of any of them is printed.
struct FormulaOrigin {
    std::string file;
    int line = 0;
    std::string text; // UTF-8
    std::atomic<bool> reported{false};
};

// A compiled formula: items in postfix order, owned by whatever compiled it. It points into no table except by
// function index, and functions are never removed, so a formula stays valid for the program's life. `origin` is
// set when the formula was compiled inside a FormulaSourceScope, else null.
struct Formula {
    std::vector<formulaSection> items;
    std::shared_ptr<FormulaOrigin> origin;
};

// Names the data file and line whose formulas the calling thread compiles until the scope ends (a loader, on its
// own thread). A formula compiled meanwhile reports its problems, while compiling and later while evaluating, as
// one "file(line) error Fm001: Formula Error: ..." line that names the formula, printed once. Without a scope
// (formulas that scripts compile) every problem is its own "Formula Error" line, as ever. `file` must outlive the
// scope; scopes nest.
class FormulaSourceScope {
public:
    FormulaSourceScope(const char* file, int line);
    ~FormulaSourceScope();
    FormulaSourceScope(const FormulaSourceScope&) = delete;
    FormulaSourceScope& operator=(const FormulaSourceScope&) = delete;

    const char* const file;
    const int line;

private:
    const FormulaSourceScope* const outer;
};

// Compiles `text` and appends its items (callers pass an empty formula). Never fails: every problem is logged as
// a "Formula Error" line and repaired, at worst into the constant 0. Constants are fixed at this moment, and the
// functions the text calls must be registered already.
void parseFormula(Formula& formula, const std::wstring& text);
Formula makeFormula(const std::wstring& text);
Formula makeConstantFormula(float value);
// Both free the items; clearFormula keeps the storage for a re-use.
void clearFormula(Formula& formula);
void destroyFormula(Formula& formula);

// Evaluates on the calling thread's value stack (ThreadData::formulaStack): any thread may call it, and the caller
// guards `variables`. A null formula gives 0; unknown variables read as 0; never throws.
float calculateFormula(const Formula* formula, NamedList& variables);

// The value stack: a function's arguments lie on top of it, the last argument topmost.
using FormulaStack = std::vector<float>;
// A native function: with `argCount` arguments on top it leaves the stack argCount - 1 entries shorter with the
// result on top. On a wrong argument count it logs and leaves the stack as it was. Callers guarantee that the
// stack holds at least `argCount` values.
using FormulaFunction = void (*)(FormulaStack& stack, uint16_t argCount);

struct formFuncRef {
    FormulaFunction callback = nullptr;
    uint8_t native = 1;
    uint8_t foldable = 1; // a call with no arguments may be evaluated once at compile time
};

// The program-wide tables. Filled on the loader thread before formulas compile, read-only while the game runs
// (the constants are overwritten only from a save or the host's game-start message, before formulas run).
NamedRegistry<formFuncRef*>& formulaFunctions();
NamedRegistry<float>& formulaConstants();

// The constant's value, or `fallback` when the table does not hold the name.
float getFormulaConstant(const std::wstring& name, float fallback);

// Adds the built-in functions (an existing entry of the same name is kept) and sets the built-in constants true,
// false, pi and e (overwriting). Idempotent; run once on the loader thread.
void registerFormulaFunctions();

// Reads "Name: value" lines into the constant table, a later line overwriting an earlier one. A file that cannot
// be read changes nothing. Runs before registerFormulaFunctions, so a file cannot redefine the built-in constants.
void loadFormulaConstants(const std::string& path);

// Both tables, in name order: to the log (always printed) or into an open file.
void printFormulaTables();
void printFormulaTablesToFile(std::FILE* file);
