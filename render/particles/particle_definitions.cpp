// The ".spr" reader: "ParticleSystem: name" up to "EndParticleSystem", each system a list of emitters.
#include "render/particles/internal/particle_definitions.h"

#include <cmath>
#include <cwctype>

#include "foundation/colour_text.h"
#include "foundation/key_value_lines.h"
#include "foundation/log.h"
#include "foundation/string_helpers.h"
#include "foundation/tokenizer.h"

namespace ps {
namespace {

struct Reader {
    Reader(const char* f, DefinitionTable& t, bool (*known)(const std::wstring&, void*), void* c)
        : file(f), table(t), materialKnown(known), context(c)
    {
    }
    const char* file;
    int line = 0;
    DefinitionTable& table;
    bool (*materialKnown)(const std::wstring&, void*);
    void* context;
    std::wstring name;                 // the open system's name
    SystemDefinition system;           // what it has so far
    bool open = false;
    bool skipping = false;             // a duplicate: its lines are read and dropped
    int openedAt = 0;

    void error(const char* code, const wchar_t* format, const std::wstring& what) const
    {
        std::wstring text(format);
        const size_t at = text.find(L"%ls");
        if (at != text.npos)
            text.replace(at, 3, what);
        logDataError(file, line, code, "%ls", text.c_str());
    }
};

// Digits with at most one '.', and a leading '-': what a value of these files may be.
bool isNumber(std::wstring_view text)
{
    size_t i = text.starts_with(L'-') ? 1 : 0;
    bool digit = false, point = false;
    for (; i < text.size(); ++i) {
        if (std::iswdigit(text[i]))
            digit = true;
        else if (text[i] == L'.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

// No rate, life, speed, size or pull of an effect comes near this. A longer number (46 digits read as infinity)
// would make the emitter's count NaN at the first emission, and NaN ends in a conversion to an integer.
constexpr float valueLimit = 1e6f;

// `count` numbers, or between `fewest` and `count`; false (reported) otherwise or when one may not be negative.
bool readNumbers(const Reader& r, const std::wstring& value, size_t fewest, size_t count, float* out,
                 bool mayBeNegative = false)
{
    std::vector<std::wstring> parts;
    splitString(value, L',', parts);
    if (parts.size() < fewest || parts.size() > count) {
        r.error("P008", L"Wrong count of numbers in '%ls'", value);
        return false;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!isNumber(parts[i])) {
            r.error("P009", L"Invalid number '%ls'", parts[i]);
            return false;
        }
        out[i] = parseFloat(parts[i]);
        if (!(std::fabs(out[i]) <= valueLimit)) {
            r.error("P016", L"Value '%ls' is out of range", parts[i]);
            return false;
        }
        if (!mayBeNegative && out[i] < 0) {
            r.error("P010", L"Value '%ls' may not be negative", parts[i]);
            return false;
        }
    }
    for (size_t i = parts.size(); i < count; ++i)
        out[i] = out[i - 1]; // one value stands for both ends of a range
    return true;
}

bool readColours(const Reader& r, const std::wstring& value, uint32_t& birth, uint32_t& death)
{
    std::vector<std::wstring> parts;
    splitString(value, L',', parts);
    if (parts.empty() || parts.size() > 2) {
        r.error("P008", L"Wrong count of colours in '%ls'", value);
        return false;
    }
    uint32_t read[2] = {};
    for (size_t i = 0; i < parts.size(); ++i) {
        try {
            parseColorText(parts[i], read[i]);
        } catch (const ColorTextError& e) {
            r.error("P011", L"Invalid colour '%ls'", parts[i]);
            return false;
        }
    }
    birth = read[0];
    death = parts.size() == 2 ? read[1] : (read[0] & 0x00FFFFFFu); // one colour fades out
    return true;
}

void setMaterial(const Reader& r, EmitterDefinition& e, const std::wstring& value)
{
    e.material = value;
    if (r.materialKnown && !r.materialKnown(value, r.context))
        r.error("P012", L"Material '%ls' was not loaded", value);
}

// The keys of one emitter; false for a key that is none of them.
bool emitterKey(const Reader& r, EmitterDefinition& e, const std::wstring& key, const std::wstring& value)
{
    float v[3];
    if (key == L"Material") {
        setMaterial(r, e, value);
    } else if (key == L"Rate") {
        if (readNumbers(r, value, 1, 1, v))
            e.rate = v[0];
    } else if (key == L"Burst") {
        if (readNumbers(r, value, 1, 1, v))
            e.burst = v[0] > float(maxBurst) ? maxBurst : unsigned(v[0]);
    } else if (key == L"Life") {
        if (readNumbers(r, value, 1, 2, v))
            e.lifeMin = v[0], e.lifeMax = std::max(v[0], v[1]);
    } else if (key == L"Speed") {
        if (readNumbers(r, value, 1, 2, v))
            e.speedMin = v[0], e.speedMax = std::max(v[0], v[1]);
    } else if (key == L"Cone") {
        if (readNumbers(r, value, 1, 1, v))
            e.cone = std::min(v[0], 180.f);
    } else if (key == L"Size") {
        if (readNumbers(r, value, 1, 2, v))
            e.sizeBirth = v[0], e.sizeDeath = v[1];
    } else if (key == L"Color") {
        readColours(r, value, e.colourBirth, e.colourDeath);
    } else if (key == L"Drag") {
        if (readNumbers(r, value, 1, 1, v))
            e.drag = v[0];
    } else if (key == L"Gravity") {
        if (readNumbers(r, value, 3, 3, v, true))
            e.gravity.set(v[0], v[1], v[2]);
    } else {
        return false;
    }
    return true;
}

void closeSystem(Reader& r)
{
    if (r.open && !r.skipping) {
        if (r.system.emitters.empty())
            r.error("P013", L"Particle system '%ls' has no emitter", r.name);
        else
            r.table.emplace(r.name, std::move(r.system));
    }
    r.open = r.skipping = false;
    r.system = {};
}

void openSystem(Reader& r, const std::wstring& name)
{
    if (r.open) {
        r.error("P014", L"Particle system '%ls' was not ended", r.name);
        closeSystem(r);
    }
    if (name.empty()) {
        r.error("P006", L"Particle system without a name%ls", L"");
        r.open = r.skipping = true;
        return;
    }
    r.open = true;
    r.name = name;
    r.openedAt = r.line;
    if (r.table.contains(name)) {
        r.error("P005", L"Duplicate particle system '%ls'", name);
        r.skipping = true;
    }
}

void systemKey(Reader& r, const std::wstring& key, const std::wstring& value)
{
    if (key == L"Emitter") {
        if (r.system.emitters.size() >= maxEmittersPerSystem)
            r.error("P015", L"More than 16 emitters in '%ls'", r.name);
        else
            r.system.emitters.emplace_back();
        return;
    }
    if (key == L"MaxParticles") {
        float v[1];
        if (readNumbers(r, value, 1, 1, v))
            r.system.maxParticles = v[0] < 1.f ? 1u : v[0] > 65535.f ? 65535u : unsigned(v[0]);
        return;
    }
    EmitterDefinition scratch; // keys before the first emitter are checked, then dropped
    const bool known = emitterKey(r, r.system.emitters.empty() ? scratch : r.system.emitters.back(), key, value);
    if (!known)
        r.error("P003", L"Unrecognized key '%ls'", key);
    else if (r.system.emitters.empty())
        r.error("P007", L"Key '%ls' before the first Emitter", key);
}

void readSystem(Reader& r, KeyValueFile& lines, const std::wstring& name);

// A line of the file, outside a system or in one; a system's header reads the system's lines as its block.
void readLine(Reader& r, KeyValueFile& lines, const KeyValueLine& line)
{
    r.line = line.line;
    const std::wstring& text = *line.text;
    const std::wstring& key = line.key;
    const std::wstring& value = line.value;
    if (!line.keyed) {
        if (text == L"EndParticleSystem") {
            if (!r.open)
                r.error("P004", L"EndParticleSystem outside a particle system%ls", L"");
            closeSystem(r);
        } else {
            r.error("P001", L"Invalid line '%ls'", text);
        }
        return;
    }
    if (key.empty())
        r.error("P002", L"Empty key%ls", L"");
    else if (key == L"ParticleSystem")
        readSystem(r, lines, value);
    else if (!r.open)
        r.error("P004", L"Key '%ls' outside a particle system", key);
    else if (!r.skipping)
        systemKey(r, key, value);
}

// A system's lines up to its "EndParticleSystem". The next system's header ends the block before it, still open:
// that header finds this system not ended. So does the file's end.
void readSystem(Reader& r, KeyValueFile& lines, const std::wstring& name)
{
    openSystem(r, name);
    const int end = lines.forEachBlockLine(L"EndParticleSystem", [&](const KeyValueLine& line) {
        if (line.keyed && line.key == L"ParticleSystem")
            return false;
        readLine(r, lines, line);
        return true;
    });
    if (end > 0) {
        r.line = end;
        closeSystem(r);
    }
}

} // namespace

void readParticleDefinitions(KeyValueFile& lines, DefinitionTable& table,
                             bool (*materialKnown)(const std::wstring& name, void* context), void* context)
{
    Reader r(lines.fileName().c_str(), table, materialKnown, context);
    lines.forEachLine([&](const KeyValueLine& line) { readLine(r, lines, line); });
    if (r.open && !r.skipping) {
        r.line = r.openedAt;
        r.error("P014", L"Particle system '%ls' was not ended", r.name);
    }
    closeSystem(r);
}

} // namespace ps
