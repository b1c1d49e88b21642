// A timed effect's save record: its clocks, its event, the objects and subsystem slots it names, and its effect.
#include <memory>

#include "design/effects/effect_registry.h"
#include "design/effects/timed_effect.h"
#include "foundation/post_object_tree.h"
#include "foundation/save_file.h"
#include "universe/generic_object.h"
#include "universe/object_flags.h"
#include "universe/object_registry.h"

namespace {

// Bits of the presence byte.
enum Presence : uint8_t {
    objSaved = 0x01,
    targetSaved = 0x02,
    sourceInObj = 0x04,
    sourceInTarget = 0x08,
    destInObj = 0x10,
    destInTarget = 0x20,
};

// Files from this version on repeat the presence byte after the effect.
constexpr int32_t trailingPresenceVersion = 46;

bool isLive(const generic_object* object) { return object && object->isValid(); }

// Slots are saved only for ships, and only in the first object that is still valid (no second try).
uint8_t slotOf(const EffectEvent& event, const SysRef* ref, uint8_t inObj, uint8_t inTarget, int32_t& slot)
{
    if (!ref)
        return 0;
    const bool useObj = isLive(event.obj);
    const generic_object* holder = useObj ? event.obj : (isLive(event.target) ? event.target : nullptr);
    if (!holder || holder->getKind() != kindHulled)
        return 0;
    slot = holder->subsystemSlot(ref);
    if (slot < 0)
        return 0;
    return useObj ? inObj : inTarget;
}

// The saved slot in the object the presence byte names; null when that object is not a ship or lacks the slot.
SysRef* recordAt(generic_object* obj, generic_object* target, uint8_t presence, uint8_t inObj, uint8_t inTarget,
                 int32_t slot)
{
    generic_object* holder = (presence & inObj) ? obj : ((presence & inTarget) ? target : nullptr);
    if (!holder || holder->getKind() != kindHulled)
        return nullptr;
    return holder->subsystemRecord(slot);
}

// What the record says about the event's objects, kept until they can be resolved.
struct SavedRefs {
    uint8_t presence = 0;
    uint32_t objId = 0, targetId = 0;
    int32_t sourceSlot = -1, destSlot = -1;

    bool idsMissing(generic_object*& obj, generic_object*& target) const
    {
        obj = (presence & objSaved) ? findObjectByID(objId) : nullptr;
        target = (presence & targetSaved) ? findObjectByID(targetId) : nullptr;
        return ((presence & objSaved) && !obj) || ((presence & targetSaved) && !target);
    }
};

void resolve(timed_effect& effect, const SavedRefs& refs, generic_object* obj, generic_object* target)
{
    effect.event.setObjects(obj, target);
    effect.event.setSource(recordAt(obj, target, refs.presence, sourceInObj, sourceInTarget, refs.sourceSlot));
    effect.event.setDest(recordAt(obj, target, refs.presence, destInObj, destInTarget, refs.destSlot));
}

// Runs after the whole object tree is read, for a record whose objects were not all there yet.
class LoadTimedEffect : public PostObjectTreeStep {
public:
    LoadTimedEffect(timed_effect* loaded, const SavedRefs& saved) : effect(loaded), refs(saved) {}

    void run() override
    {
        generic_object *obj, *target;
        refs.idsMissing(obj, target);
        if (!obj && !target)
            throw SaveFileError(5, "Invalid saved effect event data");
        resolve(*effect, refs, obj, target);
    }

private:
    timed_effect* effect; // owned by its carrier, which the load keeps until the steps have run
    SavedRefs refs;
};

} // namespace

void timed_effect::save(SaveFileWriter& out) const
{
    for (float value : {duration, delay, accumulated})
        out.write(value);
    out.write(int32_t(event.state));
    out.write(event.time);
    out.write(event.custom);
    out.write(event.flags);
    int32_t sourceSlot = -1, destSlot = -1;
    uint8_t presence = (isLive(event.obj) ? objSaved : 0) | (isLive(event.target) ? targetSaved : 0);
    presence |= slotOf(event, event.getSource(), sourceInObj, sourceInTarget, sourceSlot);
    presence |= slotOf(event, event.getDest(), destInObj, destInTarget, destSlot);
    out.write(presence);
    if (presence & objSaved)
        out.write(uint32_t(event.obj->getUID()));
    if (presence & targetSaved)
        out.write(uint32_t(event.target->getUID()));
    if (presence & (sourceInObj | sourceInTarget))
        out.write(sourceSlot);
    if (presence & (destInObj | destInTarget))
        out.write(destSlot);
    writeEffectData(data, out);
    out.write(presence);
}

timed_effect* timed_effect::load(SaveFileReader& in)
{
    std::unique_ptr<timed_effect> effect(new timed_effect());
    effect->duration = in.read<float>();
    effect->delay = in.read<float>();
    effect->accumulated = in.read<float>();
    effect->event.state = EventState(in.read<int32_t>());
    effect->event.time = in.read<float>();
    effect->event.custom = in.read<float>();
    effect->event.flags = in.read<uint32_t>();
    SavedRefs refs;
    refs.presence = in.read<uint8_t>();
    if (refs.presence & objSaved)
        refs.objId = in.read<uint32_t>();
    if (refs.presence & targetSaved)
        refs.targetId = in.read<uint32_t>();
    if (refs.presence & (sourceInObj | sourceInTarget))
        refs.sourceSlot = in.read<int32_t>();
    if (refs.presence & (destInObj | destInTarget))
        refs.destSlot = in.read<int32_t>();
    effect->data = readEffectData(in);
    if (in.version() >= trailingPresenceVersion)
        in.read<uint8_t>();
    // An object read later in the tree would be lost for good if resolved now: wait for the whole tree.
    generic_object *obj, *target;
    if (refs.idsMissing(obj, target))
        addPostLoadStep(std::make_unique<LoadTimedEffect>(effect.get(), refs));
    else
        resolve(*effect, refs, obj, target);
    return effect.release();
}
