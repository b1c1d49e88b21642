// The effector function registries: names and argument rules of every native the Effectors file may name.
#include "design/effects/effector_functions.h"

#include "design/internal/effector_natives.h"

namespace {

// Turns a 1-based argument position into its bit in a rule's mask: pos(1) is 1, pos(2) is 2 and
// pos(4) is 8. p must be at least 1, since 0 would shift by a negative count.
constexpr unsigned pos(int p) { return 1u << (p - 1); }

template <class Registry, class Function>
void addPlain(Registry& r, const wchar_t* name, Function function)
{
    // Plain functions receive no argument list, so their rule stays at its default.
    r.plain.append(name, {function, {}});
}

template <class Registry, class Function>
void addTemplated(Registry& r, const wchar_t* name, Function function, TemplateRule rule)
{
    r.templated.append(name, {function, rule});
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
    // The lambda fills a local registry and returns it as the const static, so initialisation
    // happens once even when several threads make the first call.
    static const WeightRegistry registry = [] {
        WeightRegistry r{"Target weight", {}, {}};
        using namespace effector_natives;
        const struct {
            const wchar_t* name;
            WeightFunction function;
        } plain[] = {{L"CanAttack", canAttack},   {L"Enemy", enemy},           {L"Friendly", friendly},
                     {L"NotFriendly", notFriendly}, {L"Unowned", unowned},     {L"Any", any},
                     {L"isPlanet", isPlanet},     {L"isShip", isShip},         {L"EmptyPlanet", emptyPlanet},
                     {L"DisabledShip", disabledShip}};
        for (const auto& entry : plain)
            addPlain(r, entry.name, entry.function);
        // Both functions read args[0].text without checking count or kind, so they depend on this
        // rule to refuse anything but one state name.
        addTemplated(r, L"CanStore", canStore, stateNameRule);
        addTemplated(r, L"CanTransfer", canTransfer, stateNameRule);
        // Must follow the last append, or a reader's first lookup could be the one that sorts.
        seal(r);
        return r;
    }();
    return registry;
}

const TriggerRegistry& onFireFunctions()
{
    static const TriggerRegistry registry = [] {
        TriggerRegistry r{"OnFire", {}, {}};
        using namespace effector_natives;
        addPlain(r, L"Fire", fire);
        // The delay, then an optional spread: with 10 and 0.2, the wait after a shot is 10 times a
        // factor from 0.8 up to 1.2, so 8 to 12.
        addTemplated(r, L"Timed", timed, {"1", 1, 2});
        // Delay, state to pay from, cost and optional spread. The trigger indexes args[1]
        // directly, so the minimum of three also keeps that access in range.
        addTemplated(r, L"TimedShot", timedShot, {"3", 3, 4, pos(2)});
        addTemplated(r, L"Charged", charged, {"1", 1, 1});
        // Gap between pulses, pause between series, pulse count. With 1, 5 and 3, three shots
        // leave gaps of 1 between them, then val2 returns to 3 and val1 to 5.
        addTemplated(r, L"MultiPulse", multiPulse, {"3", 3, 3});
        // The fourth argument names the state that pays and the fifth is the cost per shot, hence
        // the mask on position 4.
        addTemplated(r, L"MultiPulseCost", multiPulseCost, {"5", 5, 5, pos(4)});
        seal(r);
        return r;
    }();
    return registry;
}

const TriggerRegistry& tickFunctions()
{
    static const TriggerRegistry registry = [] {
        TriggerRegistry r{"Tick", {}, {}};
        // Reload subtracts the event's time from val1, the countdown that the timed and pulse
        // triggers wait on.
        addPlain(r, L"Reload", effector_natives::reload);
        seal(r);
        return r;
    }();
    return registry;
}

const ProgressRegistry& progressFunctions()
{
    static const ProgressRegistry registry = [] {
        ProgressRegistry r{"Progress", {}, {}};
        using namespace effector_natives;
        addPlain(r, L"TimedProgress", timedProgress);
        addTemplated(r, L"MultiPulseProgress", multiPulseProgress, {"2", 2, 2});
        // The state is looked up by args[0].text, so the first argument has to be a name.
        addTemplated(r, L"StateProgress", stateProgress, {"1", 1, 1, pos(1)});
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
