// The save-file writer: a buffered temporary file, committed by one atomic rename over the final file.
#include "foundation/internal/save_file_name.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "foundation/safe_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char saveMagic[4] = {'$', 'q', 'v', 's'};

// write(2) until everything is out; false with errno set on a real failure.
bool writeAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

}

SaveFileWriter::SaveFileWriter(const std::string& name)
    : finalName(saveFileBaseName(name) + saveFileExtension), tempName(finalName + saveFileTempSuffix),
      buffer(new unsigned char[capacity])
{
    // A link or named pipe planted under the temporary name must neither redirect the save nor hold the main
    // thread at the open.
    fd = createFreshFile(tempName, 0666);
    if (fd < 0)
        throw SaveFileError(2, "Error opening file");
    write(saveMagic, sizeof saveMagic);
    write(saveFileCurrentVersion);
}

// An abandoned save leaves nothing behind: a half-written temporary file would only fill the disk further.
SaveFileWriter::~SaveFileWriter()
{
    if (fd >= 0) {
        ::close(fd);
        ::unlink(tempName.c_str());
    }
}

void SaveFileWriter::flushBuffer()
{
    if (fd < 0)
        throw SaveFileError(2, "Error writing file");
    const bool ok = writeAll(fd, buffer.get(), used);
    used = 0;
    if (!ok)
        throw SaveFileError(2, "Error writing file");
}

void SaveFileWriter::write(const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (size > capacity - used) {
        flushBuffer();
        if (size >= capacity) {
            // Large blocks (module data) go straight to the file rather than through the buffer.
            if (!writeAll(fd, bytes, size))
                throw SaveFileError(2, "Error writing file");
            return;
        }
    }
    if (size > 0)
        std::memcpy(buffer.get() + used, bytes, size);
    used += size;
}

void SaveFileWriter::writeDescription(const std::wstring& empireName, const std::wstring& dateText)
{
    writeSaveString(empireName, *this);
    writeSaveString(dateText, *this);
}

// Everything written reaches the disk before the rename, so a crash right after the commit cannot leave an
// empty or partial file under the final name.
bool SaveFileWriter::finishFile()
{
    bool failed = false;
    int err = 0;
    try {
        flushBuffer();
    } catch (const SaveFileError&) {
        failed = true, err = errno;
    }
    // EINVAL: the file lives somewhere that cannot sync (a pipe or special file); nothing is lost by going on.
    if (!failed && ::fsync(fd) != 0 && errno != EINVAL)
        failed = true, err = errno;
    if (::close(fd) != 0 && !failed)
        failed = true, err = errno;
    fd = -1;
    if (failed)
        std::fprintf(stderr, "Error writing the save file: %s\n", std::strerror(err));
    return !failed;
}

// A commit that fails removes the temporary file: nothing of a failed save is left to fill the disk.
bool SaveFileWriter::commit()
{
    if (fd < 0)
        return false;
    if (!finishFile()) {
        ::unlink(tempName.c_str());
        return false;
    }
    // rename(2) replaces the target atomically: at every moment the final name holds either the old save or the
    // new one, never nothing.
    if (std::rename(tempName.c_str(), finalName.c_str()) != 0) {
        std::fprintf(stderr, "Error when renaming temp save file: %s\n", std::strerror(errno));
        ::unlink(tempName.c_str());
        return false;
    }
    return true;
}
