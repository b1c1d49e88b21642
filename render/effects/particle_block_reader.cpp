// The lines of a model's "ParticleSystem" block: source headers and each source's keys, with their messages.
#include <irrlicht/irrlicht.h>

#include "foundation/colour_text.h"
#include "foundation/key_value_lines.h"
#include "foundation/log.h"
#include "foundation/string_helpers.h"
#include "foundation/tokenizer.h"
#include "render/effects/internal/model_particle_sys.h"
#include "render/resources/resource_registry.h"

using namespace irr;

namespace {

// Turns the text of a particle system block into sources, line by line. `read` hands each line to
// `readLine`, which offers it to the newest source through `readKey` and tries it as a header only
// when that source does not know the key. A key therefore belongs to the last header above it, and
// the order of lines matters. A value with the wrong number of parts is logged and the field keeps
// what it had, so a bad line costs one setting and not the whole source.
std::vector<std::wstring> parts(const std::wstring& value)
{
    std::vector<std::wstring> out;
    splitString(value, L',', out);
    return out;
}

// `out` is written only when there are exactly three parts: "1,2" returns false and leaves the old
// vector. The callers log the message, as they know the key.
bool readVector(const std::wstring& value, core::vector3df& out)
{
    const std::vector<std::wstring> p = parts(value);
    if (p.size() != 3)
        return false;
    out.set(parseFloat(p[0]), parseFloat(p[1]), parseFloat(p[2]));
    return true;
}

// The registry's material, or its error material (stored all the same) with a warning naming the code.
const video::SMaterial* material(const std::wstring& name, const char* file, int line, const char* code)
{
    const video::SMaterial* found = findMaterial(name);
    // A failed lookup shows only as the address of the error material, hence the comparison of
    // pointers.
    if (found == errorMaterial())
        logDataWarning(file, line, code, "Material \"%ls\" not loaded\n", name.c_str());
    return found;
}

// A colour; false with the code's line when it cannot be read.
bool readColour(const std::wstring& text, video::SColor& out, const char* file, int line, const char* what)
{
    try {
        uint32_t value = 0;
        parseColorText(text, value);
        // Reached only when the parse did not throw, so a bad text leaves `out` as it was.
        out.color = value;
        return true;
    } catch (const ColorTextError& e) {
        logDataLine(DataLineLevel::error, file, line, "error %s %s\n", what, e.what());
        return false;
    }
}

// One part sets both ends, two set birth and death: "4" keeps the size at 4, while "4,0" shrinks
// the particle to nothing over its life.
void streamerSize(gfxParticleStreamer& s, const std::wstring& value, const char* file, int line)
{
    const std::vector<std::wstring> p = parts(value);
    if (p.size() == 1) {
        s.look.sizeAtBirth = s.look.sizeAtDeath = parseFloat(p[0]);
    } else if (p.size() == 2) {
        s.look.sizeAtBirth = parseFloat(p[0]);
        s.look.sizeAtDeath = parseFloat(p[1]);
    } else {
        logDataError(file, line, "PS002", "Particle Streamer size requires Size or Start,End\n");
    }
}

void streamerColour(gfxParticleStreamer& s, const std::wstring& value, const char* file, int line)
{
    const std::vector<std::wstring> p = parts(value);
    if (p.size() != 1 && p.size() != 2) {
        logDataError(file, line, "PS003", "Particle Streamer color requires Color or Start,End\n");
        return;
    }
    // Both colours are read into locals first, so that a bad second one does not leave the
    // streamer with half of the change.
    video::SColor birth, death;
    const char* what = "PS004: Particle Streamer color";
    // With a single part, `back()` is `p[0]` again and both ends get the same colour. If it is
    // bad, the `||` stops after the first read and the message comes once.
    if (!readColour(p[0], birth, file, line, what) || !readColour(p.back(), death, file, line, what))
        return;
    s.look.colourAtBirth = birth;
    s.look.colourAtDeath = death;
}

void beamMaterials(gfxStaticBeam& b, const std::wstring& value, const char* file, int line)
{
    const std::vector<std::wstring> p = parts(value);
    if (p.size() == 2) {
        b.secondMaterial = material(p[1], file, line, "SB003"); // the second is looked up first
        b.firstMaterial = material(p[0], file, line, "SB003");
    } else if (p.size() == 1) {
        // The second material stays as it was: after "a,b", a later line "c" gives c with b.
        b.firstMaterial = material(p[0], file, line, "SB003");
    } else {
        logDataError(file, line, "SB005", "Material key requires 1 or 2 materials separated by a comma\n");
    }
}

// Null means that the key is no header. The match is exact, including case. Past the cap
// `readLine` calls this only to recognise headers, and the source made is thrown away at once.
std::unique_ptr<gfxSource> sourceOfHeader(const std::wstring& key)
{
    if (key == L"ParticleStreamer")
        return std::make_unique<gfxParticleStreamer>();
    if (key == L"StaticBeam")
        return std::make_unique<gfxStaticBeam>();
    if (key == L"Engine")
        return std::make_unique<gfxEngine>();
    return nullptr;
}

} // namespace

