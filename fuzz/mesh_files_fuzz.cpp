// Feeds arbitrary bytes to our .obj reader and, through the checked loader, to the .md2 check and the engine's .md2
// reader behind it, as a damaged or hostile mesh file in a mod would reach them: whatever the bytes, the answer is a
// mesh (ours, or the placeholder), never a crash, a read past the bytes or an allocation sized by the file.
#include <irrlicht/irrlicht.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "render/resources/checked_mesh_loader.h"
#include "render/resources/mesh_files.h"

namespace {

irr::IrrlichtDevice* device = nullptr;
irr::scene::IMeshLoader* checkedLoader = nullptr; // the last loader added; the scene manager owns it
std::string emptyFolder; // where the .obj's material libraries are looked for: nothing is there

// A mesh must have something to draw, and every index must lie inside its buffer.
void checkMesh(irr::scene::IAnimatedMesh* mesh)
{
    if (!mesh || mesh->getMeshBufferCount() == 0)
        __builtin_trap();
    for (irr::u32 b = 0; b < mesh->getMeshBufferCount(); ++b) {
        const irr::scene::IMeshBuffer* buffer = mesh->getMeshBuffer(b);
        if (buffer->getIndexType() != irr::video::EIT_16BIT)
            continue;
        for (irr::u32 i = 0; i < buffer->getIndexCount(); ++i)
            if (buffer->getIndices()[i] >= buffer->getVertexCount())
                __builtin_trap();
    }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = irr::video::EDT_NULL;
    parameters.LoggingLevel = irr::ELL_NONE;
    device = irr::createDeviceEx(parameters);
    if (!device)
        std::abort();
    addCheckedMeshLoader(device);
    irr::scene::ISceneManager* scene = device->getSceneManager();
    checkedLoader = scene->getMeshLoader(scene->getMeshLoaderCount() - 1);
    char folder[] = "/tmp/qv-mesh-fuzz-XXXXXX";
    if (!mkdtemp(folder))
        std::abort();
    emptyFolder = std::string(folder) + "/";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The reader itself, without a driver: the textures an .obj names are the image loaders' concern.
    std::string problem;
    if (irr::scene::IAnimatedMesh* mesh = readObjMesh(bytes, {"fuzz.obj", emptyFolder, nullptr}, problem)) {
        checkMesh(mesh);
        mesh->drop();
    } else if (problem.empty()) {
        __builtin_trap(); // a refusal always says why
    }
    // The .md2 path as the scene manager takes it: the check, then the engine's reader on the checked bytes.
    std::string copy(bytes);
    irr::io::IReadFile* file =
        device->getFileSystem()->createMemoryReadFile(copy.data(), irr::s32(copy.size()), "fuzz.md2");
    irr::scene::IAnimatedMesh* mesh = checkedLoader->createMesh(file);
    file->drop();
    checkMesh(mesh);
    mesh->drop();
    return 0;
}
