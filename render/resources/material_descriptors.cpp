// "materials.txt": named engine materials (render mode, texture layers, colours, flags), named GUI sprite banks, and
// a small preprocessor that picks lines by the machine's settings and includes other material files.
#include "foundation/foundation_state.h"
#include "render/resources/internal/descriptor_loaders.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "app/config_settings.h"
#include "app/loading_screen.h"
#include "app/process_state.h"
#include "foundation/colour_text.h"
#include "foundation/key_value_lines.h"
#include "foundation/log.h"
#include "foundation/string_helpers.h"
#include "foundation/system_lock.h"
#include "foundation/text_convert.h"
#include "foundation/tokenizer.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"
#include "render/resources/sprite_banks.h"
#include "render/resources/texture_queue.h"

using namespace irr;

namespace {

// An include nests at most this deep: a file that includes itself must not overflow the stack.
constexpr int includeDepthLimit = 8;
// Pixel budget while "#forceHighQTextures on" holds; "off" or the end of the file brings back
// budgetAtStart.
constexpr unsigned forcedPixelBudget = 104857600;
constexpr int loadAtOnce = 4; // the defer priority of a texture that is not deferred

// One open "#if" block. `active` says whether lines of the branch being read take effect, `taken`
// whether later branches are barred.
struct Condition {
    bool active;
    bool taken; // a branch of this "#if" has run (or none may: its parent is inactive)
};

// Reading state of one file. An include gets an instance of its own, so an open material, a defer
// priority or a condition does not pass between the two files, and the including file resumes with
// its own target. At most one of `current` and `bank` is set; with neither, keys are dropped.
struct MaterialFile {
    std::string path;
    std::string baseFolder;               // the parent of the file's folder: texture paths start there
    std::string folder;                   // the file's own folder: included paths start there
    video::SMaterial* current = nullptr;  // the target of material keys; none after a duplicate
    gui::IGUISpriteBank* bank = nullptr;  // the target of sprite-bank keys
    int defer = loadAtOnce;
    std::vector<Condition> conditions;
    // Read in beginFile, before a directive of this file can change the budget.
    unsigned budgetAtStart = 0;
    bool budgetForced = false;
    bool mipMapDefault = true;
    int line = 0;
    int depth = 0;

