// Shader variables: reading a Variable line, and sending the values on each draw.
#include "render/resources/internal/shader_desc.h"

// Turns the Variable lines of a shader description into ShaderVal records, and on each draw sends
// their current values to the bound GLSL program. parseShaderVariable chooses a parser by the type
// word; the parsers store a kind, with literal numbers where there are some, or throw a
// runtime_error on bad text. When the driver draws, OnSetConstants gathers time, camera and node,
// and setConstants finds each uniform's location once before sendValue works out its value from
// the kind. Locations stay stored in the variables until forgetLookups. The define must stand
// before the GL headers, or they do not declare the glUniform functions.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <irrlicht/irrlicht.h>

#include <stdexcept>

#include "foundation/log.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "foundation/tokenizer.h"
#include "render/render_state.h"
#include "render/nodes/internal/node_user_settings.h"
#include "render/objects/render_state.h"
#include "render/orbit_camera.h"

using namespace irr;

namespace {

// Marked noreturn so that a function may end in a call to it, as parseVectorSource does, without a
// return value.
[[noreturn]] void fail(const char* text) { throw std::runtime_error(text); }

// Splits at every separator; parts are neither trimmed nor dropped ("0, 1" gives "0" and " 1").
std::vector<std::wstring> splitEvery(const std::wstring& text, wchar_t separator)
{
    // Starts with one empty part, so even an empty text gives a list whose parts[0] can be read.
    std::vector<std::wstring> parts(1);
    for (wchar_t c : text)
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    return parts;
}

// Tests which characters occur, not whether they form a number: "-0.5" passes, "up" does not, and
// an empty text passes. It decides between a literal and a source word.
bool isNumberText(const std::wstring& text) { return text.find_first_not_of(L"0123456789+-.") == std::wstring::npos; }

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// "type name" before the first '=', the value text after it.
void splitShaderVariable(const std::wstring& value, std::wstring& type, std::wstring& name, std::wstring& text)
{
    // "vec3 tint = 1,0,0" gives "vec3", "tint" and "1,0,0". With no '=' the whole line is the head
    // and the value text is empty.
    const size_t equals = value.find(L'=');
    const std::wstring head(trimBlanks(std::wstring_view(value).substr(0, equals)));
    text = equals == std::wstring::npos ? std::wstring() : std::wstring(trimBlanks(value.substr(equals + 1)));
    size_t end = 0;
    while (end < head.size() && !isBlank(head[end]))
        ++end;
    type = head.substr(0, end);
    while (end < head.size() && isBlank(head[end]))
        ++end;
    // Everything after the first run of blanks belongs to the name, inner blanks included.
    name = head.substr(end);
    if (type.empty() || name.empty())
        fail("Shader variables require a \"type name\" portion");
}

int countAfter(const std::wstring& type, size_t prefix, int plain)
{
    // The digits after the prefix are the count, and a bare type takes the default: "tex4" gives
    // 4, "tex" gives 1, "vec" gives 3.
    return type.size() == prefix ? plain : parseInt(std::wstring_view(type).substr(prefix));
}

bool parseTextures(const std::wstring& type, const std::wstring& text, ShaderDesc::ShaderVal& out)
{
    const int count = countAfter(type, 3, 1);
    // sendValue copies the indices into an array of four, so this limit must hold for every record
    // of this kind.
    if (count > 4)
        fail("Only four texture indices in a single array supported");
    const std::vector<std::wstring> parts = splitEvery(text, L',');
    if (int(parts.size()) != count)
        fail("tex[1-4] variables must have as many vaues defined as indicated");
    if (count < 1)
        return false;
    out.kind = ShaderDesc::textures;
    out.count = count;
    // "tex2 maps = 0,1" stores the words 0 and 1 with a count of 2.
    for (int i = 0; i < count; ++i)
        out.values.words[i] = parseUnsigned(parts[i]);
    return true;
}

// A word that stands for a vector filled in at draw time, with the component count its type must
// declare and the message thrown when it does not.
struct VectorSource {
    const wchar_t* word;
    int kind;
    int size;
    const char* wrongSize;
};
// The number in an empire word is one higher than its offset: empire3_color is empireRingColor +
// 2, which sendSystemValue turns back into rings[2].
const VectorSource vectorSources[] = {{L"up", ShaderDesc::up, 3, "Up Vectors are vec3 types"},
    {L"empire_color", ShaderDesc::empireColor, 3, "empire_color must be a vec3"},
    {L"empire1_color", ShaderDesc::empireRingColor + 0, 3, "empire1_color must be a vec3"},
    {L"empire2_color", ShaderDesc::empireRingColor + 1, 3, "empire2_color must be a vec3"},
    {L"empire3_color", ShaderDesc::empireRingColor + 2, 3, "empire3_color must be a vec3"},
    {L"empire4_color", ShaderDesc::empireRingColor + 3, 3, "empire4_color must be a vec3"},
    {L"plane_color", ShaderDesc::planeColor, 3, "plane_color must be a vec3"},
    {L"glow_color", ShaderDesc::glowColor, 4, "glow_color must be a vec4"}};

bool parseVectorSource(int size, const std::vector<std::wstring>& parts, ShaderDesc::ShaderVal& out)
{
    if (parts[0] == L"state") {
        if (parts.size() != 2)
            fail("State sources must be named, and must not contain spaces");
        if (size != 4)
            fail("State sources are vec4 types");
        out.kind = ShaderDesc::state;
        // The name is kept exactly as split, and its value is looked up on each draw: "state,heat"
        // asks the drawn node's state for "heat".
        out.stateName = parts[1];
        return true;
    }
    for (const VectorSource& source : vectorSources)
        if (parts[0] == source.word) {
            if (size != source.size)
                fail(source.wrongSize);
            // No count is stored for a source; the sending code uses a fixed component count for
            // each kind, which is why the declared size is checked here.
            out.kind = source.kind;
            return true;
        }
    fail("Unrecognized vector value");
}

bool parseVector(const std::wstring& type, const std::wstring& text, ShaderDesc::ShaderVal& out)
{
    const int size = countAfter(type, 3, 3);
    if (size > 4)
        fail("Only up to four-dimensional vectors supported");
    const std::vector<std::wstring> parts = splitEvery(text, L',');
    // The first part alone decides: a word there makes the whole value a source, a number makes it
    // a list of literals.
    if (!isNumberText(parts[0]))
        return parseVectorSource(size, parts, out);
    if (int(parts.size()) != size)
        fail("vec[1-4] variables must have as many vaues defined as indicated (default 3)");
    if (size < 1)
        return false;
    out.kind = ShaderDesc::literal;
    out.count = size;
    for (int i = 0; i < size; ++i)
        out.values.floats[i] = parseFloat(parts[i]);
    return true;
}

struct FloatSource {
    const wchar_t* word;
    int kind;
};
// Words that stand alone as a float's value. The cycle words are missing here because they need a
// period after them, and parseFloatVariable handles them separately.
const FloatSource floatSources[] = {{L"time", ShaderDesc::timeMs}, {L"time_second", ShaderDesc::timeSecond},
    {L"obj_rand", ShaderDesc::objRand}, {L"obj_radius", ShaderDesc::objRadius},
    {L"obj_under_attack", ShaderDesc::objUnderAttack}, {L"system_dist", ShaderDesc::systemDist},
    {L"system_visible", ShaderDesc::systemVisible}, {L"empire1_strength", ShaderDesc::empireStrength + 0},
    {L"empire2_strength", ShaderDesc::empireStrength + 1}, {L"empire3_strength", ShaderDesc::empireStrength + 2},
    {L"empire4_strength", ShaderDesc::empireStrength + 3}, {L"empire1_startrad", ShaderDesc::empireStartRad + 0},
    {L"empire2_startrad", ShaderDesc::empireStartRad + 1}, {L"empire3_startrad", ShaderDesc::empireStartRad + 2},
    {L"empire4_startrad", ShaderDesc::empireStartRad + 3}, {L"empire1_endrad", ShaderDesc::empireEndRad + 0},
    {L"empire2_endrad", ShaderDesc::empireEndRad + 1}, {L"empire3_endrad", ShaderDesc::empireEndRad + 2},
    {L"empire4_endrad", ShaderDesc::empireEndRad + 3}};

// A cycle length, truncated toward zero; a negative one counts as 0 (which sends 0).
uint32_t cycleMilliseconds(float value) { return value > 0 ? uint32_t(value) : 0; }

bool parseFloatVariable(const std::wstring& text, ShaderDesc::ShaderVal& out)
{
    std::vector<std::wstring> tokens;
    tokenizeLine(text, tokens, 0);
    if (tokens.size() == 1 && !isNumberText(tokens[0])) {
        for (const FloatSource& source : floatSources)
            if (tokens[0] == source.word) {
                out.kind = source.kind;
                return true;
            }
        fail("Unrecognized floating point value");
    }
    if (tokens.size() == 1) {
        out.kind = ShaderDesc::literal;
        out.count = 1;
        out.values.floats[0] = parseFloat(tokens[0]);
        return true;
    }
    // A value with no tokens at all is refused here as well, not just one with three or more.
    if (tokens.size() != 2)
        fail("Too many values for float data type");
    const float period = parseFloat(tokens[1]);
    if (tokens[0] == L"time_cycle" || tokens[0] == L"real_time_cycle") {
        out.kind = tokens[0] == L"time_cycle" ? ShaderDesc::timeCycle : ShaderDesc::realTimeCycle;
        // The period is given in seconds but stored in milliseconds, the unit of the clocks:
        // "time_cycle 2.5" stores 2500, the same as "time_cycle_ms 2500".
        out.values.words[0] = cycleMilliseconds(period * 1000.f);
    } else if (tokens[0] == L"time_cycle_ms") {
        out.kind = ShaderDesc::timeCycle;
        out.values.words[0] = cycleMilliseconds(period);
    } else {
        fail("Unrecognized floating point value type");
    }
    return true;
}

} // namespace

