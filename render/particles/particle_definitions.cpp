// The ".spr" reader: "ParticleSystem: name" up to "EndParticleSystem", each system a list of emitters read into
// one descriptor (the first emitter is the descriptor itself).
#include "render/particles/internal/particle_definitions.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cwctype>

#include "foundation/colour_text.h"
#include "foundation/key_value_lines.h"
#include "foundation/log.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "foundation/tokenizer.h"

namespace ps {
namespace {

struct Reader {
    Reader(const char* f, DefinitionTable& t, MaterialLookup lookup, void* c, std::vector<std::wstring>* n)
        : file(f), table(t), requestMaterial(lookup), context(c), names(n)
    {
    }
    const char* file;
    int line = 0;
    DefinitionTable& table;
    MaterialLookup requestMaterial;
    void* context;
    std::vector<std::wstring>* names;
    std::wstring name;                 // the open system's name
    ParticleSystemDescriptor system;   // what it has so far
    unsigned emitterCount = 0;         // the system itself is the first emitter, `system.emitters` the others
    bool open = false;
    bool skipping = false;             // a duplicate: its lines are read and dropped
    int openedAt = 0;
    bool sizeKeyed = false, colourKeyed = false; // the open emitter's curve came from this file's lines
    // One report per system for each flood: a file of 100 000 keys costs one line, not 100 000.
    bool tooManyKeys = false, tooManyMaterials = false, tooManySubSystems = false;