    // Looking at the innermost block is enough: ifDirective pushes an inactive entry for a block
    // that opens inside an inactive one.
    bool active() const { return conditions.empty() || conditions.back().active; }
    void error(const char* code, const char* text) const { logDataError(path.c_str(), line, code, "%s", text); }
};

// Declared early because includeDirective and loadFile call each other.
void loadFile(const std::string& path, int depth);

video::SMaterial* newMaterial()
{
    // Each layer starts with the error texture, so a texture that is refused, missing or still
    // queued shows as such instead of leaving the layer empty.
    auto* material = new video::SMaterial();
    for (u32 layer = 0; layer < video::MATERIAL_MAX_TEXTURES; ++layer)
        material->setTexture(layer, renderState.resources.errorTexture);
    return material;
}

void startMaterial(MaterialFile& file, const std::wstring& name)
{
    file.bank = nullptr;
    file.defer = loadAtOnce;
    std::unique_ptr<video::SMaterial>& entry = renderState.resources.materials.insertOrFind(name);
    if (entry) {
        // The first definition stays as it is. With `current` and `bank` both null, keyLine drops
        // the duplicate's keys until the next "Material" or "SpriteBank" line.
        logDataError(file.path.c_str(), file.line, "M003", "Duplicate Material '%ls'", name.c_str());
        file.current = nullptr;
        return;
    }
    // The registry's entry owns the material and `current` only borrows it. The texture queue is
    // handed the same pointer, so the object must stay at this address while requests for it are
    // pending.
    entry.reset(newMaterial());
    file.current = entry.get();
}

void startSpriteBank(MaterialFile& file, const std::wstring& name)
{
    file.current = nullptr;
    file.defer = loadAtOnce;
    // A null answer means the name is in use: M040 is reported and the keys that follow find no
    // target.
    file.bank = createSpriteBank(toNarrow(name));
    if (!file.bank)
        logDataError(file.path.c_str(), file.line, "M040", "Sprite bank named '%ls' already exists", name.c_str());
}

// The four built-in names are compared first, case included, so a shader with one of these names
// cannot be reached from here. A mode that is found nowhere leaves the material's type unchanged.
void setRenderMode(MaterialFile& file, const std::wstring& mode)
{
    static const std::pair<const wchar_t*, video::E_MATERIAL_TYPE> modes[] = {{L"Solid", video::EMT_SOLID},
        {L"Alpha", video::EMT_TRANSPARENT_ALPHA_CHANNEL}, {L"Add", video::EMT_TRANSPARENT_ADD_COLOR},
        {L"Lightmap", video::EMT_LIGHTMAP_ADD}};
    for (const auto& [name, type] : modes)
        if (mode == name) {
            file.current->MaterialType = type;
            return;
        }
    const int shader = findMaterialType(mode);
    if (shader >= 0) {
        file.current->MaterialType = video::E_MATERIAL_TYPE(shader);
        return;
    }
    logDataError(file.path.c_str(), file.line, "M004", "Invalid Render Mode '%ls'", mode.c_str());
}

// "Texture" and "Texture1" are layer 0, "Texture2" layer 1 ... anything from "Texture4" on layer 3.
u32 textureLayer(const std::wstring& key)
{
    if (key.size() < 8)
        return 0;
    // The character after "Texture" picks the layer: "Texture3" gives '3' - '1' = 2. "Texture0"
    // gives -1 and is raised to 0. One character is read, so "Texture12" is layer 0, and a letter
    // such as 'X' gives 39, which is cut to 3.
    const int layer = int(key[7]) - int(L'1');
    return u32(std::clamp(layer, 0, 3));
}

// A texture's path and, for a "<Locale>" path, its English fallback. Paths come from a file a mod may ship: one
// that leaves the data folders is refused, never opened.
struct TexturePaths {
    std::string path;
    std::string fallback;
};

std::string resolveTexturePath(const MaterialFile& file, const std::string& text)
{
    // A "~/" path loses its prefix and is then relative to the working directory; other paths
    // start at the base folder. For "data/materials.txt" the text "textures/a.png" becomes
    // "data/../textures/a.png".
    const std::string path = text.rfind("~/", 0) == 0 ? text.substr(2) : file.baseFolder + text;
    if (isInsideDataFolders(path))
        return path;
    logDataLine(DataLineLevel::error, file.path.c_str(), file.line,
                "error: Texture path '%s' leaves the data folders; skipped\n", text.c_str());
    // Empty stands for a refused path; loadAtOnceOrFallback and fileExists both treat it as no
    // file.
    return std::string();
}

TexturePaths texturePaths(const MaterialFile& file, const std::wstring& value)
{
    const std::string text = toNarrow(value);
    const size_t locale = text.find("<Locale>");
    if (locale == std::string::npos)
        return {resolveTexturePath(file, text), std::string()};
    std::string local = text, english = text;
    // 8 is the length of "<Locale>". The first occurrence is replaced; both results then pass the
    // folder check separately, so one can be refused while the other is kept.
    local.replace(locale, 8, processOptions.currentLocale);
    english.replace(locale, 8, "english");
    return {resolveTexturePath(file, local), resolveTexturePath(file, english)};
}

video::ITexture* loadAtOnceOrFallback(const TexturePaths& paths)
{
    // The fallback is tried when the local path was refused as well as when its load gave nothing.
    // Null means that neither loaded, and callers then leave their target untouched.
    video::ITexture* texture = paths.path.empty() ? nullptr : loadTextureWithinBudget(paths.path);
    if (!texture && !paths.fallback.empty())
        texture = loadTextureWithinBudget(paths.fallback);
    return texture;
}

bool fileExists(const std::string& path)
{
    // The error_code overload reports a failed lookup as false instead of throwing out of the
    // file's read.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

void loadTexture(MaterialFile& file, const std::wstring& key, const std::wstring& value)
{
    const TexturePaths paths = texturePaths(file, value);
    const u32 layer = textureLayer(key);
    // Without a session's loader thread (the editors load materials too) a deferred texture would never come.
    if (file.defer == loadAtOnce || !renderState.textureQueue.running()) {
        // On failure the layer keeps what it held: the error texture, or one set by an earlier key
        // for the same layer.
        if (video::ITexture* texture = loadAtOnceOrFallback(paths))
            file.current->setTexture(layer, texture);
        return;
    }
    // The layer keeps the error texture until the queue delivers.
    const std::string& path = fileExists(paths.path) ? paths.path : paths.fallback;
    // The fallback's existence has not been checked yet. Without either file nothing is queued and
    // the layer stays as it is. The budget is passed with the request because endFile may restore
    // another one before the queue gets to this texture.
    if (fileExists(path))
        renderState.textureQueue.requestTexture(file.defer, path, file.current, layer, texturePixelBudget());
}

// Applies to the Texture keys that come after it in the same material, since the priority is read
// when each texture is requested and startMaterial resets it.
void setDefer(MaterialFile& file, const std::wstring& value)
{
    if (!configSettings.bDeferredTextures || foundationState.singleThreaded)
        return; // every texture loads at once
    static const wchar_t* const priorities[] = {L"Required", L"High", L"Medium", L"Low"};
    // The position in the list is the priority: "Required" is 0 and "Low" is 3, all different from
    // loadAtOnce (4). An unknown word keeps the priority set before.
    for (int priority = 0; priority < 4; ++priority)
        if (value == priorities[priority]) {
            file.defer = priority;
            return;
        }
    logDataError(file.path.c_str(), file.line, "M404", "Unrecognized Defer Priority '%ls'", value.c_str());
}

void setColour(MaterialFile& file, video::SColor& target, const std::wstring& value)
{
    try {
        // Parsed into a local first, so that a bad colour leaves the material's value unchanged.
        uint32_t colour = 0;
        parseColorText(value, colour);
        target = video::SColor(colour);
    } catch (const ColorTextError& error) {
        logDataError(file.path.c_str(), file.line, "M030", "Bad color '%ls': %s", value.c_str(), error.what());
    }
}

// `flag` is the line's value, as in "FlagOff: Lighting", and its case counts. Off writes the
// opposite setting rather than restoring a default. "Clamp" changes both wrap directions on every
// layer, including layers without a texture of their own.
void setFlag(MaterialFile& file, const std::wstring& flag, bool on)
{
    video::SMaterial& m = *file.current;
    if (flag == L"Lighting")
        m.Lighting = on;
    else if (flag == L"ZWrite")
        m.ZWriteEnable = on;
    else if (flag == L"SmoothShading")
        m.GouraudShading = on;
    else if (flag == L"BackfaceCulling")
        m.BackfaceCulling = on;
    else if (flag == L"NormalizeNorms")
        m.NormalizeNormals = on;
    else if (flag == L"ZIgnore")
        m.ZBuffer = on ? video::ECFN_NEVER : video::ECFN_LESSEQUAL;
    else if (flag == L"Clamp")
        for (u32 layer = 0; layer < video::MATERIAL_MAX_TEXTURES; ++layer)
            m.TextureLayer[layer].TextureWrapU = m.TextureLayer[layer].TextureWrapV =
                on ? video::ETC_CLAMP_TO_EDGE : video::ETC_REPEAT;
    else
        logDataError(file.path.c_str(), file.line, "M005", "Unrecognized flag '%ls'", flag.c_str());
}

void materialKey(MaterialFile& file, const std::wstring& key, const std::wstring& value)
{
    // keyLine calls this only while `current` is set. "Texture" is matched as a prefix, so a new
    // key that begins with that word must be tested before it or it would be loaded as a texture.
    video::SMaterial& m = *file.current;
    if (key == L"RenderMode")
        setRenderMode(file, value);
    else if (key.rfind(L"Texture", 0) == 0)
        loadTexture(file, key, value);
    else if (key == L"SpecularFactor" || key == L"Shininess")
        m.Shininess = parseFloat(value);
    else if (key == L"Ambient")
        setColour(file, m.AmbientColor, value);
    else if (key == L"Diffuse")
        setColour(file, m.DiffuseColor, value);
    else if (key == L"Specular")
        setColour(file, m.SpecularColor, value);
    else if (key == L"FlagOn" || key == L"FlagOff")
        setFlag(file, value, key == L"FlagOn");
    else if (key == L"RenderVal")
        m.MaterialTypeParam = parseFloat(value);
    else if (key == L"RenderVal2")
        m.MaterialTypeParam2 = parseFloat(value);
    else if (key == L"Defer")
        setDefer(file, value);
    else
        logDataError(file.path.c_str(), file.line, "M006", "Unrecognized Key '%ls'", key.c_str());
}

// Splits at every separator; parts are neither trimmed nor dropped.
std::vector<std::wstring> splitEvery(const std::wstring& text, wchar_t separator)
{
    // Starting with one part means the result is never empty, so callers may use parts[0]. "a,,b"
    // gives "a", "" and "b"; an empty text gives one empty part.
    std::vector<std::wstring> parts(1);
    for (wchar_t c : text)
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    return parts;
}

std::wstring lowered(std::wstring text)
{
    // Changes ASCII letters only, so the result does not depend on the machine's locale.
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    return text;
}

// A tile side: "4x" is a quarter of the file's side, "64" is 64 pixels; 0 when it cannot be used (a count of 0
// would divide by zero).
u32 tileSide(const std::wstring& part, u32 fileSide)
{
    if (!part.empty() && (part.back() == L'x' || part.back() == L'X')) {
        const int count = parseInt(std::wstring_view(part).substr(0, part.size() - 1));
        // "4x" on a side of 256 gives 64. A count above the side, such as "300x" on 256, divides
        // to 0 and the caller refuses it.
        return count > 0 ? fileSide / u32(count) : 0;
    }
    // A negative number is raised to 0 before the cast; otherwise it would wrap to a huge unsigned
    // side.
    return u32(std::max(0, parseInt(part)));
}

// Both tile sides must be non-zero, which autoTile ensures. Rectangles and sprites are appended,
// so a second AutoTile line continues the bank's sprite numbers.
void cutTiles(gui::IGUISpriteBank& bank, u32 textureIndex, core::dimension2du tile, bool columnMajor)
{
    const core::dimension2du size = textureFileSize(bank.getTexture(textureIndex));
    // Whole tiles only: a width of 100 with tiles of 32 gives 3 columns and leaves 4 pixels
    // unused. A tile larger than the file gives no sprites.
    const u32 columns = size.Width / tile.Width;
    const u32 rows = size.Height / tile.Height;
    // The loop order fixes the sprite numbers that users of the bank rely on. With 4 columns and 2
    // rows, the second sprite is column 1 of row 0 in row order, but column 0 of row 1 in column
    // order.
    const u32 outer = columnMajor ? columns : rows;
    const u32 inner = columnMajor ? rows : columns;
    for (u32 a = 0; a < outer; ++a)
        for (u32 b = 0; b < inner; ++b) {
            // `i` is the column and `j` the row in either order. Column 1, row 0 with tiles of 32
            // gives the rectangle (32, 0) to (64, 32).
            const s32 i = s32(columnMajor ? a : b), j = s32(columnMajor ? b : a);
            const s32 w = s32(tile.Width), h = s32(tile.Height);
            bank.getPositions().push_back(core::rect<s32>(i * w, j * h, (i + 1) * w, (j + 1) * h));
            gui::SGUISprite sprite;
            // The rectangle just added is the last one, so its index is the size minus one,
            // whatever the bank held before.
            sprite.Frames.push_back({textureIndex, bank.getPositions().size() - 1});
            bank.getSprites().push_back(sprite);
        }
}

void autoTile(MaterialFile& file, const std::wstring& value)
{
    gui::IGUISpriteBank& bank = *file.bank;
    if (bank.getTextureCount() == 0)
        return file.error("M043", "May only auto tile after specifying a valid texture");
    const std::vector<std::wstring> parts = splitEvery(value, L',');
    u32 index = 0;
    // The number of parts tells the forms apart: two are order and texture index, three are order,
    // width and height, four are all of them. Without an index, texture 0 is used.
    if (parts.size() == 2 || parts.size() == 4) {
        index = parseUnsigned(parts.size() == 2 ? parts[1] : parts[3]);
        if (index >= bank.getTextureCount())
            return file.error("M044", "Out-of-bounds texture index");
        if (!bank.getTexture(index))
            return file.error("M045", "Specified texture is invalid");
    }
    core::dimension2du tile(32, 32);
    video::ITexture* texture = bank.getTexture(index);
    if ((parts.size() == 3 || parts.size() == 4) && texture) {
        const core::dimension2du size = textureFileSize(texture);
        const core::dimension2du given(tileSide(parts[1], size.Width), tileSide(parts[2], size.Height));
        // A bad pair is reported, and tiling goes on with the 32 by 32 default.
        if (given.Width == 0 || given.Height == 0)
            file.error("M042", "Bad width, height pair - both must be non-zero numbers");
        else
            tile = given;
    }
    const std::wstring order = lowered(parts[0]);
    if (order != L"colmajor" && order != L"rowmajor")
        return file.error("M041", "Unrecognized major order - specify ColMajor or RowMajor first");
    if (parts.size() > 4)
        return file.error("M046", "Auto-Tiling must be specified as: Order [, Width, Height] [, Texture index]");
    if (!texture)
        return file.error("M049", "A texture must be loaded before tiling");
    cutTiles(bank, index, tile, order == L"colmajor");
}

// Called with `bank` set. A texture's index for AutoTile is its place among those that loaded: one
// that fails is not added and takes up no number.
void spriteBankKey(MaterialFile& file, const std::wstring& key, const std::wstring& value)
{
    if (key == L"Texture") {
        // Banks never defer: the GUI draws them from the first frame.
        if (video::ITexture* texture = loadAtOnceOrFallback(texturePaths(file, value)))
            file.bank->addTexture(texture);
    } else if (key == L"AutoTile") {
        autoTile(file, value);
    } else if (key == L"Sprite") {
        logPrint("WARNING: SpriteBank:Sprite is not yet supported\n");
    }
}

void keyLine(MaterialFile& file, const std::wstring& key, const std::wstring& value)
{
    if (key.empty())
        return file.error("M001", "Empty Key");
    // Empty keys and values are reported even inside inactive blocks, because these checks come
    // before the test of the conditions.
    if (value.empty()) {
        logDataError(file.path.c_str(), file.line, "M002", "Empty Value for Key '%ls'", key.c_str());
        return;
    }
    // An inactive "Material" or "SpriteBank" line does not change the target. A condition that
    // hides such a line must hide its keys too, or they would go to the target opened before it.
    if (!file.active())
        return;
    if (key == L"Material")
        startMaterial(file, value);
    else if (key == L"SpriteBank")
        startSpriteBank(file, value);
    else if (file.current)
        materialKey(file, key, value);
    else if (file.bank)
        spriteBankKey(file, key, value);
}

// --- Directives ---

bool evaluateDirective(const std::wstring& word);

// Expects a lower-case word, as evaluateCondition supplies. An unknown word throws instead of
// answering false, so that "!" in front of a misspelt word cannot make it true.
bool parseShaderDirective(const std::wstring& word)
{
    const int quality = configSettings.shaderQuality;
    if (word == L"dx8" || word == L"dx9" || word == L"directx")
        return false;
    if (word == L"ogl" || word == L"opengl")
        return true;
    if (word == L"shaders")
        return configSettings.shadersEnabled;
    // The quality words are cumulative: a shaderQuality of 2 satisfies "low_shaders" and
    // "med_shaders" but not "hi_shaders".
    if (word == L"low_shaders")
        return quality >= 1;
    if (word == L"med_shaders")
        return quality >= 2;
    if (word == L"hi_shaders")
        return quality >= 3;
    if (word == L"v_hi_shaders")
        return quality >= 4;
    if (word == L"intel")
        return configSettings.bIntelIntegrated;
    if (word == L"plane_info")
        return configSettings.iInfoMode == 0 || configSettings.iInfoMode == 2;
    throw std::runtime_error("Unrecognized directive string");
}

bool evaluateDirective(const std::wstring& word)
{
    if (word.empty())
        throw std::runtime_error("Empty directive string");
    // Each leading '!' is stripped by one call and inverts the rest, so "!!ogl" equals "ogl". A
    // lone '!' leaves an empty word, which throws.
    return word[0] == L'!' ? !evaluateDirective(word.substr(1)) : parseShaderDirective(word);
}

// Every '&'-separated word must hold; the words are not trimmed, so a blank around '&' is an unknown word.
bool evaluateCondition(const std::wstring& text)
{
    // "shaders&!intel" holds when shaders are enabled and the Intel setting is off. The first
    // false word ends the test, so an unknown word after it goes unreported.
    for (const std::wstring& word : splitEvery(lowered(text), L'&'))
        if (!evaluateDirective(word))
            return false;
    return true;
}

// Answers the condition's truth, or reports M071 and answers false.
bool conditionHolds(const MaterialFile& file, const std::wstring& text)
{
    try {
        return evaluateCondition(text);
    } catch (const std::runtime_error& error) {
        file.error("M071", error.what());
        // False rather than an abort: the branch is skipped, and a following "#else" can still
        // run.
        return false;
    }
}

void ifDirective(MaterialFile& file, const std::wstring& condition)
{
    // Inside an inactive block an inner block stays inactive whatever its condition: it counts as taken, so that
    // its "#elif" and "#else" stay inactive too.
    if (!file.active()) {
        // An entry is pushed even though nothing in the block can run, so that its "#end" removes
        // this entry and not the outer block's.
        file.conditions.push_back({false, true});
        return;
    }
    const bool holds = conditionHolds(file, condition);
    file.conditions.push_back({holds, holds});
}

void elifDirective(MaterialFile& file, const std::wstring& condition)
{
    if (file.conditions.empty())
        return file.error("M072", "#elif without matching #if");
    Condition& top = file.conditions.back();
    // Once a branch has run, later conditions are not evaluated, so mistakes in them are not
    // reported. With "#if dx9", "#elif ogl", "#else" the entry goes from {false, false} to {true,
    // true}, and "#else" then only clears `active`.
    if (top.taken) {
        top.active = false;
        return;
    }
    const bool holds = conditionHolds(file, condition);
    top = {holds, holds};
}

void elseDirective(MaterialFile& file)
{
    if (file.conditions.empty())
        return file.error("M072", "#else without matching #if");
    Condition& top = file.conditions.back();
    // A block nested in an inactive one was pushed as taken and so stays inactive here. Taking the
    // "#else" also marks the entry as taken, which bars further branches before "#end".
    if (top.active || top.taken)
        top.active = false;
    else
        top = {true, true};
}

void includeDirective(MaterialFile& file, const std::wstring& line)
{
    std::vector<std::wstring> tokens;
    tokenizeLine(line, tokens, 1 | 2);
    if (tokens.size() != 2)
        return file.error("M075", "#include requires a quoted file path/name");
    const std::string text = toNarrow(tokens[1]);
    // Included paths start at the file's own folder, not at baseFolder as textures do. Normalising
    // resolves ".." in the text before the folder check: "data/" with "../mods/a.txt" becomes
    // "mods/a.txt".
    const std::string path = text.rfind("~/", 0) == 0
                                 ? std::filesystem::path(text.substr(2)).lexically_normal().string()
                                 : std::filesystem::path(file.folder + text).lexically_normal().string();
    if (!isInsideDataFolders(path)) {
        logDataLine(DataLineLevel::error, file.path.c_str(), file.line,
                    "error: Included path '%s' leaves the data folders; skipped\n", text.c_str());
        return;
    }
    // The first file has depth 0, so depths 0 to 7 may load and a file at depth 7 can include
    // nothing more.
    if (file.depth + 1 >= includeDepthLimit) {
        logDataLine(DataLineLevel::error, file.path.c_str(), file.line,
                    "error: Includes nest deeper than %i files; '%s' skipped\n", includeDepthLimit, text.c_str());
        return;
    }
    showLoadingScreen(L"  ..." + toWide(std::filesystem::path(path).filename().string()));
    // The included file is read to its end before the next line here, so where a name appears in
    // both, the one met first is kept.
    loadFile(path, file.depth + 1);
}

// "on" or "off" (either case) as the line's one further token; false for anything else.
bool switchWord(const std::wstring& line, bool& on)
{
    std::vector<std::wstring> tokens;
    tokenizeLine(line, tokens, 0);
    // The directive itself is the first token, hence two in total.
    if (tokens.size() != 2)
        return false;
    const std::wstring word = lowered(tokens[1]);
    on = word == L"on";
    return on || word == L"off";
}

void forceHighQDirective(MaterialFile& file, const std::wstring& line)
{
    bool on = false;
    if (!switchWord(line, on))
        return file.error("M076", "#forceHighQTextures must be followed by \"on\" or \"off\"");
    // Affects textures requested from this line on. "off" returns to the budget the file started
    // with, which in an included file may be the includer's forced one.
    setTexturePixelBudget(on ? forcedPixelBudget : file.budgetAtStart);
    file.budgetForced = on;
}

void mipMapDirective(MaterialFile& file, const std::wstring& line)
{
    bool on = false;
    if (!switchWord(line, on))
        return file.error("M077", "#makeMipMaps must be followed by \"on\" or \"off\"");
    // "on" has effect only if the driver reported mip maps as enabled when the file began.
    if (renderState.device.driver)
        renderState.device.driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, on && file.mipMapDefault);
}

// The four condition directives are handled in inactive blocks too, since the stack must keep pace
// with every "#if" and "#end". The others have effects outside the stack and run only when active.
// The blank after "#if" and "#elif" is part of the match, so either word alone is reported as
// M070.
void directive(MaterialFile& file, const std::wstring& line)
{
    if (line.rfind(L"#if ", 0) == 0)
        ifDirective(file, line.substr(4));
    else if (line.rfind(L"#elif ", 0) == 0)
        elifDirective(file, line.substr(6));
    else if (line == L"#else")
        elseDirective(file);
    else if (line == L"#end")
        file.conditions.empty() ? file.error("M072", "#end without matching #if") : file.conditions.pop_back();
    else if (line.rfind(L"#include", 0) == 0) {
        if (file.active())
            includeDirective(file, line);
    } else if (line.rfind(L"#forceHighQTextures", 0) == 0) {
        if (file.active())
            forceHighQDirective(file, line);
    } else if (line.rfind(L"#makeMipMaps", 0) == 0) {
        if (file.active())
            mipMapDirective(file, line);
    } else {
        file.error("M070", "Invalid directive (must be #if, #elif, #else, #end, or #include)");
    }
}

void readLine(MaterialFile& file, const KeyValueLine& line)
{
    // Set before anything is handled, because the error reports take their line number from here.
    file.line = line.line;
    if (line.keyed)
        keyLine(file, line.key, line.value);
    else if (!line.text->empty() && (*line.text)[0] == L'#')
        directive(file, *line.text);
}

// The driver's mip-map flag and pixel budget are the file's own while it loads, given back at its end.
void beginFile(MaterialFile& file)
{
    if (video::IVideoDriver* driver = renderState.device.driver) {
        // The flag is switched on and then read back, so mipMapDefault holds what the driver
        // accepted rather than what was asked.
        driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, true);
        file.mipMapDefault = driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
    }
    file.budgetAtStart = texturePixelBudget();
}

