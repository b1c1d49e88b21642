// How a system reads its descriptor's curves: the value between two keys, drawn within the keys' ranges.
#include <algorithm>

#include "render/particles/internal/particle_definitions.h"

namespace ps {
namespace {

float mix(float a, float b, float t) { return a + (b - a) * t; }

irr::u32 mixChannel(irr::u32 a, irr::u32 b, float t)
{
    return irr::u32(std::clamp(mix(float(a), float(b), t), 0.f, 255.f) + 0.5f);
}

irr::video::SColor mix(irr::video::SColor a, irr::video::SColor b, float t)
{
    return irr::video::SColor(mixChannel(a.getAlpha(), b.getAlpha(), t), mixChannel(a.getRed(), b.getRed(), t),
                              mixChannel(a.getGreen(), b.getGreen(), t), mixChannel(a.getBlue(), b.getBlue(), t));
}

// The curve at `age`: each key's value drawn at `draw` between its bounds, then the two keys mixed.
template <class V>
V valueAt(const SBezier<SRandomRange<V>>& curve, float age, float draw)
{
    size_t first, second;
    float between;
    curve.bracket(age, first, second, between);
    const SRandomRange<V>& a = curve[first].value;
    const SRandomRange<V>& b = curve[second].value;
    return mix(mix(a.lower, a.upper, draw), mix(b.lower, b.upper, draw), between);
}

} // namespace

float sizeAt(const ParticleSystemDescriptor& emitter, float age, float draw)
{
    return emitter.sizeKeys.empty() ? 1.f : valueAt(emitter.sizeKeys, age, draw);
}

irr::video::SColor colourAt(const ParticleSystemDescriptor& emitter, float age, float draw)
{
    if (emitter.colourKeys.empty())
        return mix(irr::video::SColor(0xFFFFFFFF), irr::video::SColor(0x00FFFFFF), std::clamp(age, 0.f, 1.f));
    return valueAt(emitter.colourKeys, age, draw);
}

} // namespace ps
