// The ".spr" writer: one descriptor as the lines the reader takes back to an equal descriptor.
#include <charconv>
#include <cstdio>

#include "foundation/text_convert.h"
#include "render/particles/internal/particle_definitions.h"

namespace ps {
namespace {

// The shortest fixed-point text that reads back to the same float, whatever the process locale: the reader takes
// digits, one '.' and a '-' only, so no exponent is written.
void appendNumber(std::string& out, float value)
{
    char text[64];
    const auto [end, problem] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    out.append(text, problem == std::errc() ? end : text);
}

void appendNumbers(std::string& out, const char* key, std::initializer_list<float> values)
{
    out += key;
    out += ": ";
    bool first = true;
    for (const float v : values) {
        if (!first)
            out += ", ";
        appendNumber(out, v);
        first = false;
    }
    out += '\n';
}

void appendColour(std::string& out, irr::video::SColor colour)
{
    char text[12];
    std::snprintf(text, sizeof text, "#%08X", unsigned(colour.color));
    out += text;
}

void appendText(std::string& out, const char* key, const std::wstring& value)
{
    out += key;
    out += ": ";
    out += toNarrow(value);
    out += '\n';
}

void appendCurves(std::string& out, const ParticleSystemDescriptor& e)
{
    for (const auto& key : e.sizeKeys.points())
        appendNumbers(out, "SizeKey", {key.time, key.value.lower, key.value.upper});
    for (const auto& key : e.colourKeys.points()) {
        out += "ColorKey: ";
        appendNumber(out, key.time);
        out += ", ";
        appendColour(out, key.value.lower);
        out += ", ";
        appendColour(out, key.value.upper);
        out += '\n';
    }
}

// Every field of one emitter, the first one's being the descriptor's own.
void appendEmitter(std::string& out, const ParticleSystemDescriptor& e)
{
    appendText(out, "Emitter", e.label);
    if (e.state != 0)
        out += "State: " + std::to_string(e.state) + "\n";
    for (const auto& material : e.materials)
        appendText(out, "Material", material.name);
    if (e.streaming)
        appendNumbers(out, "Spawn", {e.spawn.lower, e.spawn.upper});
    appendNumbers(out, "Spread", {e.spread});
    appendNumbers(out, "Speed", {e.speed.lower, e.speed.upper});
    appendNumbers(out, "Life", {e.life.lower, e.life.upper});
    if (e.furtherValue != 1)
        appendNumbers(out, "Value", {e.furtherValue});
    appendCurves(out, e);
    for (const auto& sub : e.subSystems) {
        out += "SubSystem: " + toNarrow(sub.name) + ", ";
        appendNumber(out, sub.duration);
        out += ", ";
        appendNumber(out, sub.delay);
        out += '\n';
    }
    if (e.burst != 0)
        out += "Burst: " + std::to_string(e.burst) + "\n";
    if (e.drag != 0)
        appendNumbers(out, "Drag", {e.drag});
    if (e.gravity != irr::core::vector3df())
        appendNumbers(out, "Gravity", {e.gravity.X, e.gravity.Y, e.gravity.Z});
}

} // namespace

std::string writeParticleDefinition(const std::wstring& name, const ParticleSystemDescriptor& descriptor)
{
    std::string out = "ParticleSystem: " + toNarrow(name) + "\n";
    if (descriptor.maxParticles != 0)
        out += "MaxParticles: " + std::to_string(descriptor.maxParticles) + "\n";
    appendEmitter(out, descriptor);
    for (const ParticleSystemDescriptor& further : descriptor.emitters)
        appendEmitter(out, further);
    out += "EndParticleSystem\n";
    return out;
}

} // namespace ps
