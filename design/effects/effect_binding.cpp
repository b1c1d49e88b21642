// Binding an effect event's text: a native from the registries, with template arguments taken from the text, or a
// server script function whose declaration follows the effect's values.
#include <angelscript.h>

#include "design/effects/effect_functions.h"
#include "design/effects/effects_file.h"
#include "foundation/common_strings.h"
#include "foundation/log.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "foundation/tokenizer.h"
#include "script/function_hook.h"
#include "script/script_engines.h"
#include "script/script_state.h"

namespace {

// Cuts the argument list out of `text`: true with `argText` when there is a well-formed pair of parentheses.
// `hadParens` is set when either parenthesis appears at all.
bool cutArguments(const char* file, int line, std::wstring& text, std::wstring& argText, bool& hadParens)
{
    // The first opening and the last closing parenthesis count, so inner pairs stay in the
    // argument text: "F(a(b),2)" yields "a(b),2".
    const size_t open = text.find(L'('), close = text.rfind(L')');
    hadParens = open != std::wstring::npos || close != std::wstring::npos;
    if (!hadParens)
        return false;
    if (open == std::wstring::npos || close == std::wstring::npos || close < open) {
        logDataError(file, line, "E013", "Function contains invalid parenthesis\n");
        // Empty text passes as native, and bindNative then refuses it with E006, so the event
        // stays unbound.
        text.clear();
        return false;
    }
    argText = text.substr(open + 1, close - open - 1);
    text.erase(open, close - open + 1);
    return true;
}

// Looks at the characters only. "-0.5" is a number, while "1e3" holds a letter and is looked up as
// a value name instead.
bool isNumberToken(const std::wstring& token)
{
    return token.find_first_not_of(L"0123456789.-") == std::wstring::npos;
}

// One token as a template argument; false when it names no declared value (the token is then skipped).
bool readTemplateArg(const char* file, int line, const effect_generic& effect, const std::wstring& token,
                     templateArg& arg)
{
    // The quote is tested before the digits, so a state called "12" in quotes is not taken for a
    // number.
    if (token[0] == L'"') {
        std::wstring name = token.substr(1);
        if (!name.empty() && name.back() == L'"')
            name.pop_back();
        arg.kind = templateArg::StateName;
        // The argument keeps a pointer to the interned name, which the natives dereference at each
        // call.
        arg.text = internCommonString(name);
    } else if (isNumberToken(token)) {
        arg.kind = templateArg::Number;
        arg.number = parseFloat(token);
    } else {
        arg.kind = templateArg::ValueName;
        // Searches the names the effect holds at this moment, so values have to be declared before
        // an event that uses them is bound.
        arg.index = findEffectValueIndex(&effect, token);
        if (arg.index < 0) {
            logDataWarning(file, line, "E003", "Passed invalid named index \"%ls\"\n", token.c_str());
            return false;
        }
    }
    return true;
}

// A refused token leaves no gap: three tokens with one unknown name give two arguments, and two is
// the count that the native's check sees.
std::vector<templateArg> readTemplateArgs(const char* file, int line, const effect_generic& effect,
                                          const std::wstring& argText)
{
    std::vector<std::wstring> tokens;
    splitString(argText, L',', tokens);
    std::vector<templateArg> args;
    for (const std::wstring& token : tokens) {
        templateArg arg;
        if (readTemplateArg(file, line, effect, token, arg))
            args.push_back(arg);
    }
    return args;
}

// Marks the call present only at the very end. Each failure returns before that and leaves the
// call as parseEffectFunction reset it, doing nothing.
void bindNative(const char* file, int line, effect_call& call, std::wstring name, std::vector<templateArg> args)
{
    // Drops everything through the first scope mark, so "internal::Skip" and "::Skip" both become
    // "Skip".
    if (const size_t scope = name.find(L"::"); scope != std::wstring::npos)
        name.erase(0, scope + 2);
    // The registries compare names exactly, so a blank left before the parenthesis would make the
    // lookup fail.
    name = std::wstring(trimBlanks(name));
    if (name.empty()) {
        logDataError(file, line, "E006", "Invalid function specified\n Function: \"%ls\"\n", name.c_str());
        return;
    }
    const std::string narrowName = toNarrow(name);
    // Having arguments or not selects the registry, as the two kinds differ in signature. A
    // templated name given without arguments therefore ends in E005 with its hint.
    if (!args.empty()) {
        const TemplateFuncEntry* entry = findEffectTemplateFunction(name);
        // The check logs its own findings; E004 follows for an unknown name and for refused
        // arguments alike.
        if (!entry || !entry->check(narrowName.c_str(), args, file, line)) {
            logDataError(file, line, "E004", "Unrecognized internal function specified\n Function: \"%ls\"\n",
                         name.c_str());
            return;
        }
        call.target.templated = entry->function;
        call.onSource = entry->onSource;
    } else {
        const FuncEntry* entry = findEffectFunction(name);
        if (!entry) {
            logDataError(file, line, "E005", "Unrecognized internal function specified\n Function: \"%ls\"\n"
                         "  Missing Template?\n", name.c_str());
            return;
        }
        call.target.plain = entry->function;
    }
    // Has to be read before the next line moves the arguments away.
    call.hasTemplateArgs = !args.empty();
    call.templateArgs = std::move(args);
    call.isNative = true;
    call.present = true;
}

// A native unless the text names "module::function" (a leading "::" or "internal" keeps it native).
bool isNativeText(const std::wstring& text)
{
    const size_t scope = text.find(L"::");
    return scope == std::wstring::npos || scope == 0 || text.compare(0, 8, L"internal") == 0;
}

// "(Event@" + leading + one ",float" per value + ")".
std::string scriptArguments(const char* leading, size_t valueCount)
{
    // Two values give "(Event@,float,float)"; with the two empires leading and one value it is
    // "(Event@,Empire@,Empire@,float)". The order must stay that in which callScript sets its
    // arguments: event, owners, values.
    std::string list = std::string("(Event@") + leading;
    for (size_t i = 0; i < valueCount; ++i)
        list += ",float";
    return list + ")";
}

FunctionHook parseHook(const std::wstring& text)
{
    FunctionHook hook;
    hook.parse(toNarrow(text).c_str());
    hook.valid = hook.valid && !hook.function.empty();
    return hook;
}

// The script function of "module::function" with that argument list, or null after logging why.
AngelScript::asIScriptFunction* findScriptFunction(const char* file, int line, const std::wstring& text,
                                                   const std::string& arguments)
{
    // Effects need both halves, where a bare hook accepts an empty function.
    const FunctionHook hook = parseHook(text);
    if (!hook.valid) {
        logDataLine(DataLineLevel::error, file, line, "E009: Unable to parse Function definition\n Function: \"%ls\"\n",
                    text.c_str());
        return nullptr;
    }
    // The parameter list is part of the lookup, so changing the number of an effect's values also
    // changes which script function fits.
    AngelScript::asIScriptFunction* function = hook.getFunctionId("void", scriptState.serverEngine, arguments.c_str());
    if (!function)
        logDataError(file, line, "E007", "No function with matching parameter list %s\n Function: \"%ls\"\n",
                     arguments.c_str(), text.c_str());
    return function;
}

} // namespace