bool parseShaderVariable(const std::wstring& value, ShaderDesc::ShaderVal& out)
{
    std::wstring type, name, text;
    splitShaderVariable(value, type, name, text);
    // Set before the type is examined, so the name is filled in even when the function returns
    // false.
    out.name = toNarrow(name);
    // A search from position 0 is a prefix test, so "tex" and "tex2" both match. "float" below
    // must match in full.
    if (type.rfind(L"tex", 0) == 0)
        return parseTextures(type, text, out);
    if (type.rfind(L"vec", 0) == 0)
        return parseVector(type, text, out);
    if (type == L"float")
        return parseFloatVariable(text, out);
    return false; // mat4 and the like: not ours to send
}

// Derives a number from the node's address, so a node gets the same value on each draw without
// storing it. The result is at least 0 and below 1.
float objectRandom(const void* node)
{
    uint32_t n = uint32_t(reinterpret_cast<uintptr_t>(node)) / 224u;
    // Spreads neighbouring quotients apart by moving odd ones half the range up, and those with
    // the second bit set a quarter: 4 gives 0.0002, 5 gives 0.5003 and 3 gives 0.7502. Adding 8192
    // leaves the low bits alone, so the second test still sees the original one.
    if (n & 1u)
        n += 8192;
    if (n & 2u)
        n += 4096;
    return float(n & 16383u) / 16384.f;
}

