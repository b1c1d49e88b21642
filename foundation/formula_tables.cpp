// The program-wide formula-function and formula-constant tables, and their listing for the console.
#include <string>

#include "foundation/formula.h"
#include "foundation/internal/formula_internal.h"
#include "foundation/log.h"

NamedRegistry<formFuncRef*>& formulaFunctions()
{
    static NamedRegistry<formFuncRef*> table;
    return table;
}

NamedRegistry<float>& formulaConstants()
{
    static NamedRegistry<float> table;
    return table;
}

float getFormulaConstant(const std::wstring& name, float fallback)
{
    NamedRegistry<float>& constants = formulaConstants();
    const int at = constants.find(name);
    return at < 0 ? fallback : constants[size_t(at)].value;
}

namespace {

// Both listings share the lines; only the destination differs.
template <class Print>
void printTables(Print print)
{
    print("Formula Functions:\n");
    for (const auto& f : formulaFunctions())
        print(" " + formula_detail::narrow(f.name) + "\n");
    print("Formula Constants:\n");
    NamedRegistry<float>& constants = formulaConstants();
    constants.find(L""); // sorts, so the listing is in name order
    for (const auto& c : constants)
        print(" " + formula_detail::narrow(c.name) + ": " + std::to_string(c.value) + "\n");
}

}

void printFormulaTables()
{
    printTables([](const std::string& line) { logPrint("%s", line.c_str()); });
}

void printFormulaTablesToFile(std::FILE* file)
{
    if (!file)
        return;
    printTables([file](const std::string& line) { std::fputs(line.c_str(), file); });
}
