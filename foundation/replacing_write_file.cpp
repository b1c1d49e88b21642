// A write file that takes its target's place only once it is complete: temporary name, then one rename.
#include "foundation/xml_files.h"

#include <irrlicht/IWriteFile.h>
#include <irrlicht/path.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "foundation/log.h"

namespace {

class CReplacingWriteFile : public irr::io::IWriteFile {
public:
    CReplacingWriteFile(std::FILE* out, std::string temporary, const std::string& target)
        : stream(out), tempName(std::move(temporary)), finalName(target.c_str())
    {
    }

    // The rename happens here, when the last holder lets go: rename(2) swaps the complete file in atomically.
    ~CReplacingWriteFile() override
    {
        const bool flushed = std::fflush(stream) == 0 && fsync(fileno(stream)) == 0;
        const bool closed = std::fclose(stream) == 0;
        if (!failed && flushed && closed && std::rename(tempName.c_str(), finalName.c_str()) == 0)
            return;
        logError("Unable to write file \"%s\"\n", finalName.c_str());
        std::remove(tempName.c_str());
    }

    irr::s32 write(const void* buffer, irr::u32 sizeToWrite) override
    {
        const size_t written = std::fwrite(buffer, 1, sizeToWrite, stream);
        failed = failed || written != sizeToWrite;
        return irr::s32(written);
    }

    bool seek(long finalPos, bool relativeMovement) override
    {
        return std::fseek(stream, finalPos, relativeMovement ? SEEK_CUR : SEEK_SET) == 0;
    }

    long getPos() const override { return std::ftell(stream); }
    const irr::io::path& getFileName() const override { return finalName; }

private:
    std::FILE* stream;
    std::string tempName;
    irr::io::path finalName;
    bool failed = false; // a short write keeps the old file
};

}

irr::io::IWriteFile* createReplacingWriteFile(const std::string& path)
{
    // A unique temporary name, so two writers of the same file never share one.
    std::string temporary = path + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0)
        return nullptr;
    fchmod(descriptor, 0644);
    std::FILE* stream = fdopen(descriptor, "wb");
    if (!stream) {
        close(descriptor);
        std::remove(temporary.c_str());
        return nullptr;
    }
    return new CReplacingWriteFile(stream, std::move(temporary), path);
}
