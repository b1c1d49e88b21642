// The log report of a failed script call: the exception, where it happened, and the script call stack.
#pragma once

namespace AngelScript {
class asIScriptContext;
}

// Logs the context's exception text, then the failing function as "module::declaration" with its section, line
// and column, then the call stack. Every context made by createScriptContext calls it as its exception callback;
// callers may call it again after a failed call. Prints nothing at log level 3.
void reportScriptException(AngelScript::asIScriptContext* context);

// Logs a run that a limit stops from the context's line callback, in the exception's form: "Script Exception: " and
// the text, then the function running with its section, line and column, then the call stack. Call it only from
// the line callback (the context is active there). Prints nothing at log level 3.
void reportScriptStop(AngelScript::asIScriptContext* context, const char* text);

// Logs the callers of the context's current function, from next to the outermost caller down to the innermost
// function, at most 49 levels (the outermost level is not printed).
void printScriptCallStack(AngelScript::asIScriptContext* context);
