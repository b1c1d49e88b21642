// The save record of an effector instance.
#include "design/effector.h"

#include "foundation/save_file.h"

namespace {
// What changed in the effector record, by file version.
constexpr int32_t versionWithPotential = 36;
constexpr int32_t versionWithSixValues = 38; // caused effects carried four values before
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
        for (float value : effect.values)
            out.write(value);
    }
}

void effector::load(SaveFileReader& in, size_t valueCount)
{
    range = in.read<float>();
    projSpeed = in.read<float>();
    potentialDamage = in.version() >= versionWithPotential ? in.read<float>() : 0.f;
    const unsigned savedValues = in.read<uint16_t>();
    if (savedValues < valueCount)
        throw SaveFileError(5, "Invalid effector data - too small values list");
    in.requireBytes(uint64_t(savedValues) * 4);
    values.resize(savedValues);
    for (float& value : values)
        value = in.read<float>();
    values.resize(valueCount);
    const bool sixValues = in.version() >= versionWithSixValues;
    const unsigned savedEffects = in.read<uint16_t>();
    in.requireBytes(uint64_t(savedEffects) * (sixValues ? causedEffectBytes : oldCausedEffectBytes));
    effects.resize(savedEffects);
    for (caused_effect& effect : effects) {
        effect.duration = in.read<float>();
        for (size_t i = 0; i < (sixValues ? 6u : 4u); ++i)
            effect.values[i] = in.read<float>();
    }
}
