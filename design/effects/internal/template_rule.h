// The argument rules of templated natives (effects and effectors alike) and the checker that prints their messages
// when a data file binds one.
#pragma once
#include <cstddef>

// What one templated native accepts. Positions count from 1, as the messages print them.
struct TemplateRule {
    const char* countText;        // the count as the messages say it: "2", "2 or 3"
    unsigned char required;       // fewer arguments: an error, the binding fails
    unsigned char allowed;        // more arguments: a warning, the extra ones are ignored
    unsigned stringPositions = 0; // bit (p - 1) set: argument p must be of the name kind
    bool warnAtErrorLevel = false; // the warning is printed while errors are (not only while warnings are)
};

// Logs the rule's messages for `count` arguments of native `name` and returns whether the binding may go on.
// `isNameKind(i)` says whether argument i (from 0) is of the name kind, which the message calls `kindText`.
bool checkTemplateArgs(const char* name, const TemplateRule& rule, size_t count, bool (*isNameKind)(const void*, size_t),
                       const void* args, const char* kindText, const char* file, int line);

// The same over any argument array whose elements have a `kind` and whose name kind is 0.
template <class Arg>
bool checkTemplateArgs(const char* name, const TemplateRule& rule, const Arg& args, const char* kindText,
                       const char* file, int line)
{
    auto isName = [](const void* list, size_t i) { return int((*static_cast<const Arg*>(list))[i].kind) == 0; };
    return checkTemplateArgs(name, rule, args.size(), isName, &args, kindText, file, line);
}
