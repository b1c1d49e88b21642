// The lists of the Sub Systems files: costs, consumption, requirements and hints, effect and effector values,
// alter hooks, and the Provides and Triggerable keys that open value lists.
#include <vector>

#include "design/effects/effect.h"
#include "design/effects/effect_registry.h"
#include "design/effects/effector_def.h"
#include "design/effects/effector_registry.h"
#include "design/effects/internal/list_items.h"
#include "design/internal/subsystems_reader.h"
#include "design/subsystem_def.h"
#include "foundation/log.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "foundation/tokenizer.h"
#include "script/function_hook.h"
#include "script/script_engines.h"
#include "script/script_state.h"

namespace {

// Calls `take` with each accepted "Name[formula]" item of the text; rejected parts are skipped silently.
template <class Take>
bool forEachItem(const std::wstring& text, const Take& take)
{
    // Splitting leaves commas inside square brackets alone, so a formula may contain them. An item
    // that fails to parse is dropped without ending the loop, and the items after it are still
    // taken.
    std::vector<std::wstring> parts;
    splitOutsideBrackets(text, L'[', L']', parts);
    for (const std::wstring& part : parts) {
        std::wstring name, formula;
        if (parseSubSysListItem(part, name, formula))
            take(name, formula);
    }
    // A trailing comma means the list goes on in the next line. openValues closes the value list
    // when this is false.
    return endsWithChar(trimBlanks(text), L',');
}

// A named list of formulas that refuses a name twice.
bool readNamedItems(SubSystemsReader& r, const std::wstring& text, NamedRegistry<Formula>& list, const char* code,
                    const char* what)
{
    // The reader and list are captured by reference, which is fine because forEachItem calls the
    // lambda before it returns.
    return forEachItem(text, [&](const std::wstring& name, const std::wstring& formula) {
        // The first entry wins. The return leaves only the lambda, so later items of the same text
        // are still read.
        if (list.find(name) >= 0) {
            logDataError(r.file, r.line, code, "Duplicate %s \"%ls\"\n", what, name.c_str());
            return;
        }
        list.getOrAdd(name).value = makeFormula(formula);
    });
}

// "with" splits a Provides value into the name and its value items; `at` receives its place (npos without one).
void splitWith(const std::wstring& value, std::wstring& name, std::wstring& items, size_t& at)
{
    // For "Foo with Bar[2]," the place is 4, the name becomes "Foo" and the items "Bar[2],". The
    // trailing comma is kept because the list readers use it to decide whether more lines follow.
    at = value.find(L"with");
    if (at == std::wstring::npos) {
        name = std::wstring(trimBlanks(value));
        items.clear();
        return;
    }
    name = std::wstring(trimBlanks(std::wstring_view(value).substr(0, at)));
    // The 4 is the length of "with".
    items = std::wstring(trimBlanks(std::wstring_view(value).substr(at + 4)));
}

// Builds a script parameter list with one float per hook argument: a head of "(subSystem@,const
// string@" and a count of 2 give "(subSystem@,const string@,float,float)". The head must come
// without its closing bracket.
std::string argumentList(const char* head, size_t count)
{
    std::string list = head;
    for (size_t i = 0; i < count; ++i)
        list += ",float";
    return list + ")";
}

// One "module::function[arg][arg]" item.
void addAlterHook(SubSystemsReader& r, const std::wstring& part)
{
    // Cutting at each '[' turns "a::b[x][y]" into "a::b", "x]" and "y]": the first piece names the
    // function and the others are arguments.
    std::vector<std::wstring> pieces;
    splitString(part, L'[', pieces);
    if (pieces.empty())
        return;
    SubSystemAlterHook hook;
    for (size_t i = 1; i < pieces.size(); ++i) {
        // Drops the closing bracket from the end of the piece. A piece with nothing else in it, as
        // from "[]", becomes an empty formula text but still counts as an argument.
        const size_t end = pieces[i].find_last_not_of(L']');
        hook.arguments.push_back(makeFormula(end == std::wstring::npos ? L"" : pieces[i].substr(0, end + 1)));
    }
    FunctionHook function;
    function.parse(toNarrow(pieces[0]).c_str());
    // The argument count is part of both signatures, so a script function with a different number
    // of floats does not match.
    const std::string byMode = argumentList("(subSystem@,SubSystemEvalMode", hook.arguments.size());
    const std::string byName = argumentList("(subSystem@,const string@", hook.arguments.size());
    hook.byModeFunction = function.getFunctionId("void", scriptState.serverEngine, byMode.c_str());
    hook.byNameFunction = function.getFunctionId("void", scriptState.serverEngine, byName.c_str());
    // One of the two forms is enough. With neither, the hook is logged and not added.
    if (!hook.byModeFunction && !hook.byNameFunction) {
        logDataError(r.file, r.line, "S201", "Could not locate function 'void %ls%s'\n\t\tor 'void %ls%s'\n",
                     pieces[0].c_str(), byMode.c_str(), pieces[0].c_str(), byName.c_str());
        return;
    }
    r.current->alterHooks.push_back(std::move(hook));
}

// The state a Provides or Triggerable leaves: its value list stays open when "with" came after the name.
void openValues(SubSystemsReader& r, size_t withAt, int state, const std::wstring& items,
                bool (*read)(SubSystemsReader&, const std::wstring&))
{
    // The state is set before the items are read, so a "with" that has nothing after it leaves the
    // list open for the following lines. A "with" at place 0 has no name before it and opens
    // nothing.
    r.state = withAt != std::wstring::npos && withAt > 0 ? state : SLS_None;
    if (!items.empty() && !read(r, items))
        r.state = SLS_None;
}

} // namespace

