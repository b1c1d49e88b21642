// Feeds arbitrary bytes to the save-file reader, every save decoding and the session's pre-read of a save's settings
// tables (what +load_game reads first): whatever the bytes, a load may only end in a SaveFileError, never in a crash,
// an out-of-bounds read or an allocation sized by a hostile count.
#include "app/save_preread.h"
#include "foundation/common_strings.h"
#include "foundation/post_object_tree.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "foundation/thread_data.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One scratch file per fuzzing process, in a folder of its own; in memory (/dev/shm) where there is one, since every
// input is written to it.
const std::string& scratchName()
{
    static const std::string name = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string root = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : tmp && *tmp ? tmp : "/tmp";
        std::string dir = root + "/qv-save-fuzz-XXXXXX";
        if (!mkdtemp(dir.data()))
            std::abort();
        return dir + "/input";
    }();
    static const bool cleanedAtExit = std::atexit([] {
        std::remove((name + ".qvs").c_str());
        std::remove(name.substr(0, name.rfind('/')).c_str());
    }) == 0;
    (void)cleanedAtExit;
    return name;
}

void putScratch(const uint8_t* data, size_t size)
{
    const int fd = ::open((scratchName() + ".qvs").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || (size > 0 && ::write(fd, data, size) != ssize_t(size)))
        std::abort();
    ::close(fd);
}

// One decoding picked by the next byte, as a section owner would call it.
void decodeOne(SaveFileReader& in)
{
    std::wstring wide;
    std::string narrow;
    uint32_t u;
    float f[8];
    switch (in.read<uint8_t>() % 14) {
    case 0: readSaveString(wide, in); break;
    case 1: readSaveStringNarrow(narrow, in); break;
    case 2: readCompactInt(u, in); break;
    case 3: readSaveByte(in); break;
    case 4: readFloats4({&f[0], &f[1], &f[2], &f[3]}, in); break;
    case 5: readFloats8({&f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]}, in); break;
    case 6: readVector(in); break;
    case 7: readCommonStringRef(in); break;
    case 8: in.read<int32_t>(); break;
    case 9: in.read<double>(); break;
    case 10: expectSectionEnd(in, "Error in section"); break;
    case 11: in.seek(in.read<int32_t>()); break;
    case 12: {
        // A counted block, read the way an owner must: the count is checked against the file before any room
        // is made for it.
        readCompactInt(u, in);
        in.requireBytes(u);
        std::vector<unsigned char> block(u);
        in.readExact(block.data(), block.size());
        break;
    }
    default: {
        char scratch[64];
        in.read(scratch, in.read<uint8_t>() % sizeof scratch);
        break;
    }
    }
}

void checkError(const SaveFileError& e)
{
    if (e.code < 1 || e.code > 7 || e.message == nullptr || *e.message == '\0')
        std::abort();
}

// A made-up file: a valid header of the version the first byte chooses, then the other bytes.
void putWithHeader(const uint8_t* data, size_t size)
{
    const int32_t version = saveFileOldestVersion + data[0] % (saveFileCurrentVersion - saveFileOldestVersion + 1);
    std::vector<uint8_t> file = {'$', 'q', 'v', 's'};
    file.insert(file.end(), reinterpret_cast<const uint8_t*>(&version), reinterpret_cast<const uint8_t*>(&version) + 4);
    file.insert(file.end(), data + 1, data + size);
    putScratch(file.data(), file.size());
}

// The pre-read of a save's game settings and formula constants, into registries that already hold names (as the
// session's do), so that the merge meets names old and new.
void preRead(const uint8_t* data, size_t size)
{
    putWithHeader(data, size);
    NamedRegistry<float> settings, constants;
    for (const wchar_t* name : {L"SYSTEM_COUNT", L"AI_COUNT", L"SEED"})
        getOrAddNamedFloat(settings, name).value = 1.f;
    preReadSaveSettings(scratchName() + ".qvs", settings, constants);
    for (size_t i = 1; i < settings.size(); ++i)
        if (compareNames(settings[i - 1].name, settings[i].name) >= 0)
            std::abort(); // the registry must stay sorted and free of repeats
}

// A made-up file: a valid header of the chosen version, then the bytes as a run of decodings.
void decodeAll(const uint8_t* data, size_t size)
{
    putWithHeader(data, size);

    SaveLoadScope load;
    for (const wchar_t* text : {L"Metals", L"Food", L"\U0001F680"})
        addLoadCommonString(internCommonString(text));
    SaveFileReader in(scratchName());
    in.readDescription();
    // Bounded: a backward seek can send the run round in circles, as no loader ever would.
    for (int step = 0; step < 4096 && in.bytesLeft() > 0; ++step)
        decodeOne(in);
}

}

// The common-string table's lock keeps its holds in the per-thread data.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    initThreadData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    try {
        if (data[0] == 0) {
            // The bytes as a whole file: the header checks and the load window's description.
            putScratch(data + 1, size - 1);
            describeSaveFile(scratchName() + ".qvs");
            SaveFileReader in(scratchName());
            in.readDescription();
        } else if (data[0] == 1 && size > 1) {
            preRead(data + 1, size - 1);
        } else {
            decodeAll(data, size);
        }
    } catch (const SaveFileError& e) {
        checkError(e);
    }
    return 0;
}