// Locations belong to one linked program and mean nothing in another. After this the next draw
// looks each name up again, and reports a missing one again.
void ShaderDesc::forgetLookups()
{
    for (ShaderVal& v : variables) {
        v.lookedUp = false;
        v.index = -1;
    }
}

namespace {

// The fraction of the cycle reached at `now`; a 0 ms cycle sends 0 rather than divide by zero.
float cycleFraction(uint32_t now, uint32_t cycle) { return cycle ? float(now % cycle) / float(cycle) : 0.f; }

void sendColour(IShaderConstants& out, int index, uint32_t argb, int channels)
{
    // Reorders 0xAARRGGBB into red, green, blue, alpha from 0 to 1: 0xFF8000FF becomes 0.502, 0,
    // 1, 1. With 3 channels alpha is left out.
    const float rgba[4] = {float((argb >> 16) & 0xFF) / 255.f, float((argb >> 8) & 0xFF) / 255.f,
                           float(argb & 0xFF) / 255.f, float(argb >> 24) / 255.f};
    out.setFloats(index, rgba, channels);
}

// The values a system's render state carries: rings, plane and glow colours, visibility, distance.
bool sendSystemValue(IShaderConstants& out, const ShaderDesc::ShaderVal& v, SystemRenderStateAccess& system)
{
    const int k = v.kind;
    float value = 0;
    if (k == ShaderDesc::planeColor || k == ShaderDesc::glowColor) {
        sendColour(out, v.index, k == ShaderDesc::planeColor ? system.planeColour : system.glowColour,
                   k == ShaderDesc::planeColor ? 3 : 4);
        return true;
    }
    if (k >= ShaderDesc::empireRingColor && k < ShaderDesc::empireRingColor + 4) {
        sendColour(out, v.index, system.rings[k - ShaderDesc::empireRingColor].colour, 3);
        return true;
    }
    // These tests rely on the kinds lying in runs of four, in the order strength, start, end, ring
    // colour. The offset in the run is the ring's index, so empireStartRad + 2 reads
    // rings[2].startAngle. A kind inserted between them would break the indexing.
    if (k >= ShaderDesc::empireStrength && k < ShaderDesc::empireStartRad)
        value = system.rings[k - ShaderDesc::empireStrength].strength;
    else if (k >= ShaderDesc::empireStartRad && k < ShaderDesc::empireEndRad)
        value = system.rings[k - ShaderDesc::empireStartRad].startAngle;
    else if (k >= ShaderDesc::empireEndRad && k < ShaderDesc::empireRingColor)
        value = system.rings[k - ShaderDesc::empireEndRad].endAngle;
    else if (k == ShaderDesc::systemVisible)
        value = system.systemVisible;
    else if (k == ShaderDesc::systemDist)
        value = system.systemDistance;
    else
        return false;
    out.setFloats(v.index, &value, 1);
    return true;
}

// The values read from the drawn node's render state. A draw without a node or a state sends nothing for them;
// the next draw tries again.
void sendStateValue(IShaderConstants& out, const ShaderDesc::ShaderVal& v, irr::scene::ISceneNode* node)
{
    CObjectRenderStateAccess* state = node ? renderStateOf(node) : nullptr;
    // Nothing is sent, so the uniform keeps the value last set in that program.
    if (!state)
        return;
    if (v.kind == ShaderDesc::state) {
        const CObjectRenderStateAccess::Values values = state->getNamedValue(v.stateName);
        out.setFloats(v.index, values.data(), 4);
    } else if (v.kind == ShaderDesc::empireColor) {
        out.setFloats(v.index, state->getOwnerColour().data(), 3);
    } else if (v.kind == ShaderDesc::objRadius || v.kind == ShaderDesc::objUnderAttack) {
        const float value = v.kind == ShaderDesc::objRadius ? state->objectRadius() : state->underAttackValue();
        out.setFloats(v.index, &value, 1);
    } else if (auto* system = dynamic_cast<SystemRenderStateAccess*>(state)) {
        // Ring, plane, glow and distance values exist only in a system's state; for a node with
        // another kind of state nothing is sent.
        sendSystemValue(out, v, *system);
    }
}

void sendValue(IShaderConstants& out, const ShaderDesc::ShaderVal& v, const ShaderInputs& in)
{
    float value = 0;
    switch (v.kind) {
    case ShaderDesc::literal:
        out.setFloats(v.index, v.values.floats, v.count);
        return;
    case ShaderDesc::textures: {
        int layers[4];
        // Stored as unsigned words, but samplers are set through integer uniforms, hence the copy.
        for (int i = 0; i < v.count; ++i)
            layers[i] = int(v.values.words[i]);
        out.setInts(v.index, layers, v.count);
        return;
    }
    case ShaderDesc::timeMs: value = float(in.time); break;
    // The part of the current second that has passed: 12345 ms sends 0.345.
    case ShaderDesc::timeSecond: value = float(in.time % 1000) / 1000.f; break;
    // At 5300 ms a cycle of 2000 ms sends 1300 / 2000 = 0.65. The real-time form below does the
    // same with the other clock.
    case ShaderDesc::timeCycle: value = cycleFraction(in.time, v.values.words[0]); break;
    case ShaderDesc::realTimeCycle: value = cycleFraction(in.realTime, v.values.words[0]); break;
    case ShaderDesc::up: {
        const float up[3] = {in.up.X, in.up.Y, in.up.Z};
        out.setFloats(v.index, up, 3);
        return;
    }
    case ShaderDesc::objRand:
        // Without a node there is no address to derive a number from, so the uniform is left as it
        // is.
        if (!in.node)
            return;
        value = objectRandom(in.node);
        break;
    // The kinds not handled above depend on the drawn node's render state, which may be absent, so
    // they send for themselves or not at all.
    default:
        sendStateValue(out, v, in.node);
        return;
    }
    out.setFloats(v.index, &value, 1);
}

} // namespace

