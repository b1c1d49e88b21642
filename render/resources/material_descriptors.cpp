// "materials.txt": named engine materials (render mode, texture layers, colours, flags).
#include "render/resources/descriptor_loaders.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <filesystem>

#include "foundation/colour_text.h"
#include "foundation/log.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "foundation/text_file.h"
#include "foundation/tokenizer.h"
#include "render/resources/resource_registry.h"

using namespace irr;

namespace {

struct MaterialFile {
    std::string path;
    std::string baseFolder;               // the parent of the file's folder: texture paths start there
    video::SMaterial* current = nullptr;  // the target of material keys; none after a duplicate
    int line = 0;
};

video::SMaterial* newMaterial()
{
    auto* material = new video::SMaterial();
    for (u32 layer = 0; layer < video::MATERIAL_MAX_TEXTURES; ++layer)
        material->setTexture(layer, resources.errorTexture);
    return material;
}

void startMaterial(MaterialFile& file, const std::wstring& name)
{
    std::unique_ptr<video::SMaterial>& entry = resources.materials.insertOrFind(name);
    if (entry) {
        logDataError(file.path.c_str(), file.line, "M003", "Duplicate Material '%ls'", name.c_str());
        file.current = nullptr;
        return;
    }
    entry.reset(newMaterial());
    file.current = entry.get();
}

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
    logDataError(file.path.c_str(), file.line, "M004", "Invalid Render Mode '%ls'", mode.c_str());
}

// "Texture" and "Texture1" are layer 0, "Texture2" layer 1 ... anything from "Texture4" on layer 3.
u32 textureLayer(const std::wstring& key)
{
    if (key.size() < 8)
        return 0;
    const int layer = int(key[7]) - int(L'1');
    return u32(std::clamp(layer, 0, 3));
}

// Paths come from a file a mod may ship: one that leaves the data folders is refused, never opened.
void loadTexture(MaterialFile& file, const std::wstring& key, const std::wstring& value)
{
    const std::string text = toNarrow(value);
    const std::string path = text.rfind("~/", 0) == 0 ? text.substr(2) : file.baseFolder + text;
    if (!isInsideDataFolders(path)) {
        logError("%s(%i) error: Texture path '%s' leaves the data folders; skipped\n", file.path.c_str(), file.line,
                 text.c_str());
        return;
    }
    if (video::ITexture* texture = loadTextureWithinBudget(path))
        file.current->setTexture(textureLayer(key), texture);
}

void setColour(MaterialFile& file, video::SColor& target, const std::wstring& value)
{
    try {
        uint32_t colour = 0;
        parseColorText(value, colour);
        target = video::SColor(colour);
    } catch (const ColorTextError& error) {
        logDataError(file.path.c_str(), file.line, "M030", "Bad color '%ls': %s", value.c_str(), error.what());
    }
}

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
        return; // deferred textures are off: every texture loads at once
    else
        logDataError(file.path.c_str(), file.line, "M006", "Unrecognized Key '%ls'", key.c_str());
}

void readLine(MaterialFile& file, const std::wstring& text)
{
    std::wstring key, value;
    if (!splitKeyValue(text, key, value))
        return; // directives ("#if" and the like) are not offered yet: their lines are passed over
    if (key.empty()) {
        logDataError(file.path.c_str(), file.line, "M001", "Empty Key");
        return;
    }
    if (value.empty()) {
        logDataError(file.path.c_str(), file.line, "M002", "Empty Value for Key '%ls'", key.c_str());
        return;
    }
    if (key == L"Material")
        startMaterial(file, value);
    else if (key == L"SpriteBank")
        file.current = nullptr; // sprite banks come with the GUI's icons
    else if (file.current)
        materialKey(file, key, value);
}

} // namespace

void loadMaterialDescriptors(const std::string& path)
{
    std::vector<NumberedLine> lines;
    if (!readTextLinesNumbered(path, TEXT_TRIM | TEXT_CUT_COMMENTS | TEXT_SEMICOLON_BREAKS, lines)) {
        logError("Failed to load material descriptor file '%s'\n", path.c_str());
        return;
    }
    logInfo("Loading material descriptor file: %s\n", path.c_str());
    MaterialFile file;
    file.path = path;
    file.baseFolder = std::filesystem::path(path).parent_path().string() + "/../";
    for (const NumberedLine& line : lines) {
        file.line = line.line;
        readLine(file, line.text);
    }
}
