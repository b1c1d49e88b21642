// Binding effector function texts: script functions by declaration, natives by name with their arguments.
#include "design/effects/internal/effector_binding.h"

#include <angelscript.h>

#include <cstdio>

#include "design/effects/effector_functions.h"
#include "design/effects/sorted_lookup.h"
#include "foundation/common_strings.h"
#include "foundation/log.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "foundation/tokenizer.h"
#include "script/function_hook.h"
#include "script/script_engines.h"
#include "script/script_state.h"

namespace {

// What differs between the four uses of a function text. The failure lines name a code and the kind of function.
struct Use {
    // Return type and parameters are wrapped around the script function's name to form the
    // declaration to look up.
    const char* returnType;
    const char* parameters;
    // When false, a parenthesised part is not cut off and stays in the name that is looked up.
    bool arguments; // natives may take template arguments
    const char* kind;
    const char* plainCode;     // a name the plain part lacks
    const char* templatedCode; // a name the templated part lacks, or arguments its checker refused
};

const Use weightUse{"float", "(const Object@, const Object@, const Effector@)", true, "Target Weight", "Er004", "Er004"};
const Use onFireUse{"void", "(Event@, const Effector@, EffectorState@)", true, "OnFire", "Er005", "Er005"};
const Use tickUse{"void", "(Event@, const Effector@, EffectorState@)", false, "Tick", "Er012", "Er012"};
const Use progressUse{"void", "(Event@, const Effector@, EffectorState@, float &out, float &out)", true, "Progress",
                      "Er012", "Er005"};

void logUnrecognized(const char* file, int line, const char* code, const Use& use, const std::wstring& name)
{
    logDataError(file, line, code, "Unrecognized internal %s function \"%ls\"\n", use.kind, name.c_str());
}

bool isNumberText(std::wstring_view text)
{
    // Tests the characters, not their arrangement; empty text does not count as a number, so a
    // bare "i" needs its own test in readArg.
    return !text.empty() && text.find_first_not_of(L"0123456789.-") == std::wstring_view::npos;
}

// One token as an argument; false drops it ("bad index" and "Bad Index" go to standard output, as they always
// have).
bool readArg(const effector_def& def, const std::wstring& token, int_templateArg& arg)
{
    if (token[0] == L'"') {
        std::wstring text;
        stripQuotes(text, token, false);
        arg.kind = int_templateArg::String;
        // The argument keeps a pointer, so the text is interned rather than left in the local
        // string, which ends with this block.
        arg.text = internCommonString(text);
        return true;
    }
    const std::wstring_view rest = std::wstring_view(token).substr(1);
    // "i" gives index 0 and "i1" gives 1, while "i2" is refused below. A name such as "impact"
    // fails the number test and goes on to the value lookup.
    if (token[0] == L'i' && (rest.empty() || isNumberText(rest))) {
        arg.kind = int_templateArg::ValueIndex;
        arg.index = rest.empty() ? 0 : parseInt(rest);
        if (arg.index < 0 || arg.index >= 2) {
            std::printf("bad index\n");
            return false;
        }
        return true;
    }
    if (isNumberText(token)) {
        arg.kind = int_templateArg::StaticValue;
        arg.number = parseFloat(token);
        return true;
    }
    // A value whose name starts with 'i' is still a value: only "i" and "i<number>" name the state's values.
    arg.kind = int_templateArg::StateIndex;
    arg.index = def.findValue(token);
    if (arg.index < 0) {
        std::printf("Bad Index\n");
        return false;
    }
    return true;
}

// Cuts "(...)" out of the name when a '(' comes before the last ')'; unbalanced text stays as it is.
std::vector<int_templateArg> cutArguments(const effector_def& def, std::wstring& name)
{
    // For "Foo(i1,5)" open is 3 and close is 8: the four characters between them split into "i1"
    // and "5", and erasing six from position 3 leaves "Foo". Text after the last ')' would stay
    // joined to the name.
    std::vector<int_templateArg> args;
    const size_t open = name.find(L'('), close = name.rfind(L')');
    if (open == std::wstring::npos || close == std::wstring::npos || close < open)
        return args;
    std::vector<std::wstring> tokens;
    splitString(std::wstring_view(name).substr(open + 1, close - open - 1), L',', tokens);
    for (const std::wstring& token : tokens) {
        int_templateArg arg;
        // A refused token leaves no gap, so the arguments after it move up one place before
        // checkEffectorArgs sees them.
        if (readArg(def, token, arg))
            args.push_back(arg);
    }
    name.erase(open, close - open + 1);
    return args;
}

// Binds "module::function" text, with scope as the position of the "::". For an OnFire text
// "mod::Fire" scope is 3, the module is "mod" and the declaration is "void Fire(Event@, const
// Effector@, EffectorState@)". On failure it logs and leaves out unbound, as bindText reset it.
template <class Ref>
void bindScript(const char* file, int line, const std::wstring& text, size_t scope, const Use& use, bool listPart,
                Ref& out)
{
    const std::string module = toNarrow(text.substr(0, scope));
    const std::string declaration = std::string(use.returnType) + " " + toNarrow(text.substr(scope + 2)) +
                                    use.parameters;
    AngelScript::asIScriptFunction* function = getFunctionIdByDecl(scriptState.serverEngine, module, declaration);
    if (!function) {
        // A list part is quoted in the message, because file and line alone would not tell which
        // part of the list failed.
        if (listPart)
            logError("Effect Definition Error:\n No Function \"%s::%s\" found\n  In '%ls': %s(%i)\n", module.c_str(),
                     declaration.c_str(), text.c_str(), file, line);
        else
            logError("Effect Definition Error:\n No Function \"%s::%s\" found\n  In: %s(%i)\n", module.c_str(),
                     declaration.c_str(), file, line);
        return;
    }
    // The target is a union, so kind must be set to match the member stored here; callers choose
    // by it which member to read.
    out.target.script = function;
    out.kind = EFK_Script;
}

// Looks a native up in one of two lists: templated when at least one argument was read, plain
// otherwise. The name is taken by value because cutting and trimming change it.
template <class Ref, class Registry>
void bindNative(const char* file, int line, const effector_def& def, std::wstring name, const Use& use,
                const Registry& registry, Ref& out)
{
    std::vector<int_templateArg> args;
    if (use.arguments)
        args = cutArguments(def, name);
    // Trimming comes after the cut, since "Foo (1)" leaves "Foo " with a blank that would make the
    // lookup miss.
    name = std::wstring(trimBlanks(name));
    // Text whose tokens were all refused also has no arguments here and is looked up as a plain
    // function.
    if (!args.empty()) {
        const int at = findSortedIndex(registry.templated, name);
        // The test for a missing name must come first, as it keeps a negative index from reaching
        // the list. An unknown name and refused arguments end in the same log line.
        if (at < 0 || !checkEffectorArgs(toNarrow(name).c_str(), registry.templated[size_t(at)].value.rule, args,
                                         file, line)) {
            logUnrecognized(file, line, use.templatedCode, use, name);
            return;
        }
        out.target.templated = registry.templated[size_t(at)].value.function;
        out.templateArgs = std::move(args);
        out.kind = EFK_Templated;
        return;
    }
    const int at = findSortedIndex(registry.plain, name);
    if (at < 0) {
        logUnrecognized(file, line, use.plainCode, use, name);
        return;
    }
    out.target.plain = registry.plain[size_t(at)].value.function;
    out.kind = EFK_Native;
}

// Shared by the four bind functions below, which differ in their Use, their registry and the form
// of the error message. Text with a module name before "::" is a script function; anything else is
// a native, and a leading "::" is dropped, so "::Foo" looks up the native "Foo".
template <class Ref, class Registry>
void bindText(const char* file, int line, const effector_def& def, const std::wstring& text, const Use& use,
              const Registry& registry, bool listPart, Ref& out)
{
    // Resetting first drops an earlier binding and its arguments, so a failed lookup leaves
    // EFK_None: a weight or condition then counts as 1, and a trigger or progress does nothing.
    out = Ref{};
    const size_t scope = text.find(L"::");
    if (scope != std::wstring::npos && scope > 0)
        bindScript(file, line, text, scope, use, listPart, out);
    else
        bindNative(file, line, def, scope == 0 ? text.substr(2) : text, use, registry, out);
}

} // namespace

// Binds one part of a list of conditions or weights, so the caller splits the line beforehand and
// passes a separate TargetWeigher for each part.
void bindTargetWeigher(const char* file, int line, const effector_def& def, const std::wstring& part,
                       TargetWeigher& out)
{
    bindText(file, line, def, part, weightUse, targetWeightFunctions(), true, out);
}

void bindOnFire(const char* file, int line, const effector_def& def, const std::wstring& text, EffectorTrigger& out)
{
    bindText(file, line, def, text, onFireUse, onFireFunctions(), false, out);
}

// tickUse turns arguments off, so a tick text binds to a script function or a plain native and not
// to a templated one.
void bindTick(const char* file, int line, const effector_def& def, const std::wstring& text, EffectorTrigger& out)
{
    bindText(file, line, def, text, tickUse, tickFunctions(), false, out);
}

// Unlike the other uses, progress reports an unknown plain name and a failed templated one under
// different codes, Er012 and Er005.
void bindProgress(const char* file, int line, const effector_def& def, const std::wstring& text,
                  EffectorProgress& out)
{
    bindText(file, line, def, text, progressUse, progressFunctions(), false, out);
}