void ShaderDesc::setConstants(IShaderConstants& out, const ShaderInputs& in)
{
    for (ShaderVal& v : variables) {
        if (!v.lookedUp) {
            v.index = out.findConstant(v.name.c_str());
            if (v.index < 0) {
                // -2 marks a name that was looked for and not found, -1 one not yet looked up.
                // Since lookedUp is set either way, the error is logged once rather than on each
                // draw. GL also reports no location for a uniform that is declared but not used by
                // the program.
                v.index = -2;
                logError("Unable to locate shader constant \"%s\" in shader \"%s\"\n", v.name.c_str(), name.c_str());
            }
            v.lookedUp = true;
        }
        if (v.index >= 0)
            sendValue(out, v, in);
    }
}

namespace {

// The GLSL program the driver has just bound for this draw (main thread, inside the driver's draw).
class GlslConstants : public IShaderConstants {
public:
    int findConstant(const char* constant) override
    {
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        // With no program bound there is nothing to query, and -1 reads as not found.
        return program ? int(glGetUniformLocation(GLuint(program), constant)) : -1;
    }
    // Here `count` is the number of components of a single vector, so it selects the GL call. The
    // parsers let through at most 4; other counts send nothing.
    void setFloats(int index, const float* values, int count) override
    {
        switch (count) {
        case 1: glUniform1fv(index, 1, values); break;
        case 2: glUniform2fv(index, 1, values); break;
        case 3: glUniform3fv(index, 1, values); break;
        case 4: glUniform4fv(index, 1, values); break;
        default: break;
        }
    }
    // Here `count` is the number of array elements, so "tex2" fills a sampler array of two.
    void setInts(int index, const int* values, int count) override { glUniform1iv(index, count, values); }
};

} // namespace

void ShaderDesc::OnSetConstants(video::IMaterialRendererServices*, s32)
{
    // The values go straight to GL rather than through the services argument, so this has to run
    // while the material's program is the bound one.
    GlslConstants out;
    ShaderInputs in;
    // The engine's timer, which can be stopped or run at another speed, drives time, time_second
    // and time_cycle; real_time_cycle uses the frame's real time instead. Without a timer the time
    // is 0.
    in.time = renderState.device.timer ? renderState.device.timer->getTime() : 0;
    in.realTime = renderState.frameRealTime;
    in.up = renderState.orbitCamera.up;
    in.node = scene::nodeBeingDrawn();
    setConstants(out, in);
}
