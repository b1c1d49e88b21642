// The effector function registries: names and argument rules of every native the Effectors file may name.
#include "design/effects/effector_functions.h"

#include "foundation/log.h"

namespace {

constexpr unsigned pos(int p) { return 1u << (p - 1); }

template <class Registry>
void addPlain(Registry& r, const wchar_t* name)
{
    r.plain.append(name, {});
}

template <class Registry>
void addTemplated(Registry& r, const wchar_t* name, TemplateRule rule)
{
    r.templated.append(name, {nullptr, rule});
}

// Sorted before anyone shares them: readers on other threads must never sort.
template <class Registry>
void seal(Registry& r)
{
    r.plain.find(L"");
    r.templated.find(L"");
}

// The conditions' warnings print while errors do.
constexpr TemplateRule stateNameRule{"1", 1, 1, pos(1), true};

} // namespace

const WeightRegistry& targetWeightFunctions()
{
    static const WeightRegistry registry = [] {
        WeightRegistry r{"Target weight", {}, {}};
        for (const wchar_t* name : {L"CanAttack", L"Enemy", L"Friendly", L"NotFriendly", L"Unowned", L"Any",
                                    L"isPlanet", L"isShip", L"EmptyPlanet", L"DisabledShip"})
            addPlain(r, name);
        addTemplated(r, L"CanStore", stateNameRule);
        addTemplated(r, L"CanTransfer", stateNameRule);
        seal(r);
        return r;
    }();
    return registry;
}

const TriggerRegistry& onFireFunctions()
{
    static const TriggerRegistry registry = [] {
        TriggerRegistry r{"OnFire", {}, {}};
        addPlain(r, L"Fire");
        addTemplated(r, L"Timed", {"1", 1, 2});
        addTemplated(r, L"TimedShot", {"3", 3, 4, pos(2)});
        addTemplated(r, L"Charged", {"1", 1, 1});
        addTemplated(r, L"MultiPulse", {"3", 3, 3});
        addTemplated(r, L"MultiPulseCost", {"5", 5, 5, pos(4)});
        seal(r);
        return r;
    }();
    return registry;
}

const TriggerRegistry& tickFunctions()
{
    static const TriggerRegistry registry = [] {
        TriggerRegistry r{"Tick", {}, {}};
        addPlain(r, L"Reload");
        seal(r);
        return r;
    }();
    return registry;
}

const ProgressRegistry& progressFunctions()
{
    static const ProgressRegistry registry = [] {
        ProgressRegistry r{"Progress", {}, {}};
        addPlain(r, L"TimedProgress");
        addTemplated(r, L"MultiPulseProgress", {"2", 2, 2});
        addTemplated(r, L"StateProgress", {"1", 1, 1, pos(1)});
        seal(r);
        return r;
    }();
    return registry;
}

namespace {
// Built before the program's entry runs, as data files expect them to be.
[[maybe_unused]] const bool builtEarly =
    (targetWeightFunctions(), onFireFunctions(), tickFunctions(), progressFunctions(), true);
} // namespace

bool checkEffectorArgs(const char* name, const TemplateRule& rule, const std::vector<int_templateArg>& args,
                       const char* file, int line)
{
    return checkTemplateArgs(name, rule, args, int_templateArg::kindName(int_templateArg::String), file, line);
}

namespace {
template <class Registry>
void printRegistry(const Registry& r, std::FILE* file)
{
    auto line = [file, &r](const char* part, const std::wstring& name) {
        if (file)
            std::fprintf(file, "%s (%s): %ls\n", r.kindName, part, name.c_str());
        else
            logPrint("%s (%s): %ls\n", r.kindName, part, name.c_str());
    };
    for (const auto& entry : r.plain)
        line("plain", entry.name);
    for (const auto& entry : r.templated)
        line("templated", entry.name);
}
} // namespace

void printEffectorFunctions(std::FILE* file)
{
    printRegistry(targetWeightFunctions(), file);
    printRegistry(onFireFunctions(), file);
    printRegistry(tickFunctions(), file);
}