bool readCostItems(SubSystemsReader& r, const std::wstring& text)
{
    return readNamedItems(r, text, r.current->costs, "S008", "cost");
}
bool readConsumptionItems(SubSystemsReader& r, const std::wstring& text)
{
    return readNamedItems(r, text, r.current->consumption, "S010", "consumption");
}
bool readRequirementItems(SubSystemsReader& r, const std::wstring& text)
{
    return readNamedItems(r, text, r.current->requirements, "S013", "requirement");
}
bool readHintItems(SubSystemsReader& r, const std::wstring& text)
{
    return readNamedItems(r, text, r.current->hints, "S030", "Hint");
}

// Values go into the entry r.effect points to, which readProvides sets first. A name given twice
// overwrites the earlier formula, unlike in the cost lists.
bool readEffectValues(SubSystemsReader& r, const std::wstring& text)
{
    return forEachItem(text, [&](const std::wstring& name, const std::wstring& formula) {
        const int index = findEffectValueIndex(r.effect->effect, name);
        if (index < 0 || index >= 6) {
            logDataError(r.file, r.line, "S009", "Invalid effect value name \"%ls\"\n", name.c_str());
            return;
        }
        r.effect->values[index] = makeFormula(formula);
        r.effect->given[index] = true;
    });
}

// Serves both Provides and Triggerable, writing through r.effector. An index must fit the values
// already sized for that effector; a missing effector gives -1, so each name is reported as
// invalid.
bool readEffectorValues(SubSystemsReader& r, const std::wstring& text)
{
    return forEachItem(text, [&](const std::wstring& name, const std::wstring& formula) {
        const int index = r.effector->effector ? r.effector->effector->findValue(name) : -1;
        if (index < 0 || size_t(index) >= r.effector->values.size()) {
            logDataError(r.file, r.line, "S011", "Invalid effector value name \"%ls\"\n", name.c_str());
            return;
        }
        r.effector->values[size_t(index)] = std::make_unique<Formula>(makeFormula(formula));
    });
}

bool readAlterItems(SubSystemsReader& r, const std::wstring& text)
{
    std::vector<std::wstring> parts;
    splitOutsideBrackets(text, L'[', L']', parts);
    for (const std::wstring& part : parts)
        addAlterHook(r, part);
    return endsWithChar(trimBlanks(text), L',');
}

void readProvides(SubSystemsReader& r)
{
    std::wstring name, items;
    size_t withAt = 0;
    splitWith(r.value, name, items, withAt);
    SubSystemDef& d = *r.current;
    // Effects are looked up before effectors, so a name known to both is taken as an effect.
    if (const effect_handler* effect = findEffectByName(name)) {
        effect_forms& forms = d.effects.emplace_back();
        forms.effect = static_cast<const effect_generic*>(effect);
        // Must be set before openValues, which may run readEffectValues on the rest of this line
        // at once.
        r.effect = &forms;
        openValues(r, withAt, SLS_EffectValues, items, readEffectValues);
        return;
    }
    if (const effector_def* effector = findEffectorByName(name)) {
        // An effector resets the tick rate to 0 unless the reader has noted one as given.
        if (!r.tickRateGiven)
            d.tickRate = 0;
        if (effector->isWeapon)
            d.hasWeapon = true;
        effector_forms& forms = d.effectors.emplace_back();
        forms.effector = effector;
        // Sized before any value is read, since readEffectorValues rejects indexes beyond the
        // current size.
        forms.values.resize(effector->valueNames.size());
        r.effector = &forms;
        openValues(r, withAt, SLS_EffectorValues, items, readEffectorValues);
        return;
    }
    // Neither kind matched, so nothing was added to the subsystem and the reader goes into its
    // skip state.
    r.state = SLS_Skip;
    r.coded(2, "Invalid effect name \"%ls\"\n", name.c_str());
}

void readTriggerable(SubSystemsReader& r)
{
    // Splits at the first colon: "T: E with V[1]" gives trigger "T", effector "E" and items
    // "V[1]".
    const size_t colon = r.value.find(L':');
    if (colon == std::wstring::npos) {
        r.state = SLS_Skip;
        r.coded(145, "Invalid Triggerable, lacks name and effector\n");
        return;
    }
    const std::wstring trigger(trimBlanks(std::wstring_view(r.value).substr(0, colon)));
    std::wstring name, items;
    size_t withAt = 0;
    splitWith(std::wstring(trimBlanks(std::wstring_view(r.value).substr(colon + 1))), name, items, withAt);
    const effector_def* effector = findEffectorByName(name);
    if (!effector) {
        r.state = SLS_Skip;
        r.coded(147, "Invalid effector name \"%ls\"\n", name.c_str());
        return;
    }
    // A null result is reported as a duplicate trigger name, and the values on this line are then
    // not read.
    r.effector = r.current->addTriggerable(trigger, effector);
    if (!r.effector) {
        r.coded(146, "Duplicate Triggerable \"%ls\"\n", trigger.c_str());
        return;
    }
    openValues(r, withAt, SLS_TriggerValues, items, readEffectorValues);
}
