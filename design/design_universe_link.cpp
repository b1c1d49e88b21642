// The universe's view of designs, subsystem instances and definitions, effectors and effect events.
#include "design/design_universe_link.h"

#include <memory>
#include <vector>

#include "design/effects/effect.h"
#include "design/effects/effector_def.h"
#include "design/internal/CSubSysFact.h"
#include "design/empire_designs.h"
#include "design/hull_list.h"
#include "design/subsystem_def.h"
#include "empire/empire.h"
#include "empire/empire_design_link.h"
#include "foundation/named_values.h"
#include "universe/object_ai.h"
#include "universe/sys_ref.h"
#include "universe/design_link.h"
#include "universe/generic_object.h"

namespace {

// Events are made on every processing thread for every tick: each thread keeps the ones it released for reuse.
thread_local std::vector<std::unique_ptr<EffectEvent>> spareEvents;

// Gives null for a missing subsystem or an index past the last effector, so that callers can turn
// both cases into one neutral answer. The pointer refers into the subsystem's own list and is good
// only while that list is unchanged.
const effector* effectorAt(const subSystem* instance, unsigned index)
{
    return instance && index < instance->effectors.size() ? &instance->effectors[index] : nullptr;
}

// Answers the universe's questions about designs and subsystems, which it holds as plain pointers.
// Most queries accept null and give a neutral value, but grab, drop, applyDesignSettings and
// saveSubSystem use their pointer at once and need a real one. The design lookups take the owner's
// design lock themselves.
class DesignUniverseLink : public DesignLink {
public:
    void grab(hull_list* layout) override { layout->grab(); }
    void drop(hull_list* layout) override { layout->drop(); }
    const DesignRecord& designRecord(const hull_list* layout) const override
    {
        // The result is a reference, so a missing layout needs a lasting record to refer to, not a
        // temporary.
        return layout ? layout->record() : noDesignRecord;
    }
    void applyDefaultOrders(const hull_list* layout, ObjectAI* ai) override
    {
        if (layout)
            giveDefaultOrders(*layout, ai);
    }
    void applyDesignSettings(const hull_list* layout, ObjectAI* ai) override
    {
        // Copies just the stance and the defend range to the handler.
        ai->stance = AIStance(layout->settings.defaultStance);
        ai->defendRange = layout->settings.defendRange;
    }

    SubSystemFacts subsystemFacts(const subSystem* instance) const override
    {
        return instance ? factsOf(*instance) : SubSystemFacts{};
    }
    float durability(const subSystem* instance) const override { return instance ? instance->get_maxHP() : 0; }
    float sizeValue(const subSystem* instance) const override { return instance ? instance->get_size() : 0; }
    float levelValue(const subSystem* instance) const override { return instance ? instance->get_level() : 0; }
    float effectorRange(const subSystem* instance, unsigned index) const override
    {
        const effector* e = effectorAt(instance, index);
        return e ? e->range : 0;
    }
    float effectorPotential(const subSystem* instance, unsigned index) const override
    {
        const effector* e = effectorAt(instance, index);
        return e ? e->potentialDamage : 0;
    }
    // The effector's definition says whether it is a weapon; one made without a definition goes by the subsystem's
    // flag.
    bool effectorIsWeapon(const subSystem* instance, unsigned index) const override
    {
        const effector* e = effectorAt(instance, index);
        return e && (e->def ? e->def->isWeapon : instance->type->hasWeapon);
    }
    bool hasTag(const SubSystemDef* definition, const std::wstring& tag) const override
    {
        return definition && definition->hasTag(tag);
    }

    void onBuilt(subSystem* instance, generic_object* object, SysRef& ref) override
    {
        if (instance)
            instance->onBuilt(object, ref);
    }
    void onActivate(subSystem* instance, generic_object* object, SysRef& ref) override
    {
        if (instance)
            instance->onActivate(object, ref);
    }
    void onDeactivate(subSystem* instance, generic_object* object, SysRef& ref) override
    {
        if (instance)
            instance->onDeactivate(object, ref);
    }
    void tickSubSystem(subSystem* instance, EffectEvent& event, SysRef& ref) override
    {
        if (instance)
            instance->tick(event, ref);
    }

