// Wave and Ogg Vorbis decoding into memory: the bytes are untrusted, so every read is bounded by what is there.
#include "audio/sound_decoding.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include <vorbis/vorbisfile.h>

namespace audio {

namespace {

// Reads little-endian fields; past the end it yields zeros (as a short read would leave them), so the format
// checks below reject a cut header without a special case for each field.
class ByteCursor {
public:
    explicit ByteCursor(std::string_view data) : bytes(data) { }

    std::uint32_t u32() { return std::uint32_t(u16()) | std::uint32_t(u16()) << 16; }
    std::uint16_t u16() { return std::uint16_t(u8() | u8() << 8); }
    // Reads a chunk id and compares it; the id stays readable through lastIdIs.
    bool id(const char (&expected)[5])
    {
        for (char& c : lastId)
            c = char(u8());
        return lastIdIs(expected);
    }
    bool lastIdIs(const char (&expected)[5]) const { return std::memcmp(lastId, expected, 4) == 0; }
    // Moves on by `count` bytes, stopping at the end.
    void skip(std::uint64_t count) { pos = std::size_t(std::min<std::uint64_t>(bytes.size(), pos + count)); }
    std::size_t left() const { return bytes.size() - pos; }
    const std::uint8_t* here() const { return reinterpret_cast<const std::uint8_t*>(bytes.data()) + pos; }
    std::uint32_t peekU16()
    {
        const std::size_t at = pos;
        const std::uint16_t v = u16();
        pos = at;
        return v;
    }

    // True once a read went past the end.
    bool overrun() const { return overran; }

private:
    std::uint8_t u8()
    {
        if (pos < bytes.size())
            return std::uint8_t(bytes[pos++]);
        overran = true;
        return 0;
    }