// No key here may be spelled like a source header: `readLine` asks the current source first, so
// such a key would swallow the header and the next source would never start.
bool gfxParticleStreamer::readKey(const std::wstring& key, const std::wstring& value, const char* file, int line)
{
    if (key == L"Position" || key == L"Velocity") {
        if (!readVector(value, key == L"Position" ? position : velocity))
            logDataError(file, line, "PS001", "Vectors require X,Y,Z format (for key \"%ls\")\n", key.c_str());
    } else if (key == L"Material") {
        look.material = material(value, file, line, "PS005");
    } else if (key == L"Rate") {
        // The rate is in particles per second: 4 gives a period of 0.25. A rate of 0 or less keeps
        // the earlier period, which is 0 in a new streamer and means one particle per animation
        // step.
        const float rate = parseFloat(value);
        if (rate > 0)
            period = 1.f / rate;
        else
            logDataWarning(file, line, "PS006", "Rate must be greater than 0\n");
    } else if (key == L"Life") {
        // Taken unchecked; with a life of 0 or less, each particle ends at its first update.
        look.life = parseFloat(value);
    } else if (key == L"Size") {
        streamerSize(*this, value, file, line);
    } else if (key == L"Color") {
        streamerColour(*this, value, file, line);
    } else {
        return false;
    }
    return true;
}

// Engine blocks are read here too, since `gfxEngine` does not override this, so their messages
// carry the same SB codes.
bool gfxStaticBeam::readKey(const std::wstring& key, const std::wstring& value, const char* file, int line)
{
    if (key == L"Color") {
        readColour(value, colour, file, line, "SB001: Static Beam color");
    } else if (key == L"Start" || key == L"End") {
        if (!readVector(value, key == L"Start" ? start : end))
            logDataError(file, line, "SB002", "Vectors require X,Y,Z format (for key \"%ls\")\n", key.c_str());
    } else if (key == L"Material") {
        beamMaterials(*this, value, file, line);
    } else if (key == L"Width") {
        width = parseFloat(value);
        // Only a warning: the 0 is already stored and the beam is still made.
        if (width == 0)
            logDataWarning(file, line, "SB004", "A width of 0 will not render\n");
    } else {
        return false;
    }
    return true;
}

// No model of ours has more than a few sources. Each makes nodes on every mesh node of its model and works on every
// animation step, so a block of endless headers (a damaged or hostile file) would stall every frame: the cap.
void model_particle_sys::read(KeyValueFile& lines)
{
    Dropped dropped;
    lines.forEachBlockLine(L"EndParticleSystem", [&](const KeyValueLine& line) { readLine(line, dropped); });
    // One message stands for the whole block, at the line of the first header passed over: 70
    // headers in a new system give a count of 6.
    if (dropped.count > 0)
        logDataError(lines.fileName().c_str(), dropped.firstLine, "MPS002",
                     "More than %zu sources in one particle system: %i passed over with their lines", maxSources,
                     dropped.count);
}

// A line without ':' other than the end line is passed over.
void model_particle_sys::readLine(const KeyValueLine& line, Dropped& dropped)
{
    if (!line.keyed)
        return;
    // Lines past the cap are not checked, so an unknown key among them brings no message.
    if (dropped.count > 0) { // past the cap: each header is one more source dropped, other lines are its keys
        if (sourceOfHeader(line.key))
            ++dropped.count;
        return;
    }
    const std::wstring& key = line.key;
    // Before the first header there is no source to ask, so a stray key falls through to the error
    // at the end.
    if (!sources.empty() && sources.back()->readKey(key, line.value, line.file, line.line))
        return;
    if (std::unique_ptr<gfxSource> source = sourceOfHeader(key)) {
        if (sources.size() < maxSources) {
            sources.push_back(std::move(source));
        } else {
            // A count above 0 is also the switch that makes the following lines of the block be
            // skipped; otherwise the dropped source's keys would go to the last source kept and
            // overwrite its settings.
            dropped.count = 1;
            dropped.firstLine = line.line;
        }
        return;
    }
    logDataError(line.file, line.line, "MPS001", "Unrecognized key \"%ls\"\n", key.c_str());
}