    subSystem* makeStructure(const SubSystemDef* definition, generic_object* planet) override;
    // The counterpart of makeStructure and loadSubSystem, which both return a subsystem that the
    // caller owns.
    void deleteSubSystem(subSystem* instance) override { delete instance; }
    void saveSubSystem(const subSystem* instance, SaveFileWriter& out) const override { instance->save(out); }
    // release ends the smart pointer's ownership; from here on the caller has to pass the
    // subsystem to deleteSubSystem.
    subSystem* loadSubSystem(SaveFileReader& in) const override { return subSystem::load(in).release(); }

    bool checkTargetConditions(const subSystem* instance, unsigned index, generic_object* shooter,
                               generic_object* target) const override
    {
        const effector* e = effectorAt(instance, index);
        // A missing effector or definition sets no conditions, so the target passes. The leading
        // :: picks the free function; without it the name would find this method.
        return !e || !e->def || ::checkTargetConditions(*e->def, shooter, target, *e);
    }
    // An effector made without a definition has no functions: every target weighs 1 unless weights are required.
    float evaluateTargetWeight(const subSystem* instance, unsigned index, generic_object* shooter,
                               generic_object* target, bool requireWeights) const override
    {
        const effector* e = effectorAt(instance, index);
        // A missing effector or target weighs 0, even when weights are not required.
        if (!e || !target)
            return 0;
        if (!e->def)
            return requireWeights ? 0.f : 1.f;
        return ::evaluateTargetWeight(shooter, *e->def, target, *e, requireWeights);
    }
    void fireEffectors(generic_object* shooter, generic_object* target, subSystem* instance, SysRef& ref) override;

    void runDamageReactions(subSystem* instance, EffectEvent& event, SysRef& ref, DamageReaction kind) override;

    EffectEvent* acquireEvent(generic_object* source, generic_object* target, float time) override;
    void releaseEvent(EffectEvent* event) override;
    generic_object* eventSource(const EffectEvent& event) const override { return event.obj; }
    float eventAmount(const EffectEvent& event) const override { return event.damage; }
    void setEventAmount(EffectEvent& event, float amount) override { event.damage = amount; }
    int eventState(const EffectEvent& event) const override { return event.state; }
    void setEventState(EffectEvent& event, int state) override { event.state = EventState(state); }

