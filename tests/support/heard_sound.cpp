/*
 * Has OpenAL Soft record a program's sound and measures the recording. The constructor writes the
 * configuration and addTo points a program's environment at it, so both must come before the
 * program starts. The samples are then found by walking the wave file's chunks, and the measures
 * work on plain sample vectors: RMS for loudness, a one-frequency filter for pitch, and two scans
 * that slide a window over a range and keep the highest value.
 */
#include "tests/support/heard_sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "tests/support/file_bytes.h"

namespace qvtest {

namespace fs = std::filesystem;

namespace {

// 22050 / 20 is 1102 in whole numbers. The scans step by half of that, 551, so a sound of up to
// 551 samples cut by one window's edge lies whole in its neighbour.
constexpr size_t window = heardRate / 20; // 50 ms

struct DataChunk {
    size_t offset = 0, size = 0; // offset 0: no data chunk yet
};

// The data chunk of the wave file's bytes (the chunks after "RIFF....WAVE").
DataChunk findData(const std::string& bytes)
{
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        std::uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "data") == 0)
            return {at + 8, size};
        // A chunk is a 4-byte name, a 4-byte size and its data: a 16-byte chunk at 12 puts the
        // next one at 12 + 8 + 16 = 36, whose data starts at 44.
        at += 8 + size_t(size);
    }
    return {};
}

}

HeardSound::HeardSound(const fs::path& folder) : file(folder / "heard.wav"), config(folder / "alsoft.conf")
{
    fs::create_directories(folder);
    std::ofstream(config) << "[general]\nchannels = mono\nsample-type = int16\nfrequency = " << heardRate
                          << "\n[wave]\nfile = " << file.string() << "\n";
}

void HeardSound::addTo(std::map<std::string, std::string>& environment) const
{
    // Replaces what the map holds, such as the "null" driver from homeEnvironment, so it must be
    // called after that one has filled the map.
    environment["ALSOFT_DRIVERS"] = "wave";
    environment["ALSOFT_CONF"] = config.string();
}

size_t HeardSound::samplesWritten() const
{
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (error)
        return 0;
    // The header is all that comes before the samples: its first bytes are enough to find them.
    std::string head(256, '\0');
    std::ifstream in(file, std::ios::binary);
    in.read(head.data(), std::streamsize(head.size()));
    // A file just begun may be shorter than 256 bytes; the cut keeps the chunk walk off the zeros
    // that were never read.
    head.resize(size_t(in.gcount()));
    const DataChunk data = findData(head);
    // Counted from the file's length, since the chunk's size may not be filled in while the
    // program runs: 2248 bytes with the data at 44 make 2204 / 2 = 1102 samples.
    return data.offset == 0 || size_t(size) < data.offset ? 0 : (size_t(size) - data.offset) / 2;
}

std::vector<std::int16_t> HeardSound::samples() const { return readMonoSamples(readFileBytes(file)); }

std::vector<std::int16_t> readMonoSamples(const std::string& bytes)
{
    std::vector<std::int16_t> samples;
    const DataChunk data = findData(bytes);
    if (data.offset == 0)
        return samples;
    const bool whole = data.size == 0 || data.offset + data.size > bytes.size();
    const size_t end = whole ? bytes.size() : data.offset + data.size;
    // The offset findData returns is never past the end, so the difference cannot wrap; halving
    // drops an odd last byte.
    samples.resize((end - data.offset) / 2);
    std::memcpy(samples.data(), bytes.data() + data.offset, samples.size() * 2);
    return samples;
}

double rms(const std::vector<std::int16_t>& s, size_t from, size_t count)
{
    double sum = 0;
    for (size_t i = from; i < from + count && i < s.size(); ++i)
        sum += double(s[i]) * s[i];
    // Divides by `count` even when the samples run out earlier, so the missing ones weigh as
    // silence.
    return count ? std::sqrt(sum / double(count)) : 0;
}

double loudestWindow(const std::vector<std::int16_t>& s, size_t from, size_t to)
{
    double best = 0;
    // A range shorter than one window gets no round and gives 0.
    for (size_t at = from; at + window <= to && at + window <= s.size(); at += window / 2)
        best = std::max(best, rms(s, at, window));
    return best;
}

double toneShare(const std::vector<std::int16_t>& s, size_t from, size_t count, double hz)
{
    const double w = 2 * M_PI * hz / heardRate, coefficient = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < from + count && i < s.size(); ++i) {
        const double s0 = s[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // A sine of amplitude A over N samples gives a root of about A * N / 2, hence the 2 / N.
    // Rounding can push a tiny power below zero, which the max catches before the root.
    const double amplitude = 2 * std::sqrt(std::max(power, 0.0)) / double(count);
    const double level = rms(s, from, count);
    // A sine's RMS is its amplitude over the root of 2: amplitude 1000 has a level of about 707,
    // which scales back to 1000 and a share of 1. Silence gives 0 rather than a division by zero.
    return level > 0 ? amplitude / (level * std::sqrt(2.0)) : 0;
}

double strongestShare(const std::vector<std::int16_t>& s, size_t from, size_t to, double hz)
{
    double best = 0;
    for (size_t at = from; at + window <= to && at + window <= s.size(); at += window / 2)
        best = std::max(best, toneShare(s, at, window, hz));
    return best;
}

}
