// The native effect functions: state amounts, maxima and requirements, cargo and bay space, speed, research,
// repair, generation and production, death and skipping; and their two registries.
#include <algorithm>
#include <cmath>

#include "design/effects/effect_functions.h"
#include "design/effects/object_changes.h"
#include "design/effects/sorted_lookup.h"
#include "design/effects/state_amounts.h"
#include "foundation/log.h"
#include "foundation/text_convert.h"
#include "universe/docking.h"
#include "universe/empire_link.h"
#include "universe/generic_object.h"
#include "universe/mobile_mover.h"

namespace {

using Args = std::vector<templateArg>;

// An argument's value for this call: a state's available amount on the event's object, one of the effect's
// values, or the constant.
float resolve(const templateArg& arg, const EffectEvent& event, const effect_data& data)
{
    switch (arg.kind) {
    // Read from the event's object even where the function changes the target, so an amount can
    // follow what the source has available.
    case templateArg::StateName: return event.obj ? event.obj->getOrCreateState(*arg.text).getAvailable() : 0.f;
    // The bounds keep an index outside the fixed value array from being read; it counts as 0.
    case templateArg::ValueName: return arg.index >= 0 && arg.index < maxEffectValues ? data.values[arg.index] : 0.f;
    case templateArg::Number: return arg.number;
    }
    return 0.f;
}

// The optional argument i, or `fallback` when the file gave fewer.
float resolveOr(const Args& args, size_t i, const EffectEvent& event, const effect_data& data, float fallback)
{
    return i < args.size() ? resolve(args[i], event, data) : fallback;
}

// Null without a target, on which the callers do nothing. The name is dereferenced untested: the
// rule checked at binding must require a state name in that position.
State* targetState(EffectEvent& event, const templateArg& name)
{
    return event.target ? &event.target->getOrCreateState(*name.text) : nullptr;
}

// The amount is applied whole at each call, not scaled by e.time as in repair or generate.
void addAmount(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (State* s = targetState(e, a[1]))
        s->add(resolve(a[0], e, d), *e.target);
}

void subAmount(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (State* s = targetState(e, a[1]))
        s->consume(resolve(a[0], e, d), *e.target);
}

void addRequire(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (State* s = targetState(e, a[1]))
        s->required += resolve(a[0], e, d);
}

// Undoes addRequire only when the amount resolves to the same number both times. An amount given
// as a state name may have changed in between.
void subRequire(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (State* s = targetState(e, a[1]))
        s->required -= resolve(a[0], e, d);
}

// `fill` is the share of the new room that arrives filled: x = 100 with fill 0.25 raises the
// maximum by 100 and the value by 25. With 0 or less the value stays as it is.
void raiseMax(State& s, float x, float fill)
{
    s.max += x;
    if (fill > 0)
        s.val += fill * x;
}

// Cuts only what no longer fits: 80 of 100 lowered by 50 becomes 50 of 50, while 30 of 100 becomes
// 30 of 50. What raiseMax filled in is not otherwise taken back.
void lowerMax(State& s, float x)
{
    s.max -= x;
    if (s.val > s.max)
        s.val = s.max;
}

void addMax(EffectEvent& e, const effect_data& d, const Args& a)
{
    // Without the third argument the new room arrives empty.
    if (State* s = targetState(e, a[1]))
        raiseMax(*s, resolve(a[0], e, d), resolveOr(a, 2, e, d, 0.f));
}

void subMax(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (State* s = targetState(e, a[1]))
        lowerMax(*s, resolve(a[0], e, d));
}

// An owner's stat changes by `amount`: a rise counts as gained, a fall as lost.
void trackStat(const generic_object* object, const templateArg& stat, float amount)
{
    EmpireLink& empires = empireLink();
    // For an object without a valid owner only the statistic is left out; the callers have already
    // changed the state.
    if (object && empires.isValid(object->getOwner()))
        empires.modifyStat(object->getOwner(), toNarrow(*stat.text).c_str(), 1, amount);
}

void addMaxTracked(EffectEvent& e, const effect_data& d, const Args& a)
{
    State* s = targetState(e, a[1]);
    if (!s)
        return;
    // Resolved once, so that the maximum and the statistic move by the same number. Resolving
    // again after the change could differ when the amount names a state and the source is also the
    // target.
    const float x = resolve(a[0], e, d);
    raiseMax(*s, x, resolve(a[2], e, d));
    trackStat(e.target, a[3], x);
}

void subMaxTracked(EffectEvent& e, const effect_data& d, const Args& a)
{
    State* s = targetState(e, a[1]);
    if (!s)
        return;
    const float x = resolve(a[0], e, d);
    lowerMax(*s, x);
    // There is no fill argument here, so the stat is the third argument, not the fourth as in
    // addMaxTracked. The minus sign books the change as a loss.
    trackStat(e.target, a[2], -x);
}

// Works through thrust, and only on a free-flight mover: the kind test is what makes the cast
// below valid. An object with another mover, or none, is left alone.
void changeSpeed(EffectEvent& e, float x)
{
    MoveHandler* mover = e.obj ? e.obj->getMover() : nullptr;
    if (mover && mover->getKind() == MoveHandler::freeFlightKind) {
        auto* flight = static_cast<MobileMover*>(mover);
        flight->setThrust(flight->getThrust() + x);
    }
}

void incSpeed(EffectEvent& e, const effect_data& d, const Args& a) { changeSpeed(e, resolve(a[0], e, d)); }
void decSpeed(EffectEvent& e, const effect_data& d, const Args& a) { changeSpeed(e, -resolve(a[0], e, d)); }

void addCargoSpace(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (e.obj)
        e.obj->cargoCapacity += resolve(a[0], e, d);
}

// Acts on the target, whereas addCargoSpace acts on the event's object; the bay-space pair is
// split the same way.
void subCargoSpace(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (e.target)
        shrinkCargoSpace(*e.target, resolve(a[0], e, d));
}

void addShipSpace(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (e.obj)
        e.obj->bayCapacity += resolve(a[0], e, d);
}

void subShipSpace(EffectEvent& e, const effect_data& d, const Args& a)
{
    generic_object* carrier = e.target;
    if (!carrier)
        return;
    carrier->bayCapacity -= resolve(a[0], e, d);
    // Undocks from the front until the rest fits. With ships of 30 each, 90 used and capacity cut
    // from 100 to 50, two leave and 30 stays used. The empty test ends the loop when capacity has
    // fallen below zero. Both conditions rely on undockObjectAt taking the ship off the carrier.
    while (carrier->bayUsed > carrier->bayCapacity && !carrier->getDockedObjects().empty())
        undockObjectAt(carrier, 0);
}

void changeResearch(EffectEvent& e, float x)
{
    // Research belongs to the empire, so an object without an owner changes nothing.
    if (e.obj && e.obj->getOwner())
        modResearchRate(e.obj->getOwner(), x);
}

void incResearch(EffectEvent& e, const effect_data& d, const Args& a) { changeResearch(e, resolve(a[0], e, d)); }
void decResearch(EffectEvent& e, const effect_data& d, const Args& a) { changeResearch(e, -resolve(a[0], e, d)); }

void repair(EffectEvent& e, const effect_data& d, const Args& a)
{
    // The argument is a rate: 10 with an e.time of 0.25 repairs 2.5.
    if (e.target)
        e.target->repair(resolve(a[0], e, d) * e.time);
}

void addMaxPop(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (e.target)
        changeMaxPopulation(*e.target, resolve(a[0], e, d));
}

void subMaxPop(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (e.target)
        changeMaxPopulation(*e.target, -resolve(a[0], e, d));
}

// The first argument is used as a name and not resolved, so the table must demand a state there.
// generateNoCargo differs only in the final flag.
void generate(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (e.obj)
        generateInto(*e.obj, *a[0].text, resolve(a[1], e, d) * e.time, true);
}

void generateNoCargo(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (e.obj)
        generateInto(*e.obj, *a[0].text, resolve(a[1], e, d) * e.time, false);
}

void drain(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (!e.obj)
        return;
    State& s = e.obj->getOrCreateState(*a[0].text);
    if (s.val + s.inCargo > 0)
        s.consume(std::min(resolve(a[1], e, d) * e.time, s.val), *e.obj);
}

// The first two arguments are names. Only the third is scaled by e.time; the fourth is passed on
// as resolved.
void produce(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (e.obj)
        produceFrom(*e.obj, *a[0].text, *a[1].text, resolve(a[2], e, d) * e.time, resolve(a[3], e, d), true);
}

void produceNoCargo(EffectEvent& e, const effect_data& d, const Args& a)
{
    if (e.obj)
        produceFrom(*e.obj, *a[0].text, *a[1].text, resolve(a[2], e, d) * e.time, resolve(a[3], e, d), false);
}

// Destroyed, with notice, at its next tick.
void death(EffectEvent& e, const effect_data&)
{
    // Only flags change, so the object is still there for the effects that follow in the same
    // event.
    if (e.obj) {
        e.obj->setFlag(objSilentDestroy, false);
        e.obj->setFlag(objQueueDestroy, true);
    }
}

// The damage passes read this answer: during OnGlobalDamage it ends the slot's remaining
// reactions, during OnDamage it spares the slot's hit points and leaves the damage for the next
// slot.
void skip(EffectEvent& e, const effect_data&) { e.state = ESC_SKIP; }

// Positions count from 1 while the argument vector counts from 0, so pos(2), which is 2, guards
// a[1]. pos(2) | pos(4) makes 10.
constexpr unsigned pos(int p) { return 1u << (p - 1); }

// A new row's mask has to cover every argument whose text its function dereferences, and its least
// count every index used without a size test.
struct TemplateNative {
    const wchar_t* name;
    TemplateEffectFunction function;
    TemplateRule rule;
};

// Counts, and the positions that must name states, as the checkers report them.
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
    {L"IncSpeed", incSpeed, {"1", 1, 1}},
    {L"DecSpeed", decSpeed, {"1", 1, 1}},
    {L"AddCargoSpace", addCargoSpace, {"1", 1, 1}},
    {L"SubCargoSpace", subCargoSpace, {"1", 1, 1}},
    {L"AddShipSpace", addShipSpace, {"1", 1, 1}},
    {L"SubShipSpace", subShipSpace, {"1", 1, 1}},
    {L"IncResearch", incResearch, {"1", 1, 1}},
    {L"DecResearch", decResearch, {"1", 1, 1}},
    {L"Repair", repair, {"1", 1, 1}},
    {L"Generate", generate, {"2", 2, 2, pos(1)}},
    {L"GenerateNoCargo", generateNoCargo, {"2", 2, 2, pos(1)}},
    {L"Drain", drain, {"2", 2, 2, pos(1)}},
    {L"Produce", produce, {"4", 4, 4, pos(1) | pos(2)}},
    {L"ProduceNoCargo", produceNoCargo, {"4", 4, 4, pos(1) | pos(2)}},
};

} // namespace

// Runs once at binding, which is why the natives index their arguments without testing at each
// call.
bool TemplateFuncEntry::check(const char* name, const std::vector<templateArg>& args, const char* file,
                              int line) const
{
    return checkTemplateArgs(name, rule, args, templateArg::kindName(templateArg::StateName), file, line);
}

// A function-local static is built on first use, so a lookup during static initialization also
// finds the registry complete.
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
            r.append(native.name, {native.function, native.rule});
        // The same early sort as in effectFunctions, before the registry is shared.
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

// Lists the plain functions, then the templated ones, each group in name order. A null file sends
// the list to the log.
void printEffectFunctions(std::FILE* file)
{
    auto line = [file](const char* group, const std::wstring& name) {
        if (file)
            std::fprintf(file, "%s: %ls\n", group, name.c_str());
        else
            logPrint("%s: %ls\n", group, name.c_str());
    };
    for (const auto& entry : effectFunctions())
        line("Effect", entry.name);
    for (const auto& entry : effectTemplateFunctions())
        line("Templated effect", entry.name);
}
