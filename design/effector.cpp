// The save record of an effector instance.
#include "design/effector.h"

#include "design/effects/effector_def.h"
#include "foundation/save_file.h"

namespace {
// What changed in the effector record, by file version.
constexpr int32_t versionWithPotential = 36;
constexpr int32_t versionWithSixValues = 38; // caused effects carried four values before
// Sizes of one caused effect in the record, duration first: 4 + 24 = 28 bytes now, 4 + 16 = 20
// before. They must match what save writes for each effect, because load multiplies them by the
// saved count.
constexpr size_t causedEffectBytes = 4 + 6 * 4, oldCausedEffectBytes = 4 + 4 * 4;
} // namespace

void effector::save(SaveFileWriter& out) const
{
    out.write(range);
    out.write(projSpeed);
    out.write(potentialDamage);
    out.write(uint16_t(values.size()));
    for (float value : values)
        out.write(value);
    out.write(uint16_t(effects.size()));
    for (const caused_effect& effect : effects) {
        out.write(effect.duration);
        for (float value : effect.data.values)
            out.write(value);
    }
}

void effector::load(SaveFileReader& in, const effector_def* definition)
{
    const size_t valueCount = definition ? definition->valueNames.size() : 0;
    const size_t effectCount = definition ? definition->effects.size() : 0;
    range = in.read<float>();
    projSpeed = in.read<float>();
    // An older record has no such field, so nothing may be read for it; a read here would shift
    // all that follows by four bytes.
    potentialDamage = in.version() >= versionWithPotential ? in.read<float>() : 0.f;
    const unsigned savedValues = in.read<uint16_t>();
    if (savedValues < valueCount)
        throw SaveFileError(5, "Invalid effector data - too small values list");
    // The count comes from the file, so the bytes it promises are checked before memory is taken
    // for them.
    in.requireBytes(uint64_t(savedValues) * 4);
    values.resize(savedValues);
    for (float& value : values)
        value = in.read<float>();
    // The surplus is cut only after it has been read, so that the reader stands at the effect
    // count. With 5 saved and 3 defined values, the last two are dropped.
    values.resize(valueCount);
    const bool sixValues = in.version() >= versionWithSixValues;
    const unsigned savedEffects = in.read<uint16_t>();
    if (savedEffects < effectCount)
        throw SaveFileError(5, "Invalid effector data - too small effects list");
    in.requireBytes(uint64_t(savedEffects) * (sixValues ? causedEffectBytes : oldCausedEffectBytes));
    effects.assign(effectCount, caused_effect{});
    for (unsigned i = 0; i < savedEffects; ++i) {
        caused_effect read;
        read.duration = in.read<float>();
        // A record with four values leaves the last two as a fresh caused_effect holds them.
        for (size_t v = 0; v < (sixValues ? 6u : 4u); ++v)
            read.data.values[v] = in.read<float>();
        if (i >= effectCount)
            continue; // more than the definition causes now: read and dropped
        // The effect itself is not in the record; it is matched by position, so reordering a
        // definition's effects would give saved values to the wrong effect.
        read.data.effect = definition->effects[i].effect;
        effects[i] = read;
    }
}
