// How a system reads its descriptor's curves: the value between two keys, drawn within the keys' ranges.
#include <algorithm>

#include "render/particles/internal/particle_definitions.h"

namespace ps {
namespace {

float mix(float a, float b, float t) { return a + (b - a) * t; }

float channel(irr::video::SColor colour, int shift) { return float((colour.color >> shift) & 0xFF); }

// A key's range drawn at `draw`, mixed with the next key's at `between`: per channel in float, packed once. Each
// step is a convex mix of bytes, so the result stays a byte. (This runs for every particle in every frame.)
irr::video::SColor mix(const SRandomRange<irr::video::SColor>& a, const SRandomRange<irr::video::SColor>& b,
                       float draw, float between)
{
    irr::u32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float x = mix(channel(a.lower, shift), channel(a.upper, shift), draw);
        const float y = mix(channel(b.lower, shift), channel(b.upper, shift), draw);
        out |= irr::u32(mix(x, y, between) + 0.5f) << shift;
    }
    return irr::video::SColor(out);
}

float mix(const SRandomRange<float>& a, const SRandomRange<float>& b, float draw, float between)
{
    return mix(mix(a.lower, a.upper, draw), mix(b.lower, b.upper, draw), between);
}

// The curve at `age`: each key's value drawn at `draw` between its bounds, then the two keys mixed.
template <class V>
V valueAt(const SBezier<SRandomRange<V>>& curve, float age, float draw)
{
    size_t first, second;
    float between;
    curve.bracket(age, first, second, between);
    return mix(curve[first].value, curve[second].value, draw, between);
}

// Without colour keys a particle fades from opaque white to transparent white.
const SRandomRange<irr::video::SColor> unkeyedBirth{0xFFFFFFFF, 0xFFFFFFFF}, unkeyedDeath{0x00FFFFFF, 0x00FFFFFF};

} // namespace

float sizeAt(const ParticleSystemDescriptor& emitter, float age, float draw)
{
    return emitter.sizeKeys.empty() ? 1.f : valueAt(emitter.sizeKeys, age, draw);
}

irr::video::SColor colourAt(const ParticleSystemDescriptor& emitter, float age, float draw)
{
    if (emitter.colourKeys.empty())
        return mix(unkeyedBirth, unkeyedDeath, 0, std::clamp(age, 0.f, 1.f));
    return valueAt(emitter.colourKeys, age, draw);
}

} // namespace ps
