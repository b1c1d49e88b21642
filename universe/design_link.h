// What ships and planets ask of designs, subsystem definitions and instances, effectors and effect events: the
// design library implements it. What universe reads on each use of a design or an instance is a plain record
// (universe/design_record.h) taken once; calls remain for what runs code or reads values that scripts may change.
#pragma once
#include <irrlicht/vector2d.h>

#include <string>

#include "foundation/upward_link.h"
#include "universe/design_record.h"
#include "universe/effect_event.h"

class hull_list;
class subSystem;
class SubSystemDef;
class EffectEvent;
class ObjectAI;
class empire;
class generic_object;
class SaveFileWriter;
class SaveFileReader;
struct SysRef;
struct EffectorState;

// Which reactions a damage walk runs on a subsystem's effects.
enum class DamageReaction { global, damage };

// The design library derives from this and installs itself at start-up (installDesignLink). The default knows no
// designs: a layout has no subsystems and nothing happens. Calls come from the thread that ticks the object, under
// its system lock; definitions and layouts are read-only while the game runs.
class DesignLink {
public:
    virtual ~DesignLink() = default;

    // Layouts (`hull_list`, script `HullLayout`): counted; `drop` deletes at zero.
    virtual void grab(hull_list* layout) {}
    virtual void drop(hull_list* layout) {}
    // The layout's record, owned by the layout and unchanged while it lives: a ship takes it once, when it takes
    // the layout. A null layout has the empty record.
    virtual const DesignRecord& designRecord(const hull_list* layout) const { return noDesignRecord; }
    // Replaces the handler's orders with the design's default orders.
    virtual void applyDefaultOrders(const hull_list* layout, ObjectAI* ai) {}
    // Hands the design's default stance and defend range to a new ship's handler.
    virtual void applyDesignSettings(const hull_list* layout, ObjectAI* ai) {}

    // Subsystem instances and their definitions. The facts of an instance (a planet's structure; a design's slots
    // carry theirs in the design's record), taken once when the planet takes the instance.
    virtual SubSystemFacts subsystemFacts(const subSystem* instance) const { return {}; }
    // The value aliased "{D}": the subsystem's full hit points.
    virtual float durability(const subSystem* instance) const { return 0; }
    // The value aliased "{S}": the room it takes (a planet's structures count it against the planet's space).
    virtual float sizeValue(const subSystem* instance) const { return 0; }
    // Its level, which research raises.
    virtual float levelValue(const subSystem* instance) const { return 0; }
    virtual float effectorRange(const subSystem* instance, unsigned effector) const { return 0; }
    virtual float effectorPotential(const subSystem* instance, unsigned effector) const { return 0; }
    virtual bool effectorIsWeapon(const subSystem* instance, unsigned effector) const { return false; }
    virtual bool hasTag(const SubSystemDef* definition, const std::wstring& tag) const { return false; }

    // The subsystem events on an object, each with the object's record of the subsystem.
    virtual void onBuilt(subSystem* instance, generic_object* object, SysRef& ref) {}
    virtual void onActivate(subSystem* instance, generic_object* object, SysRef& ref) {}
    virtual void onDeactivate(subSystem* instance, generic_object* object, SysRef& ref) {}
    virtual void onConstruct(subSystem* instance, generic_object* object, SysRef& ref) {}
    virtual void onDestruct(subSystem* instance, generic_object* object, SysRef& ref) {}
    virtual void onOwnerChange(subSystem* instance, generic_object* object, SysRef& ref, empire* from, empire* to) {}
    // Requirements, consumption, effects and effector ticks; may disable the subsystem.
    virtual void tickSubSystem(subSystem* instance, EffectEvent& event, SysRef& ref) {}
    // Runs the reactions of the subsystem's effects in order with `ref` as the event's destination, then clears the
    // destination again. Global reactions stop after the one that leaves the state ESC_DISABLE or ESC_SKIP; damage
    // reactions all run.
    virtual void runDamageReactions(subSystem* instance, EffectEvent& event, SysRef& ref, DamageReaction kind) {}

