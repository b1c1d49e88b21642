// Reports of script exceptions: text, location and call stack, written to the log.
#include "script/internal/script_exception_report.h"

#include <angelscript.h>

#include <algorithm>

#include "foundation/log.h"

using namespace AngelScript;

namespace {

const char* orEmpty(const char* text) { return text ? text : ""; }

// Below this many levels from the top the stack is not printed: a runaway recursion must not flood the log.
constexpr int deepestPrintedLevels = 50;

void printPlace(asIScriptFunction* function, const char* section, int line, int column)
{
    logPrint(" %s::%s\n  %s(%i:%i)\n", orEmpty(function->GetModuleName()),
             orEmpty(function->GetDeclaration(true, false, false)), orEmpty(section), line, column);
}

} // namespace

void reportScriptException(asIScriptContext* context)
{
    // Only a context stopped by an exception holds one: after a failed Prepare, an abort or an Unprepare it still
    // holds the index of an earlier exception's function, which may be gone with its module (the engine's function
    // table shrinks), so reading it would index past the table.
    if (!context || context->GetState() != asEXECUTION_EXCEPTION || currentLogLevel() > 2)
        return;
    logPrint("Script Exception: %s\n", orEmpty(context->GetExceptionString()));
    asIScriptFunction* function = context->GetExceptionFunction();
    if (!function)
        return;
    int column = 0;
    const char* section = nullptr;
    const int line = context->GetExceptionLineNumber(&column, &section);
    printPlace(function, section, line, column);
    printScriptCallStack(context);
}

void reportScriptStop(asIScriptContext* context, const char* text)
{
    if (!context || currentLogLevel() > 2)
        return;
    logPrint("Script Exception: %s\n", orEmpty(text));
    asIScriptFunction* function = context->GetFunction(0);
    if (!function)
        return;
    int column = 0;
    const char* section = nullptr;
    const int line = context->GetLineNumber(0, &column, &section);
    printPlace(function, section, line, column);
    printScriptCallStack(context);
}

void printScriptCallStack(asIScriptContext* context)
{
    if (!context || currentLogLevel() > 2)
        return;
    const int size = int(context->GetCallstackSize());
    const int lowest = std::max(0, size - deepestPrintedLevels);
    for (int level = size - 2; level >= lowest; --level) {
        asIScriptFunction* function = context->GetFunction(asUINT(level));
        if (!function) {
            logPrint(" <Unknown function>\n");
            continue;
        }
        const char* section = nullptr;
        const int line = context->GetLineNumber(asUINT(level), nullptr, &section);
        logPrint(" %s::%s\n  %s(%i)\n", orEmpty(function->GetModuleName()),
                 orEmpty(function->GetDeclaration(true, false, false)), orEmpty(section), line);
    }
}