void parseEffectFunction(const char* file, int line, effect_call& call, const effect_generic& effect,
                         const std::wstring& value)
{
    // Reset first, so that every early return below leaves an event that does nothing, even when
    // the call was bound before.
    call = effect_call{};
    std::wstring text = value, argText;
    bool hadParens = false;
    // The arguments are cut out before the text is classified, so a "::" inside them cannot turn a
    // native into a script function.
    const bool withArgs = cutArguments(file, line, text, argText, hadParens);
    std::vector<templateArg> args;
    if (withArgs)
        args = readTemplateArgs(file, line, effect, argText);
    if (isNativeText(text)) {
        bindNative(file, line, call, text, std::move(args));
        return;
    }
    // Malformed parentheses have emptied the text and gone the native way, so a pair was cut out
    // here. Even an empty pair is refused. A hook that does not parse goes on, to be reported as
    // E009.
    if (parseHook(text).valid && hadParens) {
        logDataError(file, line, "E047", "Cannot support templated script functions\n");
        return;
    }
    // isNative stays false from the reset, which tells the dispatcher to read the script member of
    // the union.
    if (auto* function = findScriptFunction(file, line, text, scriptArguments("", effect.valueNames.size()))) {
        call.target.script = function;
        call.present = true;
    }
}

// Takes script functions only, because the native signatures have no place for the two empires.
void parseOwnerChangeFunction(const char* file, int line, effect_generic& effect, const std::wstring& value)
{
    // The function pointer may keep its former value; the dispatcher reads it only while present
    // is true.
    effect.ownerChange.present = false;
    if (isNativeText(value)) {
        logDataError(file, line, "E006", "Invalid function specified\n Function: \"%ls\"\n", value.c_str());
        return;
    }
    const std::string arguments = scriptArguments(",Empire@,Empire@", effect.valueNames.size());
    if (auto* function = findScriptFunction(file, line, value, arguments)) {
        effect.ownerChange.function = function;
        effect.ownerChange.present = true;
    }
}
