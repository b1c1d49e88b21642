// A ship's systems: set-up from a design, the build of a new ship, and the save record.
#include "universe/internal/hull_systems.h"

#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "universe/design_link.h"
#include "universe/empire_link.h"
#include "universe/generic_object.h"
#include "universe/object_registry.h"

namespace {

// From this version on a ship names its design by its place in the owner's table, and its records carry flags
// for the values that are set; before it, the design's name and every value.
constexpr int32_t versionWithDesignIndex = 45;

// The low two bits of a record's flag byte hold the state, 0 to 3, and the top three say which
// values follow. State 1 with hit points and val2 set gives 0x01 | 0x80 | 0x20 = 0xA1.
constexpr uint8_t stateMask = 0x03;
constexpr uint8_t flagHP = 0x80, flagVal1 = 0x40, flagVal2 = 0x20;
// Effector states are 8 bytes; files before the design index stored 12, of which the first 8 count.
constexpr size_t effectorStateBytes = 8, oldEffectorStateBytes = 12;

void writeEffectorStates(const SysRef& ref, unsigned count, SaveFileWriter& out)
{
    out.write(uint16_t(count));
    for (unsigned i = 0; i < count; ++i) {
        out.write(ref.effectorStates[i].val1);
        out.write(ref.effectorStates[i].val2);
    }
}

void readEffectorStates(SysRef& ref, unsigned count, SaveFileReader& in)
{
    // The count must equal the design's own; with a different one, the reads after it would start
    // at the wrong byte.
    const unsigned saved = in.read<uint16_t>();
    if (saved != count)
        throw SaveFileError(5, "Effector data mismatch");
    const bool old = in.version() < versionWithDesignIndex;
    // Asks for the whole block before the loop: 3 effectors take 24 bytes, or 36 in an older file.
    in.requireBytes(uint64_t(saved) * (old ? oldEffectorStateBytes : effectorStateBytes));
    for (unsigned i = 0; i < count; ++i) {
        ref.effectorStates[i].val1 = in.read<float>();
        ref.effectorStates[i].val2 = in.read<float>();
        // Drops the last 4 of the 12 old bytes, so that the next effector starts at its own
        // record.
        if (old)
            in.read<uint32_t>();
    }
}

void readFlaggedValues(SysRef& ref, SaveFileReader& in)
{
    if (in.version() < versionWithDesignIndex) {
        ref.state = in.read<int32_t>();
        ref.HP = in.read<float>();
        ref.val1 = in.read<float>();
        ref.val2 = in.read<float>();
        return;
    }
    // A value whose flag is clear has no bytes in the file and becomes 0.
    const uint8_t flags = readSaveByte(in);
    ref.state = flags & stateMask;
    ref.HP = (flags & flagHP) ? in.read<float>() : 0.f;
    ref.val1 = (flags & flagVal1) ? in.read<float>() : 0.f;
    ref.val2 = (flags & flagVal2) ? in.read<float>() : 0.f;
}

} // namespace

hullSystems::~hullSystems() { release(); }

// Leaves the empty record in place of the design's, so lookups through it still work and a second
// call drops nothing.
void hullSystems::release()
{
    states.clear();
    if (design)
        designLink->drop(design);
    design = nullptr;
    designRecord = &noDesignRecord;
}

void hullSystems::setup(hull_list* newDesign)
{
    DesignLink& link = *designLink;
    states.clear();
    // The new design is taken before the old one is dropped, so setting the same design again
    // never lets go of it in between.
    if (newDesign)
        link.grab(newDesign);
    if (design)
        link.drop(design);
    design = newDesign;
    designRecord = design ? &link.designRecord(design) : &noDesignRecord;
    const std::vector<DesignSlotRecord>& slots = designRecord->slots;
    // Record i belongs to slot i of the design. Weapon entries point into this vector, so they
    // have to be rebuilt after another setup.
    states.resize(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        SysRef& ref = states[i];
        ref.system = slots[i].instance;
        ref.makeEffectorStates(slots[i].facts.effectorCount);
    }
}

void hullSystems::applyToObject(generic_object* object)
{
    DesignLink& link = *designLink;
    object->addRef(); // the subsystem events may hand the ship to scripts that drop it
    for (SysRef& ref : states) {
        link.onBuilt(ref.system, object, ref);
        // Set after the built event, so full durability replaces whatever hit points the event
        // left.
        ref.HP = link.durability(ref.system);
    }
    if (design) {
        object->setBaseMass(designRecord->mass);
        // Only a ship that already has its AI gets the design's settings, which is why the full
        // constructor creates the AI first.
        if (ObjectAI* ai = object->getAI())
            link.applyDesignSettings(design, ai);
    }
    releaseObject(object);
}

// The slot of a record by its place in the vector; -1 for null or for a pointer outside this
// ship's records.
int hullSystems::indexOf(const SysRef* ref) const
{
    if (!ref || states.empty() || ref < states.data() || ref >= states.data() + states.size())
        return -1;
    return int(ref - states.data());
}

// Writes no subsystem count, because loading takes it from the design. A ship without a design, or
// whose design has no index, throws before anything is written.
void hullSystems::save(SaveFileWriter& out) const
{
    DesignLink& link = *designLink;
    const int index = design ? link.designIndex(design) : -1;
    if (index < 0)
        throw SaveFileError(5, "Bad Ship Hull reference");
    // The design's owner, not the ship's: the index that follows counts in that empire's table.
    writeSaveByte(ownerIDOf(empireLink->ownerOf(designRecord->owner)), out);
    writeCompactInt(uint32_t(index), out);
    for (unsigned i = 0; i < count(); ++i) {
        const SysRef& ref = states[i];
        // Hit points at or below zero set no flag and load as 0, while val1 and val2 keep negative
        // values.
        const uint8_t flags = uint8_t(ref.state & stateMask) | (ref.HP > 0 ? flagHP : 0) |
                              (ref.val1 != 0 ? flagVal1 : 0) | (ref.val2 != 0 ? flagVal2 : 0);
        writeSaveByte(flags, out);
        if (flags & flagHP)
            out.write(ref.HP);
        if (flags & flagVal1)
            out.write(ref.val1);
        if (flags & flagVal2)
            out.write(ref.val2);
        if (const unsigned n = facts(i).effectorCount)
            writeEffectorStates(ref, n, out);
    }
}

void hullSystems::readDesign(SaveFileReader& in)
{
    DesignLink& link = *designLink;
    const empire* owner = empireOf(empireLink->empireByID(readSaveByte(in)));
    hull_list* found = nullptr;
    if (in.version() >= versionWithDesignIndex) {
        uint32_t index = 0;
        readCompactInt(index, in);
        // A larger index would turn negative as an int, so it counts as not found.
        found = index <= 0x7FFFFFFF ? link.findDesign(owner, int(index)) : nullptr;
    } else {
        std::wstring name;
        readSaveString(name, in);
        found = link.findDesignByName(owner, name);
        if (!found)
            throw SaveFileError(5, "Bad Ship Hull reference");
    }
    if (!found)
        throw SaveFileError(5, "Bad Ship Hull");
    setup(found);
}

void hullSystems::load(SaveFileReader& in)
{
    // The design comes first: its setup creates the records and effector counts that the loop
    // relies on. No built events run here.
    readDesign(in);
    for (unsigned i = 0; i < count(); ++i) {
        SysRef& ref = states[i];
        readFlaggedValues(ref, in);
        if (const unsigned n = facts(i).effectorCount)
            readEffectorStates(ref, n, in);
    }
}
