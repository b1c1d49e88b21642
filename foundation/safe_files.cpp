// Opening only regular files, reading them whole, and replacing files through a temporary copy.
#include "foundation/safe_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "foundation/log.h"
#include "foundation/text_file.h"

namespace {

FileProblem openProblem(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return FileProblem::missing;
    case EISDIR:
    case ENXIO: // a named pipe opened for writing that nobody reads, or a device without its hardware
    case ENODEV: return FileProblem::notRegular;
    default: return FileProblem::unreadable;
    }
}

// The stream mode's open(2) flags: r reads, w creates or empties, a appends; '+' makes either both ways.
int streamFlags(std::string_view mode)
{
    const bool both = mode.find('+') != std::string_view::npos;
    switch (mode.empty() ? 'r' : mode[0]) {
    case 'w': return (both ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a': return (both ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default: return both ? O_RDWR : O_RDONLY;
    }
}

bool writeAll(int fd, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Reads until the end or until more than `maxBytes` arrived (the caller refuses the file then).
bool readAll(int fd, size_t maxBytes, std::string& bytes)
{
    char chunk[4096];
    while (bytes.size() <= maxBytes) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        bytes.append(chunk, size_t(n));
    }
    return true;
}

} // namespace

const char* describeFileProblem(FileProblem problem)
{
    switch (problem) {
    case FileProblem::none: return "is fine";
    case FileProblem::missing: return "does not exist";
    case FileProblem::notRegular: return "is not a regular file";
    case FileProblem::unreadable: return "cannot be read";
    case FileProblem::tooLarge: return "is too large";
    }
    return "cannot be read";
}

int openRegularFile(const std::string& path, int flags, FileProblem& problem, unsigned mode)
{
    const int fd = ::open(path.c_str(), (flags & ~O_TRUNC) | O_NONBLOCK | O_CLOEXEC, mode_t(mode));
    if (fd < 0) {
        problem = openProblem(errno);
        return -1;
    }
    struct stat info;
    problem = FileProblem::none;
    if (::fstat(fd, &info) != 0)
        problem = FileProblem::unreadable;
    else if (!S_ISREG(info.st_mode))
        problem = FileProblem::notRegular;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        problem = FileProblem::unreadable;
    else if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0)
        problem = FileProblem::unreadable;
    if (problem == FileProblem::none)
        return fd;
    ::close(fd);
    return -1;
}

std::FILE* openRegularStream(const std::string& path, const char* mode, FileProblem& problem)
{
    const int fd = openRegularFile(path, streamFlags(mode), problem);
    if (fd < 0)
        return nullptr;
    std::FILE* stream = ::fdopen(fd, mode);
    if (!stream) {
        ::close(fd);
        problem = FileProblem::unreadable;
    }
    return stream;
}

FileProblem readRegularFile(const std::string& path, size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    FileProblem problem = FileProblem::none;
    const int fd = openRegularFile(path, O_RDONLY, problem);
    if (fd < 0)
        return problem;
    struct stat info;
    if (::fstat(fd, &info) == 0 && uint64_t(info.st_size) > maxBytes)
        problem = FileProblem::tooLarge; // refused unread
    else if (!readAll(fd, maxBytes, bytes))
        problem = FileProblem::unreadable;
    else if (bytes.size() > maxBytes)
        problem = FileProblem::tooLarge; // it grew while it was read
    ::close(fd);
    if (problem != FileProblem::none)
        bytes.clear();
    return problem;
}

int createFreshFile(const std::string& path, unsigned mode)
{
    ::unlink(path.c_str()); // fails harmlessly on nothing there; a folder makes the open below fail
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode_t(mode));
    if (fd < 0)
        return -1;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

std::string replacingTempName(const std::string& path) { return path + ".tmp"; }

bool writeFileReplacing(const std::string& path, std::string_view bytes)
{
    const std::string temporary = replacingTempName(path);
    const int fd = createFreshFile(temporary);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    const int error = errno; // the reason, not the clean-up's
    ::unlink(temporary.c_str());
    errno = error;
    return false;
}

bool folderTakesFiles(const std::string& folder)
{
    const std::string probe = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + ".write_check";
    if (!writeFileReplacing(probe, "Quorvane checks that it can keep its files here.\n"))
        return false;
    ::unlink(probe.c_str());
    return true;
}

UserFileState ensureUserFile(const std::string& path, std::string_view defaults, FileProblem& problem)
{
    std::string bytes;
    problem = readRegularFile(path, textFileSizeLimit, bytes);
    if (problem == FileProblem::notRegular || problem == FileProblem::tooLarge)
        return UserFileState::unusable;
    if (problem == FileProblem::none && !bytes.empty())
        return UserFileState::present;
    // A first start on a full disk or in a read-only folder: the defaults hold for this run, and the next start
    // tries again, since nothing is left behind.
    if (!writeFileReplacing(path, defaults))
        logError("The file \"%s\" cannot be written (%s): its defaults are used without being kept\n", path.c_str(),
                 std::strerror(errno));
    return UserFileState::created;
}
