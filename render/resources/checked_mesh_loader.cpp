// The checked mesh loader: the file's bytes read once, within a bound, and only then parsed or handed on.
#include "render/resources/checked_mesh_loader.h"

#include <irrlicht/irrlicht.h>

#include <string>

#include "foundation/log.h"
#include "render/resources/mesh_files.h"

using namespace irr;

namespace {

enum class MeshFormat { obj, md2, other };

MeshFormat formatOf(const io::path& name)
{
    if (core::hasFileExtension(name, "obj"))
        return MeshFormat::obj;
    if (core::hasFileExtension(name, "md2"))
        return MeshFormat::md2;
    return MeshFormat::other;
}

// The whole file, or false with `problem` set; the size the file claims is checked before anything is reserved.
bool readWhole(io::IReadFile* file, std::string& bytes, std::string& problem)
{
    const long size = file->getSize();
    if (size < 0 || size_t(size) > maxMeshFileBytes) {
        problem = "longer than " + std::to_string(maxMeshFileBytes >> 20) + " MiB";
        return false;
    }
    bytes.resize(size_t(size));
    if (!file->seek(0) || (size > 0 && file->read(bytes.data(), u32(size)) != s32(size))) {
        problem = "cannot be read";
        return false;
    }
    return true;
}

// The folder of `path` with its '/', or empty: the .mtl and textures of an .obj are looked up there.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

class CheckedMeshLoader : public scene::IMeshLoader {
public:
    // The scene manager owns this loader and outlives it, so no reference is kept (one would never be dropped).
    explicit CheckedMeshLoader(scene::ISceneManager* owner) : sceneManager(owner) {}

    bool isALoadableFileExtension(const io::path&) const override { return true; }

    scene::IAnimatedMesh* createMesh(io::IReadFile* file) override
    {
        if (!file)
            return nullptr;
        // The checked file archive hands the engine an empty file for one it refused (a pipe, a device, no bytes)
        // and has said so: a second line would only repeat it.
        if (file->getSize() == 0)
            return placeholder();
        const std::string path = file->getFileName().c_str();
        std::string problem;
        scene::IAnimatedMesh* mesh = load(file, path, problem);
        if (mesh)
            return mesh;
        logError("Cannot load mesh %s: %s; a placeholder is used\n", path.c_str(), problem.c_str());
        return placeholder();
    }

private:
    scene::ISceneManager* sceneManager;

    scene::IAnimatedMesh* load(io::IReadFile* file, const std::string& path, std::string& problem)
    {
        const MeshFormat format = formatOf(file->getFileName());
        if (format == MeshFormat::other) {
            problem = "mesh format not accepted";
            return nullptr;
        }
        std::string bytes;
        if (!readWhole(file, bytes, problem))
            return nullptr;
        if (format == MeshFormat::obj)
            return readObjMesh(bytes, {path, folderOf(path), sceneManager->getVideoDriver()}, problem);
        problem = checkMd2(bytes);
        return problem.empty() ? readCheckedMd2(bytes, file->getFileName(), problem) : nullptr;
    }

    // The engine's own .md2 reader, the last one added before ours that takes the extension.
    scene::IMeshLoader* engineMd2Loader() const
    {
        for (u32 i = sceneManager->getMeshLoaderCount(); i-- > 0;) {
            scene::IMeshLoader* loader = sceneManager->getMeshLoader(i);
            if (loader && !dynamic_cast<CheckedMeshLoader*>(loader) && loader->isALoadableFileExtension("a.md2"))
                return loader;
        }
        return nullptr;
    }

    // The engine reads from our checked copy in memory, not from the file, which could have changed since.
    scene::IAnimatedMesh* readCheckedMd2(std::string& bytes, const io::path& name, std::string& problem)
    {
        scene::IMeshLoader* loader = engineMd2Loader();
        io::IReadFile* memory =
            loader ? sceneManager->getFileSystem()->createMemoryReadFile(bytes.data(), s32(bytes.size()), name) : nullptr;
        scene::IAnimatedMesh* mesh = memory ? loader->createMesh(memory) : nullptr;
        if (memory)
            memory->drop();
        if (!mesh)
            problem = loader ? "the .md2 reader refused it" : "no .md2 reader";
        return mesh;
    }

    // A small red cube, unlit, so that a model that failed stands out.
    scene::IAnimatedMesh* placeholder() const
    {
        scene::IMesh* cube = sceneManager->getGeometryCreator()->createCubeMesh(core::vector3df(1.f, 1.f, 1.f));
        for (u32 i = 0; i < cube->getMeshBufferCount(); ++i) {
            scene::IMeshBuffer* buffer = cube->getMeshBuffer(i);
            buffer->getMaterial().Lighting = false;
            if (buffer->getVertexType() != video::EVT_STANDARD)
                continue;
            auto* vertices = static_cast<video::S3DVertex*>(buffer->getVertices());
            for (u32 v = 0; v < buffer->getVertexCount(); ++v)
                vertices[v].Color = video::SColor(255, 255, 0, 0);
        }
        auto* animated = new scene::SAnimatedMesh(cube);
        cube->drop();
        animated->recalculateBoundingBox();
        return animated;
    }
};

}

void addCheckedMeshLoader(IrrlichtDevice* device)
{
    scene::ISceneManager* sceneManager = device ? device->getSceneManager() : nullptr;
    if (!sceneManager)
        return;
    auto* loader = new CheckedMeshLoader(sceneManager);
    sceneManager->addExternalMeshLoader(loader); // the scene manager keeps its own reference
    loader->drop();
}