void endFile(const MaterialFile& file)
{
    if (file.budgetForced)
        setTexturePixelBudget(file.budgetAtStart);
    if (renderState.device.driver)
        renderState.device.driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, file.mipMapDefault);
}

void loadFile(const std::string& path, int depth)
{
    KeyValueFile lines;
    // A file that cannot be read returns before beginFile, so the driver flag and the budget are
    // untouched.
    if (!lines.read(path, TEXT_TRIM | TEXT_CUT_COMMENTS | TEXT_SEMICOLON_BREAKS)) {
        logError("Failed to load material descriptor file '%s'\n", path.c_str());
        return;
    }
    logInfo("Loading material descriptor file: %s\n", path.c_str());
    MaterialFile file;
    file.path = path;
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // An empty folder must stay empty: adding "/" would point at the root of the file system.
    // "materials.txt" gives the folder "" and the base folder "../".
    file.folder = folder.empty() ? std::string() : folder + "/";
    file.baseFolder = file.folder + "../";
    file.depth = depth;
    beginFile(file);
    // Lines are applied in file order, each key going to the target opened last, so the order of
    // lines in the file matters.
    lines.forEachLine([&](const KeyValueLine& line) { readLine(file, line); });
    endFile(file);
}

} // namespace

void loadMaterialDescriptors(const std::string& path) { loadFile(path, 0); }
