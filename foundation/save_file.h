// The save-file container: file names, the header with magic and version, the writer and reader, and the error
// every save and load routine throws.
#pragma once
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

// The format this program writes, and the oldest it still reads.
constexpr int32_t saveFileCurrentVersion = 52;
constexpr int32_t saveFileOldestVersion = 7;
// Files from this version on carry the two description strings after the header.
constexpr int32_t saveFileDescriptionVersion = 11;
// Closes most sections; stored little-endian (EF BE AD DE).
constexpr uint32_t saveSectionEndMarker = 0xDEADBEEF;

// Thrown by value, caught by reference. The message is always a string literal, so throwing allocates nothing and
// the text outlives every handler.
class SaveFileError : public std::exception {
public:
    SaveFileError(int32_t errorCode, const char* text) noexcept : code(errorCode), message(text) {}
    const char* what() const noexcept override { return message; }

    int32_t code;
    const char* message;
};

// Throws {4, "Unexpected EOF"}: what every reader raises after a short read.
[[noreturn]] void throwUnexpectedEOF();

// True when `text` ends with `suffix`, letters A-Z compared without case and every other byte exactly.
bool endsWithNoCase(std::string_view text, std::string_view suffix);

// The fixed-width values that may be written and read directly: exact-size integers and IEEE floats. `bool` is
// left out on purpose: a hostile byte other than 0 or 1 must not land in a bool.
template <class T>
concept SaveScalar = (std::is_integral_v<T> || std::is_floating_point_v<T>) && !std::is_same_v<T, bool> &&
    (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);

static_assert(std::endian::native == std::endian::little, "save files are little-endian, as memory is here");

// Writes one save. Lives on the save driver's stack; not shared between threads. Everything goes to "<name>.qvs.tmp"
// first, and only `commit` puts it in place, so a save that fails part-way never touches the previous file.
class SaveFileWriter {
public:
    // Normalises the name (see the reader), creates the temporary file afresh (createFreshFile: whatever stood
    // under its name is removed, never followed or waited on) and writes the magic and the version.
    // Throws {3, "No file name specified"} or {2, "Error opening file"}.
    explicit SaveFileWriter(const std::string& name);
    // Without a commit the temporary file is removed and the final file is untouched.
    ~SaveFileWriter();
    SaveFileWriter(const SaveFileWriter&) = delete;
    SaveFileWriter& operator=(const SaveFileWriter&) = delete;

    // Raw bytes. A failed write to disk throws {2, "Error writing file"}, so a full disk can never be mistaken
    // for a finished save.
    void write(const void* data, size_t size);
    template <SaveScalar T>
    void write(T value)
    {
        if (sizeof(T) <= capacity - used) {
            std::memcpy(buffer.get() + used, &value, sizeof(T));
            used += sizeof(T);
        } else {
            write(&value, sizeof(T));
        }
    }

    // The load window's description: the local player's empire name ("Unknown" when there is none) and the
    // local date and time text.
    void writeDescription(const std::wstring& empireName, const std::wstring& dateText);

    // Flushes, syncs and closes the file, then renames it over the final file in one atomic step (the old save
    // stays whole until the new one replaces it). Never throws: problems go to the standard error stream and the
    // result is false, with the temporary file removed and the final file as it was.
    bool commit();

    const std::string& finalPath() const { return finalName; }
    const std::string& tempPath() const { return tempName; }

private:
    void flushBuffer();
    bool finishFile();

    std::string finalName, tempName;
    int fd = -1;
    std::unique_ptr<unsigned char[]> buffer;
    size_t used = 0;
    static constexpr size_t capacity = 64 * 1024;
};

// Reads one save, or just its description. Not shared between threads. Every read is bounded by the bytes the
// file really has: a short read throws {4, "Unexpected EOF"}, never reads past the data or allocates blindly.
class SaveFileReader {
public:
    // Normalises the name: a trailing ".qvs" (any case) is dropped and added back, and a name that is empty or
    // ends with '/' or '\' throws {3, "No file name specified"}. Opens the final file (never the temporary one)
    // and checks the header; the position is then at the description. Throws {2, "Error opening file"},
    // {4, "Unexpected EOF"}, {5, "Not a Quorvane save file"} or a code 7 for a version outside 7..52.
    explicit SaveFileReader(const std::string& name);
    ~SaveFileReader();
    SaveFileReader(const SaveFileReader&) = delete;
    SaveFileReader& operator=(const SaveFileReader&) = delete;

    // The file's format version, 7 to 52: readers branch on it.
    int32_t version() const { return fileVersion; }

    // Raw read: returns how many bytes it got (fewer only at the end of the file).
    size_t read(void* data, size_t size);
    // Reads exactly `size` bytes or throws {4, "Unexpected EOF"}.
    void readExact(void* data, size_t size);
    template <SaveScalar T>
    T read()
    {
        T value;
        if (sizeof(T) <= size_t(end - cursor)) {
            std::memcpy(&value, cursor, sizeof(T));
            cursor += sizeof(T);
        } else {
            readExact(&value, sizeof(T));
        }
        return value;
    }

    // The description shown in the load window: "<empire> - <date>", or "Old save" for a file older than
    // version 11 (which has none, so nothing is read).
    std::wstring readDescription();

    // Byte size of the file when it was opened, the read position, and what is left between them.
    uint64_t size() const { return fileSize; }
    uint64_t position() const;
    uint64_t bytesLeft() const;
    // Throws {4, "Unexpected EOF"} unless at least `count` bytes are left. Call it before reserving room for a
    // count read from the file (count times the smallest record), so a hostile count cannot allocate.
    void requireBytes(uint64_t count) const;
    // Moves the position by `offset`; false (and no move) when the target lies outside the file.
    bool seek(int64_t offset);

private:
    void fillBuffer();
    void checkVersion();

    int fd = -1;
    int32_t fileVersion = 0;
    uint64_t fileSize = 0;
    uint64_t bufferFilePos = 0; // file offset of buffer[0]
    std::unique_ptr<unsigned char[]> buffer;
    const unsigned char* cursor = nullptr;
    const unsigned char* end = nullptr;
    static constexpr size_t capacity = 64 * 1024;
};

// Reads the four magic bytes one at a time: a short read throws {4, "Unexpected EOF"}, a mismatch
// {5, "Not a Quorvane save file"}.
void readSaveMagic(SaveFileReader& in);

// The load window's text for one file: its description, "Unsupported save version" for a version outside 7..52,
// or the message of any other SaveFileError.
std::wstring describeSaveFile(const std::string& path);

// The section end marker, and its check: a short read throws code 4, a wrong value {5, message}.
void writeSectionEnd(SaveFileWriter& out);
void expectSectionEnd(SaveFileReader& in, const char* message);
