// The skin table and its file "Game Data/skin.txt": one element per line, cut from the texture of the last
// "Material" line.
#include "gui/skin_elements.h"

#include <irrlicht/SMaterial.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/data_discovery.h"
#include "foundation/colour_text.h"
#include "foundation/key_value_lines.h"
#include "foundation/log.h"
#include "foundation/skipped_lines.h"
#include "foundation/string_helpers.h"
#include "foundation/tokenizer.h"
#include "gui/gui_state.h"
#include "gui/skin_painter.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"

namespace Skin {

namespace {

std::unique_ptr<ISkinPainter> painter;
unsigned generation = 1;
// Elements a later line of their name pushed out of the table: other elements may still point to them.
std::vector<std::unique_ptr<Skinnable>> replaced;

} // namespace

ISkinPainter* currentSkinPainter() { return painter.get(); }
void setSkinPainter(std::unique_ptr<ISkinPainter> newPainter) { painter = std::move(newPainter); }
unsigned skinGeneration() { return generation; }

} // namespace Skin

namespace {

using Skin::Skinnable;
using Parts = std::vector<std::wstring>;

struct SkinLoad {
    bool useMaterials = false;
    irr::video::ITexture* texture = nullptr;
};

// Where a line came from, for its error line.
struct SkinLine {
    const char* file;
    int number;
};

// No texture is this large: a coordinate or size beyond it is a damaged or hostile line. Within it, the sums and
// differences the elements work out when they draw (source plus border, destination minus cap) stay far from
// int's limits.
constexpr long long skinValueLimit = 1 << 16;

// A whole number as the integer reader reads it (',' and '.' skipped, a leading '-'), refused with the file's line
// when it lies beyond the limit either way (or below `least`) instead of wrapping into some other value.
bool readBounded(const std::wstring& part, const SkinLine& at, int& out, long long least = -skinValueLimit)
{
    long long value = 0;
    bool negative = false;
    for (std::size_t i = 0; i < part.size() && value <= skinValueLimit; ++i) {
        const wchar_t c = part[i];
        if (c >= L'0' && c <= L'9')
            value = value * 10 + (c - L'0');
        else if (c == L'-' && i == 0)
            negative = true;
        else if (c != L',' && c != L'.')
            break;
    }
    if (negative)
        value = -value;
    if (value > skinValueLimit || value < least) {
        logDataError(at.file, at.number, "Sk001", "Value Out Of Range: '%ls' (%lld to %lld)", part.c_str(), least,
                     skinValueLimit);
        return false;
    }
    out = int(value);
    return true;
}

// The same for the fractions of a gradient: a number too long for a float reads as infinity.
bool readBounded(const std::wstring& part, const SkinLine& at, float& out)
{
    const float value = parseFloat(part);
    if (!(value >= -float(skinValueLimit) && value <= float(skinValueLimit))) {
        logDataError(at.file, at.number, "Sk001", "Value Out Of Range: '%ls' (%lld to %lld)", part.c_str(),
                     -skinValueLimit, skinValueLimit);
        return false;
    }
    out = value;
    return true;
}

// The parts from `first` on, each bounded; false (one error line) at the first beyond the limit.
template <class Number, std::size_t count>
bool readAllBounded(const Parts& v, std::size_t first, const SkinLine& at, Number (&out)[count])
{
    for (std::size_t i = 0; i < count; ++i)
        if (!readBounded(v[first + i], at, out[i]))
            return false;
    return true;
}

bool flag(const std::wstring& text)
{
    return text.size() == 4 && (text[0] | 0x20) == L't' && (text[1] | 0x20) == L'r' && (text[2] | 0x20) == L'u'
           && (text[3] | 0x20) == L'e';
}

bool rectOf(const Parts& v, const SkinLine& at, irr::core::recti& out)
{
    int c[4];
    if (!readAllBounded(v, 0, at, c))
        return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// Also used in place of a missing material: a texture the error material lacks is none.
irr::video::ITexture* textureNamed(const std::wstring& name, bool useMaterials)
{
    if (!useMaterials)
        return findTexture(name);
    const irr::video::SMaterial* material = findMaterial(name);
    return material ? material->getTexture(0) : nullptr;
}

void store(const std::wstring& name, Skinnable* element)
{
    auto [at, added] = guiState.skinTable.try_emplace(irr::core::stringw(name.c_str()), element);
    if (added)
        return;
    Skin::replaced.emplace_back(at->second);
    at->second = element;
}

const Skinnable* tableEntry(const std::wstring& name) { return findSkinnable(irr::core::stringw(name.c_str())); }

Skinnable* makeArea(const Parts& v, const SkinLine& at)
{
    if (v.size() < 6) {
        logError("Skin Error: Invalid argument list for area.\n");
        return nullptr;
    }
    irr::core::recti source;
    int border = 0;
    if (!rectOf(v, at, source) || !readBounded(v[4], at, border, 0))
        return nullptr;
    auto* area = new Skin::SkinnedArea;
    area->source = source;
    area->border = unsigned(border);
    area->fillCentre = flag(v[5]);
    area->stretchX = v.size() > 6 && flag(v[6]);
    area->stretchY = v.size() > 7 && flag(v[7]);
    return area;
}

template <class Strip, bool horizontal>
Skinnable* makeStrip(const Parts& v, const SkinLine& at)
{
    if (v.size() < 5) {
        logError("Skin Error: Invalid argument list for area.\n");
        return nullptr;
    }
    int values[5];
    if (!readAllBounded(v, 0, at, values))
        return nullptr;
    const auto [x1, y1, x2, y2, c] = values;
    auto* strip = new Strip;
    strip->stretch = v.size() < 6 || flag(v[5]);
    if (horizontal) {
        strip->startCap = {x1, y1, x1 + c, y2};
        strip->middle = {x1 + c, y1, x2 - c, y2};
        strip->endCap = {x2 - c, y1, x2, y2};
    } else {
        strip->startCap = {x1, y1, x2, y1 + c};
        strip->middle = {x1, y1 + c, x2, y2 - c};
        strip->endCap = {x1, y2 - c, x2, y2};
    }
    return strip;
}

Skinnable* makeImage(const Parts& v, const SkinLine& at)
{
    if (v.size() < 4) {
        logError("Skin Error: Invalid argument list for image.\n");
        return nullptr;
    }
    irr::core::recti source;
    if (!rectOf(v, at, source))
        return nullptr;
    auto* image = new Skin::SkinnedImage;
    image->source = source;
    return image;
}

Skinnable* makeWindow(const Parts& v, const SkinLine& at)
{
    if (v.size() != 6) {
        logError("Skin Error: Invalid argument list for window.\n");
        return nullptr;
    }
    int titleHeight = 0, bodyTop = 0, inset = 0;
    if (!readBounded(v[1], at, titleHeight) || !readBounded(v[3], at, bodyTop) || !readBounded(v[5], at, inset))
        return nullptr;
    auto* window = new Skin::SkinnedWindow;
    window->title = tableEntry(v[0]);
    window->titleHeight = titleHeight;
    window->body = tableEntry(v[2]);
    window->bodyTop = bodyTop;
    window->background = tableEntry(v[4]);
    window->backgroundInset = inset;
    return window;
}

Skinnable* makeVector(const Parts& v, const SkinLine&)
{
    auto* vector = new Skin::SkinnedVector;
    for (const std::wstring& name : v)
        if (const Skinnable* item = tableEntry(name))
            vector->items.push_back(item); // an undefined name moves the later items up
    return vector;
}

Skinnable* makeGradient(const Parts& v, const SkinLine& line)
{
    if (v.size() != 9 && v.size() != 10) {
        logError("Skin Error: Invalid argument list for gradient.\n");
        return nullptr;
    }
    const std::size_t at = v.size() == 10 ? 1 : 0;
    float corners[4];
    if (!readAllBounded(v, at, line, corners))
        return nullptr;
    auto* gradient = new Skin::SkinnedGradient;
    if (at == 1)
        gradient->base = tableEntry(v[0]);
    gradient->x1 = corners[0];
    gradient->y1 = corners[1];
    gradient->x2 = corners[2];
    gradient->y2 = corners[3];
    gradient->placement = parseInt(v[at + 4]);
    for (int c = 0; c < 4; ++c)
        gradient->colours[c].color = hexToColor(v[at + 5 + std::size_t(c)]);
    return gradient;
}

struct LineKind {
    std::wstring_view word;
    Skinnable* (*make)(const Parts& values, const SkinLine& at);
    bool takesTexture;
};

const LineKind lineKinds[] = {
    {L"Area", makeArea, true},
    {L"Horiz", makeStrip<Skin::SkinnedHoriz, true>, true},
    {L"Vert", makeStrip<Skin::SkinnedVert, false>, true},
    {L"Image", makeImage, true},
    {L"Window", makeWindow, false},
    {L"Vector", makeVector, false},
    {L"Gradient", makeGradient, false},
};

// False for a line that is no skin line at all (no 'kind name: values', or a kind no table row knows), which the
// file's loader counts; a known kind with bad values says why itself.
bool readLine(const KeyValueLine& line, SkinLoad& load)
{
    const std::wstring& key = line.key;
    const std::wstring& value = line.value;
    if (!line.keyed || key.empty() || value.empty())
        return false;
    const SkinLine at{line.file, line.line};
    const std::size_t blank = key.find(L' ');
    const std::wstring_view kind = std::wstring_view(key).substr(0, blank);
    if (kind == L"Material") {
        load.texture = textureNamed(value, load.useMaterials);
        return true;
    }
    // A kind without a name would be stored under the empty name, which no one can look up: skipped.
    if (blank == std::wstring::npos)
        return true;
    const std::wstring name = key.substr(blank + 1);
    for (const LineKind& k : lineKinds) {
        if (k.word != kind)
            continue;
        Parts values;
        splitString(value, L',', values);
        Skinnable* element = k.make(values, at);
        if (!element)
            return true;
        if (k.takesTexture)
            element->texture = load.texture;
        store(name, element);
        return true;
    }
    return false;
}

} // namespace

const Skinnable* findSkinnable(const irr::core::stringw& name)
{
    const auto at = guiState.skinTable.find(name);
    return at == guiState.skinTable.end() ? nullptr : at->second;
}

const Skinnable* findSkinnableOrDefault(const irr::core::stringw& name)
{
    const Skinnable* found = findSkinnable(name);
    return found ? found : guiState.defaultSkinnable;
}

void loadSkinFile(const char* path, const bool useMaterials)
{
    KeyValueFile lines;
    if (!path)
        return;
    if (!lines.read(path)) {
        reportUnreadableFile(path, "SK002", "the interface keeps its plain look");
        return;
    }
    // The old default may still be drawn by an element that took it: it goes with the next clear.
    if (guiState.defaultSkinnable)
        Skin::replaced.emplace_back(guiState.defaultSkinnable);
    guiState.defaultSkinnable = new Skinnable;
    SkinLoad load;
    load.useMaterials = useMaterials;
    SkippedLines skipped(path, "SK001"); // random bytes or another kind of file: one line, not silence
    lines.forEachLine([&](const KeyValueLine& line) {
        if (!readLine(line, load))
            skipped.skip(line.line);
    });
    skipped.report("skin lines ('Kind name: values')");
}

void clearSkins()
{
    for (auto& [name, element] : guiState.skinTable)
        delete element;
    guiState.skinTable.clear();
    Skin::replaced.clear();
    delete guiState.defaultSkinnable;
    guiState.defaultSkinnable = nullptr;
    ++Skin::generation;
}

void loadSessionSkin() { loadSkinFile(resolveDataPath("Game Data/skin.txt").c_str(), true); }

void loadMenuSkin()
{
    // Registered once per menu; a session's unload removes the registry's textures, the menu puts it back.
    irr::video::ITexture* atlas = loadTextureWithinBudget("Images/GUI/gui_skin.png");
    if (atlas)
        renderState.resources.textures.insertOrFind(L"gui_skin") = atlas;
    loadSkinFile("Game Data/skin.txt", false);
}

void unloadMenuSkin() { clearSkins(); }
