// The save-file reader: a buffered, bounded view of one save, its header check and its description.
#include "foundation/internal/save_file_name.h"
#include "foundation/safe_files.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "foundation/text_convert.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens a save by name, checks its four magic bytes and then its version, and serves the rest
// through a buffer. bufferFilePos is the file offset of the buffer's first byte, and the
// descriptor stands just after the last byte buffered; fillBuffer, read and seek must all keep
// this, because position is computed from it. The size taken at opening bounds reads and forward
// seeks. Failed checks throw SaveFileError, which describeSaveFile turns into text for display.
constexpr unsigned char saveMagic[4] = {'$', 'q', 'v', 's'};

// read(2) until `size` bytes or the end; a read error counts as the end (the caller reports a short read).
size_t readAll(int fd, unsigned char* data, size_t size)
{
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        // A signal that arrived before any byte was read is no error, so the same read is tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    return got;
}

}

SaveFileReader::SaveFileReader(const std::string& name) : buffer(new unsigned char[capacity])
{
    // An empty buffer is cursor == end, which makes the first read fill it.
    cursor = end = buffer.get();
    const std::string path = saveFileBaseName(name) + saveFileExtension;
    // Only a regular file: a folder or a device under a save's name is no save, and a named pipe would block an
    // ordinary open for ever.
    FileProblem problem = FileProblem::none;
    fd = openRegularFile(path, O_RDONLY, problem);
    if (fd < 0)
        throw SaveFileError(2, "Error opening file");
    // The destructor does not run for a constructor that throws, so the descriptor has to be
    // closed here.
    try {
        struct stat st;
        if (::fstat(fd, &st) != 0)
            throw SaveFileError(2, "Error opening file");
        // Must be set before the magic is read, since fillBuffer limits itself to this size.
        fileSize = uint64_t(st.st_size);
        readSaveMagic(*this);
        checkVersion();
    } catch (...) {
        ::close(fd);
        throw;
    }
}

SaveFileReader::~SaveFileReader()
{
    ::close(fd);
}

void SaveFileReader::checkVersion()
{
    fileVersion = read<int32_t>();
    if (fileVersion > saveFileCurrentVersion)
        throw SaveFileError(7, "Save file was created in a newer version of Quorvane");
    if (fileVersion < saveFileOldestVersion)
        throw SaveFileError(7, "Save file was created in an older version of Quorvane, and can no longer be loaded");
}

// Reads never go past the size seen at opening, so `bytesLeft` stays true even if the file grows meanwhile.
void SaveFileReader::fillBuffer()
{
    // Steps over the block just used up: with 100 bytes buffered from offset 0, the next block
    // starts at 100.
    bufferFilePos += uint64_t(end - buffer.get());
    // The inner min keeps the unsigned subtraction from wrapping; at or past the end, want is 0.
    const size_t want = size_t(std::min<uint64_t>(capacity, fileSize - std::min(fileSize, bufferFilePos)));
    const size_t got = readAll(fd, buffer.get(), want);
    cursor = buffer.get();
    end = cursor + got;
}

// Returns the bytes delivered; a count below `size` means the end or a read error, and nothing is
// thrown here.
size_t SaveFileReader::read(void* data, size_t size)
{
    auto* out = static_cast<unsigned char*>(data);
    size_t got = 0;
    while (got < size) {
        if (cursor == end) {
            if (size - got >= capacity) {
                // A large block skips the buffer and lands where the caller wants it.
                bufferFilePos += uint64_t(end - buffer.get());
                cursor = end = buffer.get();
                const uint64_t left = fileSize - std::min(fileSize, bufferFilePos);
                const size_t n = readAll(fd, out + got, size_t(std::min<uint64_t>(size - got, left)));
                // The buffer stays empty and bufferFilePos moves to where the descriptor now
                // stands, so position() remains right.
                bufferFilePos += n;
                return got + n;
            }
            fillBuffer();
            if (cursor == end)
                break;
        }
        const size_t n = std::min(size - got, size_t(end - cursor));
        std::memcpy(out + got, cursor, n);
        cursor += n;
        got += n;
    }
    return got;
}

void SaveFileReader::readExact(void* data, size_t size)
{
    // An impossible length fails before a byte is consumed; the check after the read catches a
    // file that shrank or failed meanwhile.
    requireBytes(size);
    if (read(data, size) != size)
        throwUnexpectedEOF();
}

uint64_t SaveFileReader::position() const
{
    return bufferFilePos + uint64_t(cursor - buffer.get());
}

uint64_t SaveFileReader::bytesLeft() const
{
    const uint64_t at = position();
    return at < fileSize ? fileSize - at : 0;
}

void SaveFileReader::requireBytes(uint64_t count) const
{
    if (count > bytesLeft())
        throwUnexpectedEOF();
}

// Moves relative to the current position. From 10 in a file of 100 bytes, offsets -10 to 90 are
// accepted; a refused one leaves the position alone.
bool SaveFileReader::seek(int64_t offset)
{
    const uint64_t at = position();
    // Negated as unsigned, so that even the lowest int64_t has a distance without signed overflow.
    const uint64_t distance = offset < 0 ? uint64_t(0) - uint64_t(offset) : uint64_t(offset);
    if (offset < 0 ? distance > at : distance > fileSize - std::min(fileSize, at))
        return false;
    const uint64_t target = offset < 0 ? at - distance : at + distance;
    // A target just behind the last buffered byte counts as inside: cursor then equals end and the
    // next read refills.
    if (target >= bufferFilePos && target <= bufferFilePos + uint64_t(end - buffer.get())) {
        cursor = buffer.get() + (target - bufferFilePos);
        return true;
    }
    if (::lseek(fd, off_t(target), SEEK_SET) < 0)
        return false;
    bufferFilePos = target;
    cursor = end = buffer.get();
    return true;
}

std::wstring SaveFileReader::readDescription()
{
    if (fileVersion < saveFileDescriptionVersion)
        return L"Old save";
    std::wstring empireName, dateText;
    readSaveString(empireName, *this);
    readSaveString(dateText, *this);
    return empireName + L" - " + dateText;
}

// A file that ends within the four bytes throws code 4; four wrong bytes throw code 5.
void readSaveMagic(SaveFileReader& in)
{
    unsigned char magic[4];
    for (unsigned char& byte : magic)
        if (in.read(&byte, 1) != 1)
            throwUnexpectedEOF();
    if (!std::equal(magic, magic + 4, saveMagic))
        throw SaveFileError(5, "Not a Quorvane save file");
}

std::wstring describeSaveFile(const std::string& path)
{
    try {
        SaveFileReader in(path);
        return in.readDescription();
    } catch (const SaveFileError& e) {
        // Code 7 comes from checkVersion; its long message is replaced by a short one.
        if (e.code == 7)
            return L"Unsupported save version";
        return toWide(e.message);
    }
}
