// Decoding wave and Ogg Vorbis bytes into PCM in memory, before anything reaches OpenAL.
#pragma once
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>

namespace audio {

// Why a sound file cannot be used. The message is one of the program's fixed texts (never freed, never built
// from the file), so throwing allocates nothing. `isBadFile` separates a damaged file from a kind we do not play.
struct SLoadError : std::exception {
    SLoadError(const char* text, bool bad) : message(text), isBadFile(bad) { }
    const char* what() const noexcept override { return message; }
    const char* message;
    bool isBadFile;
};

// The caps on decoded sizes: wave data as it stands in the file, Ogg streams decoded (longer streams are cut).
inline constexpr std::uint32_t waveDataCap = 128'000'000;
inline constexpr std::size_t oggDecodedCap = 64'000'000;
// The largest sound file read into memory: a full wave with room for its headers. Bigger files are refused
// before a byte of them is read.
inline constexpr std::size_t soundFileCap = std::size_t(waveDataCap) + 65536;

// A wave file's samples: a view into the caller's bytes (nothing is copied), 8-bit unsigned or 16-bit signed PCM.
struct WaveData {
    unsigned channels = 0;
    unsigned bitsPerSample = 0;
    std::uint32_t sampleRate = 0;
    const std::uint8_t* samples = nullptr;
    std::uint32_t size = 0;
};

// Reads a RIFF/WAVE file held in `bytes`. Every size is checked against its cap and against the bytes there are
// before it is used; throws SLoadError. Any thread.
WaveData decodeWave(std::string_view bytes);

// A decoded Ogg stream: interleaved signed 16-bit little-endian frames in the OpenAL channel order.
struct OggData {
    int channels = 0;
    long sampleRate = 0;
    std::unique_ptr<std::uint8_t[]> samples;
    std::size_t size = 0; // whole frames only
};

// The OpenAL format for an Ogg stream's channel count, or 0 when the OpenAL build has none.
using OggFormatLookup = int (*)(int channels);

// Decodes the whole Ogg Vorbis stream in `bytes` through libvorbisfile, at most `cap` decoded bytes (whole
// chunks). The channel count is checked through `formatFor` before anything is decoded. Throws SLoadError. Any
// thread; it yields after each chunk so that a long decode leaves the other threads room.
OggData decodeOgg(std::string_view bytes, int (*formatFor)(int channels), std::size_t cap = oggDecodedCap);

// Always true: libvorbisfile is linked with the program. Kept as the one place that says so.
bool loadVorbisLibrary();

}