    void error(const char* code, const wchar_t* format, const std::wstring& what) const
    {
        std::wstring text(format);
        const size_t at = text.find(L"%ls");
        if (at != text.npos)
            text.replace(at, 3, what);
        logDataError(file, line, code, "%ls", text.c_str());
    }
    void once(bool& said, const char* code, const wchar_t* format, const std::wstring& what) const
    {
        if (!said)
            error(code, format, what);
        said = true;
    }
    ParticleSystemDescriptor& emitter() { return emitterCount > 1 ? system.emitters.back() : system; }
    void startEmitter()
    {
        sizeKeyed = colourKeyed = false;
        tooManyMaterials = false;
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

// Exactly the float the text names (the writer's shortest form reads back to the same bits).
float exactFloat(std::wstring_view text)
{
    std::string narrow(text.size(), '0');
    std::transform(text.begin(), text.end(), narrow.begin(), [](wchar_t c) { return char(c); });
    float value = 0;
    const auto [end, problem] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    if (problem != std::errc::result_out_of_range)
        return value;
    const bool negative = narrow.starts_with('-');
    const std::string_view whole = std::string_view(narrow).substr(0, narrow.find('.'));
    if (whole.find_first_not_of("-0") == whole.npos)
        return negative ? -0.f : 0.f; // below 1 and too small for a float: as good as 0
    return negative ? -HUGE_VALF : HUGE_VALF;
}

// No rate, burst, pull or maximum of an effect comes near this. A longer number (46 digits read as infinity)
// would make the emitter's count NaN at the first emission, and NaN ends in a conversion to an integer.
constexpr float valueLimit = 1e6f;
// The values an editor stores unbounded (spawn, life, speed, spread, keys): any finite number reads, and the
// systems' caps hold what a value would do.
constexpr float editedLimit = FLT_MAX;

struct NumberRule {
    size_t fewest, count;
    bool mayBeNegative = false;
    float limit = valueLimit;
};

// `count` numbers, or between `fewest` and `count`; false (reported) otherwise or when one breaks the rule.
bool readNumbers(const Reader& r, const std::wstring& value, const NumberRule& rule, float* out)
{
    std::vector<std::wstring> parts;
    splitString(value, L',', parts);
    if (parts.size() < rule.fewest || parts.size() > rule.count) {
        r.error("P008", L"Wrong count of numbers in '%ls'", value);
        return false;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!isNumber(parts[i])) {
            r.error("P009", L"Invalid number '%ls'", parts[i]);
            return false;
        }
        out[i] = exactFloat(parts[i]);
        if (!(std::fabs(out[i]) <= rule.limit)) {
            r.error("P016", L"Value '%ls' is out of range", parts[i]);
            return false;
        }
        if (!rule.mayBeNegative && out[i] < 0) {
            r.error("P010", L"Value '%ls' may not be negative", parts[i]);
            return false;
        }
    }
    for (size_t i = parts.size(); i < rule.count; ++i)
        out[i] = out[i - 1]; // one value stands for both ends of a range
    return true;
}

bool readNumbers(const Reader& r, const std::wstring& value, size_t fewest, size_t count, float* out,
                 bool mayBeNegative = false)
{
    return readNumbers(r, value, NumberRule{fewest, count, mayBeNegative}, out);
}

// What an editor may store: any finite values, in either order.
bool readEdited(const Reader& r, const std::wstring& value, size_t fewest, size_t count, float* out)
{
    return readNumbers(r, value, NumberRule{fewest, count, true, editedLimit}, out);
}

// A whole 32-bit word: read as an integer, since a float keeps only 24 bits of it.
void readState(const Reader& r, const std::wstring& value, uint32_t& out)
{
    if (value.starts_with(L'-') && isNumber(value)) {
        r.error("P010", L"Value '%ls' may not be negative", value);
        return;
    }
    if (value.empty() || !std::all_of(value.begin(), value.end(), [](wchar_t c) { return std::iswdigit(c); })) {
        r.error("P009", L"Invalid number '%ls'", value);
        return;
    }
    const std::string narrow = toNarrow(value);
    uint32_t read = 0;
    const auto [end, problem] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), read);
    if (problem != std::errc() || end != narrow.data() + narrow.size()) {
        r.error("P016", L"Value '%ls' is out of range", value);
        return;
    }
    out = read;
}

bool readColour(const Reader& r, const std::wstring& text, uint32_t& out)
{
    try {
        parseColorText(text, out);
        return true;
    } catch (const ColorTextError&) {
        r.error("P011", L"Invalid colour '%ls'", text);
        return false;
    }
}

bool readColours(const Reader& r, const std::wstring& value, size_t fewest, size_t count, uint32_t* out)
{
    std::vector<std::wstring> parts;
    splitString(value, L',', parts);
    if (parts.size() < fewest || parts.size() > count) {
        r.error("P008", L"Wrong count of colours in '%ls'", value);
        return false;
    }
    for (size_t i = 0; i < parts.size(); ++i)
        if (!readColour(r, parts[i], out[i]))
            return false;
    return true;
}

// The old two-value form: the curve goes from its birth value to its death value.
template <class V>
void birthToDeath(SBezier<SRandomRange<V>>& curve, const V& birth, const V& death)
{
    curve.clear();
    curve.setKeyPoint(0, {birth, birth});
    curve.setKeyPoint(1, {death, death});
}

void addMaterial(Reader& r, ParticleSystemDescriptor& e, const std::wstring& value)
{
    if (e.materials.size() >= maxMaterialsPerEmitter) {
        r.once(r.tooManyMaterials, "P018", L"More than 16 materials in an emitter of '%ls'", r.name);
        return;
    }
    ParticleSystemDescriptor::MatPair pair{value, {}};
    if (r.requestMaterial && !r.requestMaterial(value, pair.material, r.context))
        r.error("P012", L"Material '%ls' was not loaded", value);
    e.materials.push_back(std::move(pair));
}

// "name, duration, delay": the name may hold commas, the two numbers are the last two parts.
void addSubSystem(Reader& r, ParticleSystemDescriptor& e, const std::wstring& value)
{
    const size_t second = value.rfind(L',');
    const size_t first = second == value.npos || second == 0 ? value.npos : value.rfind(L',', second - 1);
    float v[2];
    if (first == value.npos) {
        r.error("P008", L"Wrong count of numbers in '%ls'", value);
        return;
    }
    if (!readEdited(r, value.substr(first + 1), 2, 2, v))
        return;
    const std::wstring name = std::wstring(trimBlanks(std::wstring_view(value).substr(0, first)));
    if (name.empty()) {
        r.error("P006", L"Particle system without a name%ls", L"");
        return;
    }
    if (e.subSystems.size() >= maxSubSystems) {
        r.once(r.tooManySubSystems, "P019", L"More than 16 sub-systems in '%ls'", r.name);
        return;
    }
    e.subSystems.push_back({name, v[0], v[1]});
}

template <class V>
void addKey(Reader& r, SBezier<SRandomRange<V>>& curve, bool& keyed, float time, const V& lower, const V& upper)
{
    if (!keyed)
        curve.clear(); // keys replace what an old Size or Color line gave
    keyed = true;
    if (!curve.setKeyPoint(time, {lower, upper}))
        r.once(r.tooManyKeys, "P017", L"More than 256 keys on a curve of '%ls'", r.name);
}

bool editorKey(Reader& r, ParticleSystemDescriptor& e, const std::wstring& key, const std::wstring& value)
{
    float v[3];
    uint32_t c[2];
    if (key == L"Spawn") {
        if (readEdited(r, value, 1, 2, v))
            e.spawn = {v[0], v[1]}, e.streaming = true;
    } else if (key == L"Spread" || key == L"Cone") {
        if (key == L"Cone" ? readNumbers(r, value, 1, 1, v) : readEdited(r, value, 1, 1, v))
            e.spread = key == L"Cone" ? std::min(v[0], 180.f) : v[0];
    } else if (key == L"Speed") {
        if (readEdited(r, value, 1, 2, v))
            e.speed = {v[0], v[1]};
    } else if (key == L"Life") {
        if (readEdited(r, value, 1, 2, v))
            e.life = {v[0], v[1]};
    } else if (key == L"State") {
        readState(r, value, e.state);
    } else if (key == L"Value") {
        if (readEdited(r, value, 1, 1, v))
            e.furtherValue = v[0];
    } else if (key == L"SizeKey") {
        if (readEdited(r, value, 3, 3, v))
            addKey(r, e.sizeKeys, r.sizeKeyed, v[0], v[1], v[2]);
    } else if (key == L"ColorKey") {
        const size_t comma = value.find(L',');
        if (comma == value.npos) {
            r.error("P008", L"Wrong count of colours in '%ls'", value);
        } else if (readEdited(r, value.substr(0, comma), 1, 1, v)
                   && readColours(r, value.substr(comma + 1), 2, 2, c)) {
            addKey(r, e.colourKeys, r.colourKeyed, v[0], irr::video::SColor(c[0]), irr::video::SColor(c[1]));
        }
    } else if (key == L"SubSystem") {
        addSubSystem(r, e, value);
    } else {
        return false;
    }
    return true;
}

// The keys of one emitter; false for a key that is none of them.
bool emitterKey(Reader& r, ParticleSystemDescriptor& e, const std::wstring& key, const std::wstring& value)
{
    float v[3];
    uint32_t c[2];
    if (key == L"Material") {
        addMaterial(r, e, value);
    } else if (key == L"Rate") {
        if (readNumbers(r, value, 1, 1, v)) {
            e.streaming = v[0] > 0;
            e.spawn.lower = e.spawn.upper = v[0] > 0 ? 1 / v[0] : 0;
        }
    } else if (key == L"Burst") {
        if (readNumbers(r, value, 1, 1, v))
            e.burst = v[0] > float(maxBurst) ? maxBurst : unsigned(v[0]);
    } else if (key == L"Size") {
        if (readNumbers(r, value, 1, 2, v))
            birthToDeath(e.sizeKeys, v[0], v[1]), r.sizeKeyed = true;
    } else if (key == L"Color") {
        if (readColours(r, value, 1, 2, c)) {
            const bool one = value.find(L',') == value.npos;
            birthToDeath(e.colourKeys, irr::video::SColor(c[0]),
                         irr::video::SColor(one ? c[0] & 0x00FFFFFFu : c[1])); // one colour fades out
            r.colourKeyed = true;
        }
    } else if (key == L"Drag") {
        if (readNumbers(r, value, 1, 1, v))
            e.drag = v[0];
    } else if (key == L"Gravity") {
        if (readNumbers(r, value, 3, 3, v, true))
            e.gravity.set(v[0], v[1], v[2]);
    } else {
        return editorKey(r, e, key, value);
    }
    return true;
}

void closeSystem(Reader& r)
{
    if (r.open && !r.skipping) {
        if (r.emitterCount == 0) {
            r.error("P013", L"Particle system '%ls' has no emitter", r.name);
        } else {
            r.table.emplace(r.name, std::move(r.system));
            if (r.names)
                r.names->push_back(r.name);
        }
    }
    r.open = r.skipping = false;
    r.system = fileEmitter();
    r.emitterCount = 0;
    r.tooManyKeys = r.tooManySubSystems = false;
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

void addEmitter(Reader& r, const std::wstring& label)
{
    if (r.emitterCount >= maxEmittersPerSystem) {
        r.error("P015", L"More than 16 emitters in '%ls'", r.name);
        return;
    }
    if (r.emitterCount++ > 0)
        r.system.emitters.push_back(fileEmitter());
    r.emitter().label = label;
    r.startEmitter();
}

void systemKey(Reader& r, const std::wstring& key, const std::wstring& value)
{
    if (key == L"Emitter") {
        addEmitter(r, value);
        return;
    }
    if (key == L"MaxParticles") {
        float v[1];
        if (readNumbers(r, value, 1, 1, v))
            r.system.maxParticles = v[0] < 1.f ? 1u : v[0] > 65535.f ? 65535u : unsigned(v[0]);
        return;
    }
    ParticleSystemDescriptor scratch; // keys before the first emitter are checked, then dropped
    Reader probe = r;                 // so that they leave no mark on the system either
    const bool before = r.emitterCount == 0;
    const bool known = before ? emitterKey(probe, scratch, key, value) : emitterKey(r, r.emitter(), key, value);
    if (!known)
        r.error("P003", L"Unrecognized key '%ls'", key);
    else if (before)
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

ParticleSystemDescriptor fileEmitter()
{
    ParticleSystemDescriptor e;
    e.streaming = false;
    e.spawn = {0, 0};
    e.life = {1, 1};
    e.speed = {0, 0};
    e.spread = 180;
    return e;
}

void readParticleDefinitions(KeyValueFile& lines, DefinitionTable& table, MaterialLookup requestMaterial,
                             void* context, std::vector<std::wstring>* names)
{
    Reader r(lines.fileName().c_str(), table, requestMaterial, context, names);
    r.system = fileEmitter();
    lines.forEachLine([&](const KeyValueLine& line) { readLine(r, lines, line); });
    if (r.open && !r.skipping) {
        r.line = r.openedAt;
        r.error("P014", L"Particle system '%ls' was not ended", r.name);
    }
    closeSystem(r);
}

} // namespace ps
