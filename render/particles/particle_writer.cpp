// The ".spr" writer: one descriptor as the lines the reader takes back to an equal descriptor.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "foundation/text_convert.h"
#include "render/particles/internal/particle_definitions.h"

namespace ps {
namespace {

// The shortest fixed-point text that reads back to the same float, whatever the process locale: the reader takes
// digits, one '.' and a '-' only, so no exponent is written.
void appendNumber(std::string& out, float value)
{
    // Room for any finite float: the largest has 39 digits, and the smallest ones stay under 50
    // characters with sign and leading zeros.
    char text[64];
    const auto [end, problem] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    // If the conversion fails, the range is empty and nothing is added.
    out.append(text, problem == std::errc() ? end : text);
}

// One line of key and values: "Spawn" with 1.5 and 2 gives "Spawn: 1.5, 2".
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
    // Needs 10 characters: '#', eight hex digits and the terminator. Alpha comes first, so opaque
    // red is "#FFFF0000".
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
    // Built by hand because a number and two colours share the line, as in "ColorKey: 0.5,
    // #FFFF0000, #00FF0000".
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
    // Written even when the label is empty, since this line marks where one emitter ends and the
    // next begins.
    appendText(out, "Emitter", e.label);
    // Here and below, a field is left out when it holds the value it is compared with (0, 1 for
    // `furtherValue`, a zero vector). The reader must start from the same values, so a changed
    // default has to change on both sides.
    if (e.state != 0)
        out += "State: " + std::to_string(e.state) + "\n";
    for (const auto& material : e.materials)
        appendText(out, "Material", material.name);
    // The presence of this line is what records `streaming`; without it the spawn range is not
    // written either.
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

// Why a text would not read back as it stands (a line break or "//" cuts the line, outer blanks are trimmed, a
// line beyond the reader's limit is passed over); empty when it would.
std::string textProblem(const char* what, const std::wstring& text, bool mayBeEmpty)
{
    const std::string quoted = std::string(what) + " '" + toNarrow(text) + "'";
    // Comes first because front() and back() below need at least one character.
    if (text.empty())
        return mayBeEmpty ? std::string() : std::string(what) + " is empty";
    if (text.find_first_of(L"\r\n") != text.npos || text.find(L"//") != text.npos)
        return quoted + " holds a line break or '//'";
    if (text.front() == L' ' || text.front() == L'\t' || text.back() == L' ' || text.back() == L'\t')
        return quoted + " starts or ends with a blank";
    // Exactly 1000 characters still pass.
    if (text.size() > 1000)
        return std::string(what) + " is longer than 1000 characters";
    return {};
}

// Catches NaN and both infinities, which to_chars would print as words the reader does not take as
// numbers.
std::string numberProblem(const char* what, std::initializer_list<float> values)
{
    for (const float v : values)
        if (!std::isfinite(v))
            return std::string(what) + " is not a finite number";
    return {};
}

// The first field of one emitter that a file could not give back.
std::string emitterProblem(const ParticleSystemDescriptor& e)
{
    // The first problem found is the one reported: each later test runs only while `problem` is
    // still empty. Emitter and material names may be empty, but a sub-system must be named.
    std::string problem = textProblem("Emitter name", e.label, true);
    for (const auto& m : e.materials)
        if (problem.empty())
            problem = textProblem("Material name", m.name, true);
    for (const auto& sub : e.subSystems)
        if (problem.empty())
            problem = textProblem("Sub-system name", sub.name, false) + numberProblem("Sub-system time", {sub.duration, sub.delay});
    // Tested whether or not the writer would print the field: an infinite spawn bound is refused
    // even when `streaming` is false.
    if (problem.empty())
        problem = numberProblem("Spawn, spread, speed, life or value",
                                {e.spawn.lower, e.spawn.upper, e.spread, e.speed.lower, e.speed.upper, e.life.lower,
                                 e.life.upper, e.furtherValue, e.drag, e.gravity.X, e.gravity.Y, e.gravity.Z});
    for (const auto& key : e.sizeKeys.points())
        if (problem.empty())
            problem = numberProblem("A size key", {key.time, key.value.lower, key.value.upper});
    // Only the time needs a test, as every 32-bit colour can be written as eight hex digits.
    for (const auto& key : e.colourKeys.points())
        if (problem.empty())
            problem = numberProblem("A colour key's time", {key.time});
    // The limits in these messages are plain text, so they must be edited together with the
    // constants.
    if (problem.empty() && e.materials.size() > maxMaterialsPerEmitter)
        problem = "More than 16 materials in an emitter";
    if (problem.empty() && e.subSystems.size() > maxSubSystems)
        problem = "More than 16 sub-systems";
    if (problem.empty() && e.burst > maxBurst)
        problem = "A burst above 10000";
    return problem;
}

} // namespace

// An empty result means the descriptor can be written. Ask this before writeParticleDefinition,
// which tests nothing itself.
std::string unwritableParticleDefinition(const std::wstring& name, const ParticleSystemDescriptor& descriptor)
{
    std::string problem = textProblem("Particle system name", name, false);
    // The descriptor is itself the first emitter, hence the + 1: with a limit of 16, 15 further
    // emitters pass and 16 do not.
    if (problem.empty() && descriptor.emitters.size() + 1 > maxEmittersPerSystem)
        problem = "More than 16 emitters";
    // Belongs to the whole system, so it is tested here once and not for each emitter.
    if (problem.empty() && descriptor.maxParticles > 65535)
        problem = "A maximum above 65535 particles";
    if (problem.empty())
        problem = emitterProblem(descriptor);
    for (const ParticleSystemDescriptor& further : descriptor.emitters)
        if (problem.empty())
            problem = emitterProblem(further);
    return problem;
}

std::string writeParticleDefinition(const std::wstring& name, const ParticleSystemDescriptor& descriptor)
{
    std::string out = "ParticleSystem: " + toNarrow(name) + "\n";
    // Taken from the outer descriptor alone; 0 writes no line.
    if (descriptor.maxParticles != 0)
        out += "MaxParticles: " + std::to_string(descriptor.maxParticles) + "\n";
    // The descriptor's own fields go first and the further emitters follow in list order, so the
    // first "Emitter" block is the one that reads back into the descriptor itself.
    appendEmitter(out, descriptor);
    for (const ParticleSystemDescriptor& further : descriptor.emitters)
        appendEmitter(out, further);
    out += "EndParticleSystem\n";
    return out;
}

} // namespace ps
