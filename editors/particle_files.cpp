// Sprite definition files in the particle editor: every ".spr" file of the data folders loaded at start, the names
// they register mapped to their files, a loaded system opened for editing, and the edited system saved back to its
// file or to a new one in "Particles/".
#include <irrlicht/IFileSystem.h>
#include <irrlicht/IReadFile.h>
#include <irrlicht/IrrlichtDevice.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "editors/internal/particle_dialogs.h"
#include "editors/internal/particle_editor.h"
#include "editors/internal/particle_files.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/safe_files.h"
#include "foundation/text_convert.h"
#include "render/render_state.h"

namespace {

constexpr size_t proposedNameLimit = 1023; // the name box's buffer held 1024 bytes with its terminator
// Far beyond any hand-written system: the limit only keeps a stray large file out of memory.
constexpr size_t maxSpriteFileBytes = 16u << 20;

bool isSpriteFileName(std::string_view name)
{
    return name.size() > 4 && lowerAscii(name.substr(name.size() - 4)) == ".spr";
}

// Whether the library's save can put a file at `path`: its folder takes new files and nothing but a regular file
// stands there. Checked first, because the save goes through a temporary file and a rename, and a failure there
// would only show as the library's message.
bool canWriteSpriteFile(const std::string& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return false;
    const std::string_view folder = pathFolder(path);
    return folderTakesFiles(folder.empty() ? std::string(".") : std::string(folder));
}

// Copies every system of one file's reader into the editor's generator, replacing a system of the same name.
class CopySystems : public ps::ParticleSystemIterator {
public:
    CopySystems(ps::IParticleSystemGenerator& from, ps::IParticleSystemGenerator& to) : reader(from), target(to) {}
    int visit(const std::wstring& name) override
    {
        const ps::ParticleSystemDescriptor* read = reader.find(name);
        ps::ParticleSystemDescriptor* kept = target.getOrCreate(name, true);
        if (read && kept)
            *kept = *read;
        return 0;
    }

private:
    ps::IParticleSystemGenerator& reader;
    ps::IParticleSystemGenerator& target;
};

// The library keeps the first definition of a name and refuses a later one (the game's rule), but in the editor a
// later file wins: a mod's file replaces the game's, and the editor must open and save the one the mod uses. So each
// file is read by a generator of its own and its systems copied over.
void readSpriteFile(ps::IParticleSystemGenerator& generator, irr::io::IReadFile& file, const std::string& path)
{
    ps::CreationParameters parameters;
    parameters.sceneManager = renderState.device.sceneManager;
    ps::IParticleSystemGenerator* reader = ps::createParticleSystemGenerator(parameters);
    reader->setMaterialRequestCallback(&renderState.particleMaterialFetcher);
    try {
        std::wstring name;
        reader->load(&file, name);
        CopySystems copy(*reader, generator);
        reader->iterate(copy);
        particleFilePaths()[name] = path;
        // The name as UTF-8 ("%ls" would go through the C locale and fail on anything beyond ASCII).
        logInfo("Particle system '%s' loaded as '%s'\n", path.c_str(), toNarrow(name).c_str());
    } catch (const ps::ParticleSystemError& error) {
        logError("%s error: %s\n", path.c_str(), error.what());
    }
    reader->drop();
}

void loadSpriteFile(ps::IParticleSystemGenerator& generator, const std::string& path)
{
    // Read whole through the regular-file check first: a named pipe under a ".spr" name would hold an ordinary open
    // (and the editor's start) for ever.
    std::string bytes;
    const FileProblem problem = readRegularFile(path, maxSpriteFileBytes, bytes);
    if (problem == FileProblem::tooLarge) {
        logError("%s error: %s\n", path.c_str(), describeFileProblem(problem));
        return;
    }
    irr::io::IFileSystem* files = renderState.device.device ? renderState.device.device->getFileSystem() : nullptr;
    if (problem != FileProblem::none || !files)
        return; // a file that does not open is skipped without a message
    irr::io::IReadFile* file = files->createMemoryReadFile(bytes.data(), irr::s32(bytes.size()), path.c_str(), false);
    readSpriteFile(generator, *file, path);
    file->drop();
}

}

