// Where formula problems are reported: as plain "Formula Error" lines, or once per formula of a data file as a
// data-file error line that names the file, the line and the formula.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "foundation/formula.h"
#include "foundation/internal/formula_internal.h"
#include "foundation/log.h"

namespace {

// Loader threads open scopes; any thread evaluates. Both are plain pointers into live objects: a scope lives on
// the stack of its thread, an origin (formula_detail::originInUse) as long as the formula being compiled or
// evaluated.
thread_local const FormulaSourceScope* openScope = nullptr;

// The message on one line: without its "Formula Error:" head, runs of blanks and line ends as one space.
std::string oneLine(const char* text)
{
    std::string_view rest(text);
    constexpr std::string_view head = "Formula Error:";
    if (rest.substr(0, head.size()) == head)
        rest.remove_prefix(head.size());
    std::string out;
    for (const char c : rest) {
        const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (!blank)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

} // namespace

FormulaSourceScope::FormulaSourceScope(const char* sourceFile, int sourceLine)
    : file(sourceFile), line(sourceLine), outer(openScope)
{
    openScope = this;
}

FormulaSourceScope::~FormulaSourceScope() { openScope = outer; }

namespace formula_detail {

constinit thread_local FormulaOrigin* originInUse = nullptr;

std::shared_ptr<FormulaOrigin> originForCompile(std::wstring_view text)
{
    if (!openScope)
        return nullptr;
    auto origin = std::make_shared<FormulaOrigin>();
    origin->file = openScope->file ? openScope->file : "";
    origin->line = openScope->line;
    origin->text = narrow(text);
    return origin;
}

void formulaError(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    FormulaOrigin* origin = originInUse;
    if (!origin) {
        logError("%s", text);
        return;
    }
    // A misspelt name would otherwise print at every evaluation, on every thread, for the whole game.
    if (origin->reported.exchange(true, std::memory_order_relaxed))
        return;
    const std::string message = oneLine(text);
    if (message.find(origin->text) != std::string::npos)
        logDataError(origin->file.c_str(), origin->line, "Fm001", "Formula Error: %s", message.c_str());
    else
        logDataError(origin->file.c_str(), origin->line, "Fm001", "Formula Error: %s in '%s'", message.c_str(),
                     origin->text.c_str());
}

} // namespace formula_detail
