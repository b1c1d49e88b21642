// The save record of a subsystem instance, and reading it back against the loaded definitions.
#include "design/effects/effect.h"
#include "design/subsystem.h"
#include "design/subsystem_def.h"
#include "foundation/save_file.h"

namespace {

// What changed in the instance record, by file version.
constexpr int32_t versionWithBlock = 14;     // before it: a legacy record of the standard values first
constexpr int32_t versionWithSixValues = 38; // effects carried four values before

// The number of floats in an instance's block: one for each value, cost, consumption, requirement
// and hint of the definition. A saved block of another length means the definition has changed
// since.
size_t blockSize(const SubSystemDef& d)
{
    return d.values.size() + d.costs.size() + d.consumption.size() + d.requirements.size() + d.hints.size();
}

void mismatched() { throw SaveFileError(6, "Mismatched sub system data, data files have likely changed"); }

std::vector<float> readFloatArray(SaveFileReader& in)
{
    const unsigned count = in.read<uint16_t>();
    // The size is checked against the file before the vector is allocated. A count of 65535 asks
    // for 262140 bytes.
    in.requireBytes(uint64_t(count) * 4);
    std::vector<float> values(count);
    for (float& value : values)
        value = in.read<float>();
    return values;
}

// A count that must match the definition's, then each effector's record.
template <class FormsAt>
void loadEffectors(SaveFileReader& in, size_t expected, std::vector<effector>& into, const char* mismatch,
                   const FormsAt& formsAt)
{
    if (in.read<uint16_t>() != expected)
        throw SaveFileError(6, mismatch);
    // Records are matched to the definition by position alone, so its effectors must stand in the
    // order they had when the game was saved.
    for (size_t i = 0; i < expected; ++i) {
        const effector_forms* forms = formsAt(i);
        effector e;
        e.def = forms->effector;
        e.load(in, forms->effector);
        into.push_back(std::move(e));
    }
}

void writeEffectors(const std::vector<effector>& list, SaveFileWriter& out)
{
    out.write(uint16_t(list.size()));
    for (const effector& e : list)
        e.save(out);
}

} // namespace

// The order here is the format: id, scale, block, effects, effectors, triggerables. load() reads
// the parts back in the same order, so a change here needs a new version number and a branch
// there.
void subSystem::save(SaveFileWriter& out) const
{
    out.write(uint32_t(type->ID));
    out.write(scale);
    out.write(uint16_t(values.size()));
    for (float value : values)
        out.write(value);
    // Only the number of effects is written, not the number of values in each. The loader infers
    // that from the file version.
    out.write(uint16_t(effects.size()));
    for (const effect_data& effect : effects)
        for (float value : effect.values)
            out.write(value);
    writeEffectors(effectors, out);
    writeEffectors(triggerables, out);
}

// The block, from its own array or (old files) from the legacy record and the array of the other values.
void subSystem::loadBlock(SaveFileReader& in)
{
    const size_t n = blockSize(*type);
    if (in.version() >= versionWithBlock) {
        scale = in.read<float>();
        values = readFloatArray(in);
        if (values.size() != n)
            mismatched();
        return;
    }
    // The declarators are evaluated from left to right, so the reads follow the file: level, mass,
    // maxHP, then size and scale.
    const float level = in.read<float>(), mass = in.read<float>(), maxHP = in.read<float>();
    const float size = in.read<float>();
    if (size < 0 || maxHP <= 0)
        throw SaveFileError(6, "Invalid physical info for Sub Systems");
    scale = in.read<float>();
    const std::vector<float> rest = readFloatArray(in);
    // The four standard values were read separately, so the array is four short of the block: a
    // block of 10 needs an array of 6.
    if (rest.size() + 4 != n)
        mismatched();
    values.assign(n, 0.f);
    // Both arrays run in the order level, size, durability, mass, which is not the order of the
    // file. Entry i of one belongs to entry i of the other.
    const int32_t standardAt[4] = {type->levelIndex, type->sizeIndex, type->durabilityIndex, type->massIndex};
    const float standardValue[4] = {level, size, maxHP, mass};
    std::vector<bool> taken(n, false);
    for (int i = 0; i < 4; ++i) {
        // A definition without one of the standard values has no slot to receive it, so the old
        // record cannot be placed.
        if (standardAt[i] < 0 || size_t(standardAt[i]) >= n)
            mismatched();
        values[size_t(standardAt[i])] = standardValue[i];
        taken[size_t(standardAt[i])] = true;
    }
    // The other values fill the free slots in order. With six slots and the standard values at 0,
    // 1, 2 and 4, rest[0] goes to slot 3 and rest[1] to slot 5. Should two standard values share a
    // slot, rest runs out early and the last free slot stays 0.
    size_t next = 0;
    for (size_t i = 0; i < n; ++i)
        if (!taken[i] && next < rest.size())
            values[i] = rest[next++];
}

void subSystem::loadProvisions(SaveFileReader& in)
{
    const unsigned effectCount = in.read<uint16_t>();
    if (effectCount != type->effects.size())
        throw SaveFileError(6, "Invalid SubSystem provision list");
    // For older files the last two values keep what effect_data starts them with.
    const size_t saved = in.version() >= versionWithSixValues ? 6 : 4;
    for (unsigned i = 0; i < effectCount; ++i) {
        effect_data data;
        data.effect = type->effects[i].effect;
        for (size_t v = 0; v < saved; ++v)
            data.values[v] = in.read<float>();
        effects.push_back(data);
    }
    loadEffectors(in, type->effectors.size(), effectors, "Invalid SubSystem effectors list",
                  [&](size_t i) { return &type->effectors[i]; });
    // Listed in the definition's own order, because trigger() for scripts uses a place in
    // type->triggerables as the index into the instance's list.
    std::vector<const effector_forms*> triggered;
    for (const auto& entry : type->triggerables)
        triggered.push_back(entry.value);
    loadEffectors(in, triggered.size(), triggerables, "Invalid SubSystem triggerable effectors list",
                  [&](size_t i) { return triggered[i]; });
}

std::unique_ptr<subSystem> subSystem::load(SaveFileReader& in)
{
    const SubSystemDef* definition = findSubSystemDefByID(in.read<uint32_t>());
    if (!definition)
        throw SaveFileError(6, "Invalid Sub System ID");
    // Held by a unique_ptr from the start, so a SaveFileError from any later step also frees the
    // half-read instance.
    std::unique_ptr<subSystem> instance(new subSystem(definition));
    instance->loadBlock(in);
    // The amount lists are pointers into the block, and loadBlock replaces that array, so they can
    // be placed only after it.
    instance->placeLists();
    instance->loadProvisions(in);
    return instance;
}