    int designIndex(const hull_list* layout) const override
    {
        // -1 stands for a layout that is null or has no owner, and so no table to have a place in.
        if (!layout || !layout->owner)
            return -1;
        // Held while the table is searched, so that no design can be entered and shift or
        // reallocate it meanwhile.
        RWLockGuard hold(layout->owner->memberLock(lockDesigns), false);
        return designIndexOf(layout);
    }
    hull_list* findDesign(const empire* owner, int index) const override
    {
        if (!owner)
            return nullptr;
        RWLockGuard hold(owner->memberLock(lockDesigns), false);
        return designAt(owner, index);
    }
    hull_list* findDesignByName(const empire* owner, const std::wstring& name) const override
    {
        if (!owner)
            return nullptr;
        RWLockGuard hold(owner->memberLock(lockDesigns), false);
        return designNamed(owner, name);
    }
    hull_list* replicaDesign(empire* owner, const std::wstring& name, float scale, int roleCode) override
    {
        if (!owner)
            return nullptr;
        // One exclusive hold covers the search and the entry. With two separate holds, two threads
        // could both miss the name and enter it twice.
        RWLockGuard hold(owner->memberLock(lockDesigns), true);
        // A design already known by that name is returned as it stands; the scale and role passed
        // in are not applied to it.
        if (hull_list* known = designNamed(owner, name))
            return known;
        hullDraft draft;
        draft.scale = scale;
        // Unchecked, an empty layout cannot fail: no rule is tried and no subsystem built.
        auto* design = new hull_list(draft, owner, true);
        // Name and role are set before the design enters the table, so other threads that take the
        // lock never find it half filled.
        design->name = name;
        design->roleCode = roleCode;
        enterDesign(*owner, design);
        return design;
    }
    hull_list* unknownReplicaDesign(empire* special) override
    {
        if (!special)
            return nullptr;
        // Called before the lock is taken here. The lookup below relies on the unknown layout
        // being at place 0 of this empire's table.
        empireDesigns->createUnknownLayout(*special);
        RWLockGuard hold(special->memberLock(lockDesigns), false);
        return designAt(special, 0);
    }
};

// The subsystem's effects react in order with the subsystem as the event's destination. A global reaction that
// answers DISABLE or SKIP ends the subsystem's others; damage reactions all run, whatever they answer.
void DesignUniverseLink::runDamageReactions(subSystem* instance, EffectEvent& event, SysRef& ref,
                                            DamageReaction kind)
{
    if (!instance)
        return;
    // The destination is set for the length of the loop and cleared after it, so the event does
    // not keep pointing at ref. The early break also passes through that clearing.
    event.setDest(&ref);
    for (const effect_data& data : instance->effects) {
        if (kind == DamageReaction::global) {
            data.effect->OnGlobalDamage(event, data);
            if (event.state == ESC_DISABLE || event.state == ESC_SKIP)
                break;
        } else {
            data.effect->OnDamage(event, data);
        }
    }
    event.setDest(nullptr);
}

// A structure is built by the subsystem factory for the planet's owner. A planet that belongs to no empire at all
// (only where no empire library runs) builds it plainly, at its own scale of 1.
subSystem* DesignUniverseLink::makeStructure(const SubSystemDef* definition, generic_object* planet)
{
    if (!definition)
        return nullptr;
    if (!planet || !planet->getOwner()) {
        // The spaces are given the address of the local values, so both have to live until the
        // constructor has finished, as they do in this block.
        NameSpaces spaces;
        NamedValues own;
        own.set(L"Scale", 1.f);
        spaces.setSpace(&own, std::wstring(1, wchar_t(1)));
        return new subSystem(*definition, spaces);
    }
    // The order matters: prepare gives the factory its planet, makeSubSystem then builds for it,
    // and release follows once the subsystem is made. The result belongs to the caller.
    CSubSysFact factory;
    factory.prepare(planet);
    subSystem* made = factory.makeSubSystem(definition);
    factory.release();
    return made;
}

// Each effector's trigger decides from its state record whether this call shoots.
void DesignUniverseLink::fireEffectors(generic_object* shooter, generic_object* target, subSystem* instance,
                                       SysRef& ref)
{
    // Without state records the triggers have nothing to decide from, so nothing fires.
    if (!instance || !ref.effectorStates)
        return;
    ScopedEvent held(shooter, target, 0);
    EffectEvent* event = held.get();
    event->setSource(&ref);
    // Effector i goes with state record i, so the array needs at least as many records as the
    // subsystem has effectors. With three effectors, records 0 to 2 are used.
    for (size_t i = 0; i < instance->effectors.size(); ++i) {
        triggerEffector(*event, instance->effectors[i], ref.effectorStates[i]);
        // The effectors share one event; resetting its state keeps one effector's answer from
        // reaching the next.
        event->state = ESC_NOCHANGE;
    }
}

// Reuses the event this thread released last and allocates only when its list is empty, so the
// list grows no larger than the thread's needs and releases make it. No lock is needed, since the
// list is thread-local. The caller holds the event until it passes it to releaseEvent.
EffectEvent* DesignUniverseLink::acquireEvent(generic_object* source, generic_object* target, float time)
{
    std::unique_ptr<EffectEvent> event;
    if (spareEvents.empty()) {
        event = std::make_unique<EffectEvent>(source, time, target);
    } else {
        event = std::move(spareEvents.back());
        spareEvents.pop_back();
        // A reused event still carries its last use, so reset gets the same three values as the
        // constructor above.
        event->reset(source, time, target);
    }
    return event.release();
}

// Takes ownership back, so the caller must not touch the event afterwards or release it twice. It
// joins the list of the thread that releases it, even if another thread acquired it.
void DesignUniverseLink::releaseEvent(EffectEvent* event)
{
    event->setObjects(nullptr, nullptr); // lets go of its objects now, not when the thread ends
    spareEvents.emplace_back(event);
}

} // namespace

void installUniverseDesignLink()
{
    // Static, because the installed pointer has to stay valid after this function returns.
    static DesignUniverseLink link;
    designLink.install(&link);
}
