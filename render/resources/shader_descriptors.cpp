// "shaders.txt": named GLSL shaders, each compiled into a material type that materials name in "RenderMode".
#include "render/resources/internal/descriptor_loaders.h"

#include <irrlicht/irrlicht.h>

#include <filesystem>
#include <stdexcept>

#include "app/config_settings.h"
#include "foundation/key_value_lines.h"
#include "foundation/log.h"
#include "foundation/text_convert.h"
#include "foundation/tokenizer.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"
#include "render/resources/internal/shader_desc.h"

using namespace irr;

namespace {

// Reads a shader list line by line and fills the material types table with what each named shader
// compiles to. This struct is the state that passes between lines: a Shader line opens a
// description and its table slot, and the Program and Variable lines after it work on that open
// shader until the next Shader line or the end of the file. Program lines write the slot, either
// with the compiled type or with a plain engine type when the program is not used. Problems are
// logged with the path and line number kept here, and reading goes on with the next line.
struct ShaderFile {
    std::string path;
    std::string folder; // program file names are relative to the file's own folder
    int line = 0;
    ShaderDesc* current = nullptr; // our reference; the material types it made hold the driver's
    int* entry = nullptr;          // the current shader's slot in the material types table
    bool compiled = false;         // one of its Program lines gave a material type
};

// Does nothing harmful when no shader is open, so it can run before the first Shader line and
// again after the last.
void endShader(ShaderFile& file)
{
    if (file.current)
        file.current->drop(); // a shader that never compiled goes with it
    file.current = nullptr;
    file.entry = nullptr;
    file.compiled = false;
}

void startShader(ShaderFile& file, const std::wstring& name)
{
    // Closed before the duplicate check: otherwise the lines under a duplicate name would be added
    // to the previous shader.
    endShader(file);
    if (renderState.resources.materialTypes.find(name))
        return; // a duplicate: its lines report that no shader is declared
    // The slot holds the solid type from the start, so a shader without a Program line still
    // stands for a usable material.
    file.entry = &renderState.resources.materialTypes.insertOrFind(name);
    *file.entry = video::EMT_SOLID;
    file.current = new ShaderDesc(toNarrow(name));
}

// The base material's engine type, and the type the shader's name stands for when the program is not used.
bool baseMaterial(const ShaderFile& file, const std::vector<std::wstring>& parts, video::E_MATERIAL_TYPE& engine,
                  int& fallback)
{
    // For "Alpha" both results are EMT_TRANSPARENT_ALPHA_CHANNEL; for "Solidx2" the engine type
    // stays EMT_SOLID and only the fallback becomes solidx2MaterialType(). Without a third part
    // both stay solid.
    engine = video::EMT_SOLID;
    fallback = video::EMT_SOLID;
    if (parts.size() < 3)
        return true;
    const std::wstring& word = parts[2];
    if (word == L"Solidx2" || word == L"Solidx3") {
        fallback = solidx2MaterialType(); // the program's own states are the solid ones
    } else if (word == L"Alpha") {
        engine = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    } else if (word == L"Add") {
        engine = video::EMT_TRANSPARENT_ADD_COLOR;
    } else if (word != L"Solid") {
        // An unknown base is logged but does not stop the line: the program is still compiled, on
        // the solid base.
        logDataError(file.path.c_str(), file.line, "Sd003", "Invalid material base '%ls'", word.c_str());
        return true;
    }
    // Only the Solidx2 and Solidx3 words set a fallback of their own; the other words take the
    // engine type here.
    if (fallback == video::EMT_SOLID)
        fallback = engine;
    return true;
}

// A program file named by a data file: it must stay inside the data or mod folders.
bool programPathAllowed(const ShaderFile& file, const std::string& path)
{
    if (isInsideDataFolders(path))
        return true;
    logDataLine(DataLineLevel::error, file.path.c_str(), file.line,
                "error: Program file '%s' leaves the data folders; not compiled\n", path.c_str());
    return false;
}

// Returns the new material type, or -1 when there is no driver, no programming services, a refused
// path or a failed compile. The caller turns a negative result into Sd004 and the fallback type.
int compileShader(ShaderFile& file, const std::vector<std::wstring>& parts, video::E_MATERIAL_TYPE base)
{
    video::IGPUProgrammingServices* gpu =
        renderState.device.driver ? renderState.device.driver->getGPUProgrammingServices() : nullptr;
    const std::string vertex = file.folder + toNarrow(parts[0]);
    const std::string pixel = file.folder + toNarrow(parts[1]);
    if (!gpu || !programPathAllowed(file, vertex) || !programPathAllowed(file, pixel))
        return -1;
    // One ShaderDesc serves all Program lines of its shader, so this runs before each compile and
    // not once per shader.
    file.current->forgetLookups();
    // The description is passed as the constant-setting callback; the engine takes its own
    // reference to it, which is why endShader can drop ours.
    return gpu->addHighLevelShaderMaterialFromFiles(vertex.c_str(), "main", video::EVST_VS_1_1, pixel.c_str(),
                                                    "main", video::EPST_PS_1_1, file.current, base, 0);
}

void programLine(ShaderFile& file, const std::wstring& value)
{
    std::vector<std::wstring> parts;
    splitQuoted(value, L',', parts, true);
    if (parts.size() != 2 && parts.size() != 3) {
        logDataError(file.path.c_str(), file.line, "Sd006",
                     "Line should be- Program: VertexProgram, PixelProgram [,BaseMaterial]");
        return;
    }
    // Quotes come off after the split, because the split still needs to see them.
    for (std::wstring& part : parts)
        part = unquote(part);
    video::E_MATERIAL_TYPE engineBase = video::EMT_SOLID;
    int fallback = video::EMT_SOLID;
    baseMaterial(file, parts, engineBase, fallback);
    // With shaders switched off the program files are neither checked nor opened, and the fallback
    // counts as a successful result.
    const int type = configSettings.shadersEnabled ? compileShader(file, parts, engineBase) : fallback;
    if (type < 0) {
        logDataError(file.path.c_str(), file.line, "Sd004",
                     "Error loading shader \"%s\", see previous lines for specifics", file.current->name.c_str());
        *file.entry = fallback;
        return;
    }
    *file.entry = type;
    file.compiled = true;
    // These names are also kept outside the table. The two batch types are set only with shaders
    // enabled, since a fallback type would otherwise be recorded as a batch program; the two plain
    // ones accept the fallback.
    if (file.current->name == "PlaneDisc")
        renderState.resources.planeDiscType = type;
    else if (file.current->name == "PlaneGrid")
        renderState.resources.planeGridType = type;
    else if (file.current->name == "PlaneDiscBatch" && configSettings.shadersEnabled)
        renderState.resources.planeDiscBatchType = type;
    else if (file.current->name == "PlaneGridBatch" && configSettings.shadersEnabled)
        renderState.resources.planeGridBatchType = type;
}

// The variable goes into the same description the driver already refers to, so a Variable line may
// stand before or after the Program line. A parse error costs only its own line.
void variableLine(ShaderFile& file, const std::wstring& value)
{
    try {
        ShaderDesc::ShaderVal variable;
        if (parseShaderVariable(value, variable))
            file.current->variables.push_back(std::move(variable));
    } catch (const std::runtime_error& error) {
        logDataError(file.path.c_str(), file.line, "Sd007", "%s", error.what());
    }
}

void readLine(ShaderFile& file, const KeyValueLine& line)
{
    // Stored before anything else, as the error messages further down take the line number from
    // here.
    file.line = line.line;
    if (!line.keyed)
        return;
    const std::wstring& key = line.key;
    const std::wstring& value = line.value;
    // Shader is tested first because it is the one key allowed with no shader open. The check
    // after it guarantees that programLine and variableLine have a current description and slot.
    if (key == L"Shader") {
        startShader(file, value);
    } else if (!file.current) {
        logDataLine(DataLineLevel::error, file.path.c_str(), file.line,
                    "Error Sd001: No shader successfully declared before this line\n");
    } else if (key == L"Program") {
        programLine(file, value);
    } else if (key == L"Variable") {
        variableLine(file, value);
    } else {
        logDataLine(DataLineLevel::error, file.path.c_str(), file.line, "Error Sd002: Unrecognized key \"%ls\"\n",
                    key.c_str());
    }
}

} // namespace

void loadShaderDescriptors(const std::string& path, bool quiet)
{
    KeyValueFile lines;
    if (!lines.read(path, TEXT_TRIM | TEXT_CUT_COMMENTS | TEXT_SEMICOLON_BREAKS)) {
        // Quiet hides only the message for a file that cannot be read; errors inside a file that
        // was read are still logged.
        if (!quiet)
            logError("Failed to load shader descriptor file '%s'\n", path.c_str());
        return;
    }
    logInfo("Loading shader descriptor file: %s\n", path.c_str());
    ShaderFile file;
    file.path = path;
    const std::string parent = std::filesystem::path(path).parent_path().string();
    // "mods/a/shaders.txt" gives "mods/a/", while a bare "shaders.txt" gives an empty folder, so
    // that program names do not turn into paths from the root.
    file.folder = parent.empty() ? std::string() : parent + "/";
    lines.forEachLine([&](const KeyValueLine& line) { readLine(file, line); });
    // The last shader has no Shader line after it to close it, so its reference is dropped here.
    endShader(file);
}
