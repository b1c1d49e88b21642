// Opening and replacing the files a user can tamper with: only regular files are opened, and a file is replaced
// by a complete copy or not at all.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

// Why a file could not be opened or read.
enum class FileProblem {
    none,
    missing, // nothing at the path
    notRegular, // a folder, a named pipe, a device or a socket stands there
    unreadable, // it exists but cannot be opened or read (rights, I/O error)
    tooLarge, // longer than the reader's limit
};

// A short text for a log line ("is not a regular file").
const char* describeFileProblem(FileProblem problem);

// Opens `path` with the open(2) `flags` only when it is a regular file. The open itself never blocks: a named pipe
// without a writer (or reader) would hold an ordinary open for ever, so the file is opened non-blocking, checked
// with fstat, and only then switched back to blocking mode. O_TRUNC is applied after the check, so that a device
// is never truncated. Returns the descriptor (close-on-exec), or -1 with `problem` set.
int openRegularFile(const std::string& path, int flags, FileProblem& problem, unsigned mode = 0644);

// The same as a C stream: "r"/"rb" reads, "w"/"wb" creates or empties, "a"/"ab" appends. Null with `problem` set.
std::FILE* openRegularStream(const std::string& path, const char* mode, FileProblem& problem);

// The whole regular file, refused (and `bytes` empty) beyond `maxBytes`.
FileProblem readRegularFile(const std::string& path, size_t maxBytes, std::string& bytes);

// Creates `path` as a new, empty regular file of our own for writing and returns its descriptor (close-on-exec,
// blocking), or -1 with errno set. Whatever stood under the name goes first (a leftover temporary file, or a
// symbolic link, named pipe or device that someone placed there); the open then refuses to follow a link, never
// blocks on a pipe and never takes over a file that appeared in between (O_EXCL), and the descriptor is checked
// to be a regular file. Every temporary file the program writes before a rename is opened this way.
int createFreshFile(const std::string& path, unsigned mode = 0644);

// Replaces the file at `path` with `bytes`: written to `path` + ".tmp", flushed to the disk, then renamed over the
// target, so that a full disk or a crash leaves the old file (or none) rather than a truncated one. False (errno
// set) when any step fails; the temporary file is removed then.
bool writeFileReplacing(const std::string& path, std::string_view bytes);

// The temporary name writeFileReplacing uses for `path`; a leftover one is an interrupted write.
std::string replacingTempName(const std::string& path);

// Whether files can be written and kept in `folder`: a small file is written there as writeFileReplacing does and
// removed again. A read-only folder, a full disk or a missing folder answers false, with errno saying why.
bool folderTakesFiles(const std::string& folder);

// A per-user file that the program creates with its defaults and the user may edit afterwards.
enum class UserFileState {
    present, // a regular file with something in it: the caller reads it
    created, // it was missing, empty (a first start on a full disk leaves it so) or unreadable: written with the
             // defaults now, or, when even that fails, left missing (with one error line naming the file) so that
             // the next start tries again
    unusable, // a named pipe, a folder or an oversized file stands there: left alone, `problem` says why
};
UserFileState ensureUserFile(const std::string& path, std::string_view defaults, FileProblem& problem);