std::map<std::wstring, std::string>& particleFilePaths()
{
    static std::map<std::wstring, std::string> paths;
    return paths;
}

void loadParticleFolder(const std::map<std::string, std::string>& files)
{
    if (!particleEditor.generator)
        return;
    for (const auto& [lowerName, path] : files)
        if (isSpriteFileName(lowerName))
            loadSpriteFile(*particleEditor.generator, path);
}

void openParticleSystem(const std::wstring& name)
{
    ps::IParticleSystemGenerator* generator = particleEditor.generator;
    if (name == editedSystemName || !generator || !particleEditor.edited)
        return;
    const ps::ParticleSystemDescriptor* found = generator->find(name);
    if (!found)
        return;
    *particleEditor.edited = *found;
    restartPreview();
    particleEditor.currentName = name;
    particleEditor.currentFile = particleFilePaths()[name];
    refreshParticlePanel();
}

bool storeEditedSystem(const std::wstring& name)
{
    if (name == editedSystemName)
        return true;
    if (!particleEditor.generator || !particleEditor.edited)
        return false;
    ps::ParticleSystemDescriptor* target = particleEditor.generator->getOrCreate(name, true);
    if (!target)
        return false;
    *target = *particleEditor.edited;
    return true;
}

bool saveParticleSystem()
{
    const std::string file = particleEditor.currentFile;
    if (file.empty() || !particleEditor.generator || !canWriteSpriteFile(file))
        return false;
    const std::wstring name = particleEditor.currentName;
    storeEditedSystem(name);
    openParticleSystem(name); // the preview restarts and the panel shows what is written
    try {
        particleEditor.generator->save(name, file);
    } catch (const ps::ParticleSystemError& error) {
        logError("Could not save particle system: %s\n", error.what());
        return false;
    }
    return true;
}

void saveParticleSystemAs()
{
    std::string proposed = toNarrow(particleEditor.currentName) + ".spr";
    if (proposed.size() > proposedNameLimit)
        proposed.resize(proposedNameLimit);
    openSpriteSaveDialog(proposed);
}

std::optional<std::string> spriteSavePath(std::string_view typed)
{
    std::string name(pathFileName(normalisePath(typed)));
    if (!lowerAscii(name).ends_with(".spr"))
        name += ".spr";
    const std::string stem = name.substr(0, name.size() - 4);
    if (!isPlainFileName(name) || stem.empty() || stem == "." || stem == "..")
        return std::nullopt;
    return joinPath(particleSaveFolder, name);
}

std::wstring spriteSystemName(std::string_view path)
{
    const std::string_view file = pathFileName(path);
    const size_t dot = file.rfind('.');
    return toWide(dot == file.npos ? file : file.substr(0, dot));
}

bool saveTypedParticleFile(std::string_view typed)
{
    const std::optional<std::string> path = spriteSavePath(typed);
    if (!path || !particleEditor.generator)
        return false;
    const std::wstring name = spriteSystemName(*path);
    if (!storeEditedSystem(name))
        return true;
    openParticleSystem(name);
    if (!canWriteSpriteFile(*path)) {
        logError("Could not save particle system: Unable to open file\n");
        return true;
    }
    try {
        particleEditor.generator->save(name, *path);
        particleFilePaths()[name] = *path;
        particleEditor.currentFile = *path;
    } catch (const ps::ParticleSystemError& error) {
        logError("Could not save particle system: %s\n", error.what());
    }
    return true;
}

std::vector<std::string> spriteFolderListing(const std::string& folder, int filter)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code kind;
        if (!entry.is_regular_file(kind))
            continue;
        std::string name = entry.path().filename().string();
        if (filter != 0 || isSpriteFileName(name))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}
