// Feeds arbitrary bytes to both sound readers, as a damaged or hostile sound file would reach them: whatever the
// bytes, decoding may only end in an SLoadError, never in a crash, a read past the bytes or an allocation sized by
// a number from the file. Decoding ends before anything goes to OpenAL.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "audio/sound_decoding.h"

namespace {

// Every channel count OpenAL Soft offers a format for.
int anyKnownFormat(int channels)
{
    return channels == 1 || channels == 2 || channels == 4 || channels == 6 ? 1 : 0;
}

// A small cap keeps each run short: a few bytes of Vorbis can describe minutes of silence.
constexpr std::size_t fuzzDecodeCap = 1'000'000;

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const audio::WaveData wave = audio::decodeWave(bytes);
        // The samples must lie inside the input.
        if (wave.samples < data || wave.samples + wave.size > data + size)
            __builtin_trap();
    } catch (const audio::SLoadError&) {
    }
    try {
        const audio::OggData ogg = audio::decodeOgg(bytes, anyKnownFormat, fuzzDecodeCap);
        if (ogg.size > fuzzDecodeCap || (ogg.channels > 0 && ogg.size % (std::size_t(ogg.channels) * 2) != 0))
            __builtin_trap();
    } catch (const audio::SLoadError&) {
    }
    return 0;
}