    std::string_view bytes;
    std::size_t pos = 0;
    bool overran = false;
    char lastId[4] = {};
};

constexpr std::uint16_t formatPcm = 1;
constexpr std::uint16_t formatExtensible = 0xFFFE;
constexpr std::uint16_t extensibleSize = 22;

// The format chunk, from its tag on; returns the effective format tag.
std::uint16_t readFormatChunk(ByteCursor& in, WaveData& wave)
{
    const std::uint32_t chunkSize = in.u32();
    const std::uint16_t tag = std::uint16_t(in.peekU16());
    if (tag != formatPcm && tag != formatExtensible)
        throw SLoadError("Can only load WAVE files with PCM encoded data", false);
    in.u16();
    wave.channels = in.u16();
    wave.sampleRate = in.u32();
    in.u32(); // byte rate
    in.u16(); // block align
    wave.bitsPerSample = in.u16();
    if (tag == formatPcm) {
        if (chunkSize > 16)
            in.skip(chunkSize - 16u);
        return tag;
    }
    if (in.u16() != extensibleSize)
        throw SLoadError("Can only load WAVE files with PCM encoded data", false);
    in.u16(); // valid bits
    in.u32(); // channel mask
    const std::uint16_t effective = in.u16();
    in.skip(14);
    if (chunkSize > 40)
        in.skip(chunkSize - 40u);
    return effective;
}

} // namespace

WaveData decodeWave(std::string_view bytes)
{
    ByteCursor in(bytes);
    WaveData wave;
    const bool riff = in.id("RIFF");
    in.u32();
    if (!riff || !in.id("WAVE") || !in.id("fmt "))
        throw SLoadError("Can only load WAVE formats", false);
    if (readFormatChunk(in, wave) != formatPcm)
        throw SLoadError("Can only load uncompressed PCM-formatted WAVE files", true);
    if (wave.channels > 2)
        throw SLoadError("Can only load 1 or 2 channel WAVE files", true);
    if (wave.bitsPerSample != 8 && wave.bitsPerSample != 16)
        throw SLoadError("Can only load 8 or 16 bit sampled WAVE files", true);
    bool data = in.id("data");
    if (!data && in.lastIdIs("fact")) {
        in.skip(in.u32());
        data = in.id("data");
    }
    if (!data)
        throw SLoadError("WAVE file missing data portion", true);
    const std::uint32_t size = in.u32();
    if (size > waveDataCap)
        throw SLoadError("WAVE files greater than 128MB not supported", true);
    if (in.overrun() || size > in.left())
        throw SLoadError("File did not contain sufficient samples", true);
    wave.samples = in.here();
    wave.size = size;
    return wave;
}

bool loadVorbisLibrary() { return true; }

namespace {

constexpr std::size_t chunkBytes = 100'000;

// libvorbisfile's view of the bytes in memory.
struct MemoryStream {
    std::string_view bytes;
    std::size_t pos = 0;
};

size_t oggRead(void* destination, size_t size, size_t count, void* source)
{
    auto* in = static_cast<MemoryStream*>(source);
    if (size == 0)
        return 0;
    const std::size_t n = std::min(count, (in->bytes.size() - in->pos) / size);
    std::memcpy(destination, in->bytes.data() + in->pos, n * size);
    in->pos += n * size;
    return n;
}

int oggSeek(void* source, ogg_int64_t offset, int origin)
{
    auto* in = static_cast<MemoryStream*>(source);
    const auto size = ogg_int64_t(in->bytes.size());
    ogg_int64_t to = origin == SEEK_SET ? offset : origin == SEEK_CUR ? ogg_int64_t(in->pos) + offset : size + offset;
    in->pos = std::size_t(std::clamp<ogg_int64_t>(to, 0, size));
    return 0;
}

long oggTell(void* source) { return long(static_cast<MemoryStream*>(source)->pos); }

// Owns the stream so that every way out of the decoder clears it once.
struct VorbisStream {
    OggVorbis_File file{};
    bool open = false;
    ~VorbisStream()
    {
        if (open)
            ov_clear(&file);
    }
};

// One decoded chunk; the array of them owns their bytes, so a chunk handed over is freed exactly once.
struct SubBuffer {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
};

// Vorbis orders 5.1 as FL, C, FR, RL, RR, LFE; OpenAL as FL, FR, C, LFE, RL, RR.
void reorderSixChannels(std::uint8_t* bytes, std::size_t size)
{
    auto* s = reinterpret_cast<std::int16_t*>(bytes);
    for (std::size_t frame = 0; frame + 12 <= size; frame += 12, s += 6) {
        const std::int16_t v[6] = {s[0], s[2], s[1], s[5], s[3], s[4]};
        std::memcpy(s, v, sizeof v);
    }
}

std::size_t readOggChunk(std::uint8_t* chunk, OggVorbis_File& file, int channels)
{
    std::size_t filled = 0;
    while (filled < chunkBytes) {
        int link = 0;
        const long got = ov_read(&file, reinterpret_cast<char*>(chunk + filled), int(chunkBytes - filled), 0, 2, 1,
                                 &link);
        if (got <= 0)
            break;
        filled += std::size_t(got);
    }
    if (channels == 6)
        reorderSixChannels(chunk, filled);
    return filled;
}

void decodeChunks(VorbisStream& stream, int channels, std::size_t cap, std::vector<SubBuffer>& parts,
                  std::size_t& total)
{
    std::unique_ptr<std::uint8_t[]> chunk(new (std::nothrow) std::uint8_t[chunkBytes]);
    if (!chunk)
        throw SLoadError("Insufficient memory", false);
    std::size_t filled = readOggChunk(chunk.get(), stream.file, channels);
    while (filled > 0 && total + filled <= cap) {
        SubBuffer part{std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[filled]), filled};
        if (!part.bytes) {
            // The chunk buffer itself becomes the last part; it now has one owner, the array.
            parts.push_back({std::move(chunk), filled});
            total += filled;
            return;
        }
        std::memcpy(part.bytes.get(), chunk.get(), filled);
        parts.push_back(std::move(part));
        total += filled;
        std::this_thread::yield();
        filled = readOggChunk(chunk.get(), stream.file, channels);
    }
}

} // namespace

OggData decodeOgg(std::string_view bytes, int (*formatFor)(int channels), std::size_t cap)
{
    if (!loadVorbisLibrary())
        throw SLoadError("Vorbis dlls failed to load", true);
    MemoryStream memory{bytes};
    VorbisStream stream;
    const ov_callbacks callbacks{oggRead, oggSeek, nullptr, oggTell};
    if (ov_open_callbacks(&memory, &stream.file, nullptr, 0, callbacks) != 0)
        throw SLoadError("Unable to open ogg stream reader", true);
    stream.open = true;
    const vorbis_info* info = ov_info(&stream.file, -1);
    if (!info)
        throw SLoadError("Failed to read vorbis data", false);
    if (formatFor(info->channels) == 0)
        throw SLoadError("Invalid vorbis format", false);
    OggData out;
    out.channels = info->channels;
    out.sampleRate = info->rate;
    std::vector<SubBuffer> parts;
    std::size_t total = 0;
    decodeChunks(stream, info->channels, cap, parts, total);
    const std::size_t frame = std::size_t(info->channels) * 2;
    out.size = total - total % frame;
    out.samples.reset(new (std::nothrow) std::uint8_t[std::max<std::size_t>(total, 1)]);
    if (!out.samples)
        throw SLoadError("Out of memory", false);
    std::size_t at = 0;
    for (SubBuffer& part : parts) {
        std::memcpy(out.samples.get() + at, part.bytes.get(), part.size);
        at += part.size;
        part.bytes.reset();
        std::this_thread::yield();
    }
    return out;
}

}
