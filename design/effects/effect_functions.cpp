// The registries of native effect functions: the plain ones and the templated ones with their argument rules.
#include "design/effects/effect_functions.h"

#include "design/effects/sorted_lookup.h"
#include "design/internal/effect_natives.h"

using namespace effect_natives;

namespace {

constexpr unsigned pos(int p) { return 1u << (p - 1); }

struct TemplateNative {
    const wchar_t* name;
    TemplateEffectFunction function;
    TemplateRule rule;
    bool onSource = false; // see TemplateFuncEntry
};

constexpr bool sourceOnly = true;

// Counts, and the positions that must name states, as the checkers report them; whether the function changes the
// event's object only.
const TemplateNative templateNatives[] = {
    {L"AddAmount", addAmount, {"2", 2, 2, pos(2)}},
    {L"SubAmount", subAmount, {"2", 2, 2, pos(2)}},
    {L"AddRequire", addRequire, {"2", 2, 2, pos(2)}},
    {L"SubRequire", subRequire, {"2", 2, 2, pos(2)}},
    {L"AddMax", addMax, {"2 or 3", 2, 3, pos(2)}},
    {L"AddMaxTracked", addMaxTracked, {"4", 4, 4, pos(2) | pos(4)}},
    {L"SubMax", subMax, {"2", 2, 2, pos(2)}},
    {L"SubMaxTracked", subMaxTracked, {"3", 3, 3, pos(2) | pos(3)}},
    {L"AddMaxPop", addMaxPop, {"1", 1, 1}},
    {L"SubMaxPop", subMaxPop, {"1", 1, 1}},
    {L"IncSpeed", incSpeed, {"1", 1, 1}, sourceOnly},
    {L"DecSpeed", decSpeed, {"1", 1, 1}, sourceOnly},
    {L"AddCargoSpace", addCargoSpace, {"1", 1, 1}, sourceOnly},
    {L"SubCargoSpace", subCargoSpace, {"1", 1, 1}},
    {L"AddShipSpace", addShipSpace, {"1", 1, 1}, sourceOnly},
    {L"SubShipSpace", subShipSpace, {"1", 1, 1}},
    {L"IncResearch", incResearch, {"1", 1, 1}, sourceOnly},
    {L"DecResearch", decResearch, {"1", 1, 1}, sourceOnly},
    {L"Repair", repair, {"1", 1, 1}},
    {L"Generate", generate, {"2", 2, 2, pos(1)}, sourceOnly},
    {L"GenerateNoCargo", generateNoCargo, {"2", 2, 2, pos(1)}, sourceOnly},
    {L"Drain", drain, {"2", 2, 2, pos(1)}, sourceOnly},
    {L"Produce", produce, {"4", 4, 4, pos(1) | pos(2)}, sourceOnly},
    {L"ProduceNoCargo", produceNoCargo, {"4", 4, 4, pos(1) | pos(2)}, sourceOnly},
};

} // namespace

bool TemplateFuncEntry::check(const char* name, const std::vector<templateArg>& args, const char* file,
                              int line) const
{
    return checkTemplateArgs(name, rule, args, templateArg::kindName(templateArg::StateName), file, line);
}

const NamedRegistry<FuncEntry>& effectFunctions()
{
    static const NamedRegistry<FuncEntry> registry = [] {
        NamedRegistry<FuncEntry> r;
        r.append(L"Death", {death});
        r.append(L"Skip", {skip});
        r.find(L""); // sorts now: readers on other threads must never sort it
        return r;
    }();
    return registry;
}

const NamedRegistry<TemplateFuncEntry>& effectTemplateFunctions()
{
    static const NamedRegistry<TemplateFuncEntry> registry = [] {
        NamedRegistry<TemplateFuncEntry> r;
        for (const TemplateNative& native : templateNatives)
            r.append(native.name, {native.function, native.rule, native.onSource});
        r.find(L"");
        return r;
    }();
    return registry;
}

namespace {
// Built before the program's entry runs, as data files expect them to be.
[[maybe_unused]] const bool builtEarly = (effectFunctions(), effectTemplateFunctions(), true);
} // namespace

const FuncEntry* findEffectFunction(const std::wstring& name) { return findSorted(effectFunctions(), name); }

const TemplateFuncEntry* findEffectTemplateFunction(const std::wstring& name)
{
    return findSorted(effectTemplateFunctions(), name);
}