    // Planet structures: an instance built for the planet from a definition (null when none can be), freed by
    // `deleteSubSystem`; saved and loaded with the planet (load throws SaveFileError 4 or 6).
    virtual subSystem* makeStructure(const SubSystemDef* definition, generic_object* planet) { return nullptr; }
    virtual void deleteSubSystem(subSystem* instance) {}
    virtual void saveSubSystem(const subSystem* instance, SaveFileWriter& out) const;
    virtual subSystem* loadSubSystem(SaveFileReader& in) const;

    // Effectors: the target conditions (every CanAttack above 0), the weight (0 when the conditions fail; 0 or 1
    // without weight functions as `requireWeights` says; else their product), and firing: an event with the
    // shooter as source, the target, time 0 and `ref` as source subsystem, through each effector's trigger.
    virtual bool checkTargetConditions(const subSystem* instance, unsigned effector, generic_object* shooter,
                                       generic_object* target) const
    {
        return true;
    }
    virtual float evaluateTargetWeight(const subSystem* instance, unsigned effector, generic_object* shooter,
                                       generic_object* target, bool requireWeights) const
    {
        return 0;
    }
    virtual void fireEffectors(generic_object* shooter, generic_object* target, subSystem* instance, SysRef& ref) {}

    // Effect events: one made by the caller holds a reference to its source and target until `releaseEvent`;
    // making and releasing allocate nothing once a thread has warmed up. The amount is the damage of a damage
    // event and the time of any other.
    virtual EffectEvent* acquireEvent(generic_object* source, generic_object* target, float time) { return nullptr; }
    virtual void releaseEvent(EffectEvent* event) {}
    virtual generic_object* eventSource(const EffectEvent& event) const { return nullptr; }
    virtual float eventAmount(const EffectEvent& event) const { return 0; }
    virtual void setEventAmount(EffectEvent& event, float amount) {}
    virtual int eventState(const EffectEvent& event) const { return ESC_NOCHANGE; }
    virtual void setEventState(EffectEvent& event, int state) {}

    // The design table of empires, as saved ship records name designs: the position of a design in its owner's
    // table (-1 when absent) and back; files before version 45 name the design instead.
    virtual int designIndex(const hull_list* layout) const { return -1; }
    virtual hull_list* findDesign(const empire* owner, int index) const { return nullptr; }
    virtual hull_list* findDesignByName(const empire* owner, const std::wstring& name) const { return nullptr; }

    // A network client's design for a ship replica: the owner's design of that name, looked up under the owner's
    // design lock, or, when it has none, a new one of that name, hull scale and role with the default order
    // settings, added to its designs. The owner's table keeps it (no reference for the caller). Null for a null
    // owner.
    virtual hull_list* replicaDesign(empire* owner, const std::wstring& name, float scale, int roleCode)
    {
        return nullptr;
    }
    // The design of a replica whose own design is not known: the first design of `special` (the empire of id 255),
    // the placeholder "Unknown Hull Layout" made for it when it has none. Null for a null empire.
    virtual hull_list* unknownReplicaDesign(empire* special) { return nullptr; }
};

// Installed by the design library's registration; until then the defaults above.
extern UpwardLink<DesignLink> designLink;

// The longest reach of the instance's effectors (0 without any); `facts` are the instance's.
inline float longestEffectorRange(const subSystem* instance, const SubSystemFacts& facts)
{
    float best = 0;
    for (unsigned i = 0, n = facts.effectorCount; i < n; ++i) {
        const float range = designLink->effectorRange(instance, i);
        best = range > best ? range : best;
    }
    return best;
}

// Holds one event made by the design link for the span of a call, released however the call ends.
class ScopedEvent {
public:
    ScopedEvent(generic_object* source, generic_object* target, float time)
        : event(designLink->acquireEvent(source, target, time))
    {
    }
    ~ScopedEvent()
    {
        if (event)
            designLink->releaseEvent(event);
    }
    ScopedEvent(const ScopedEvent&) = delete;
    ScopedEvent& operator=(const ScopedEvent&) = delete;

    EffectEvent* get() const { return event; }

private:
    EffectEvent* event;
};
