// The archive that reads the engine's files through the bounded regular-file reader.
#include "foundation/checked_file_archive.h"

#include <irrlicht/IFileArchive.h>
#include <irrlicht/IFileList.h>
#include <irrlicht/IFileSystem.h>

#include <cstring>
#include <string>

#include "foundation/log.h"
#include "foundation/safe_files.h"

namespace {

class CCheckedFileArchive : public irr::io::IFileArchive {
public:
    CCheckedFileArchive(irr::io::IFileSystem* fileSystem, size_t cap)
        : files(fileSystem), maxBytes(cap), noFiles(fileSystem->createEmptyFileList("", false, false))
    {
    }
    ~CCheckedFileArchive() override
    {
        if (noFiles)
            noFiles->drop();
    }

    irr::io::IReadFile* createAndOpenFile(const irr::io::path& filename) override
    {
        const std::string path = filename.c_str();
        std::string bytes;
        const FileProblem problem = readRegularFile(path, maxBytes, bytes);
        if (problem == FileProblem::missing)
            return nullptr;
        if (problem != FileProblem::none)
            return refused(filename, describeFileProblem(problem));
        if (bytes.empty())
            return refused(filename, "is empty");
        auto* memory = new irr::c8[bytes.size()];
        std::memcpy(memory, bytes.data(), bytes.size());
        return files->createMemoryReadFile(memory, irr::s32(bytes.size()), files->getAbsolutePath(filename), true);
    }

    // Opens by index list the archive's own files, of which there are none.
    irr::io::IReadFile* createAndOpenFile(irr::u32) override { return nullptr; }

    // Empty: the engine's existence checks fall through to the disk, as they did without the archive.
    const irr::io::IFileList* getFileList() const override { return noFiles; }

private:
    // The engine must not open the path after us, so it gets a file it cannot load: no bytes (the memory file
    // needs a buffer all the same, and frees it).
    irr::io::IReadFile* refused(const irr::io::path& filename, const char* problem) const
    {
        logError("The file \"%s\" %s: it is not loaded\n", filename.c_str(), problem);
        return files->createMemoryReadFile(new irr::c8[1], 0, files->getAbsolutePath(filename), true);
    }

    irr::io::IFileSystem* files; // owns this archive; not grabbed
    size_t maxBytes;
    irr::io::IFileList* noFiles;
};

} // namespace

irr::io::IFileArchive* createCheckedFileArchive(irr::io::IFileSystem* files, size_t maxBytes)
{
    return new CCheckedFileArchive(files, maxBytes);
}

void addCheckedFileArchive(irr::io::IFileSystem* files)
{
    // This engine's addFileArchive keeps the caller's reference instead of grabbing one (the file system drops it
    // at the end), so the reference is handed over, not dropped here.
    irr::io::IFileArchive* archive = createCheckedFileArchive(files);
    if (!files->addFileArchive(archive))
        archive->drop();
}
