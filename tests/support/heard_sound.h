// Hearing the program: OpenAL Soft's wave backend writes what the program plays to a file, and tests read its
// samples back to tell one sound from another by its pitch and loudness.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qvtest {

// The wave file's sample rate. The backend paces its writing in real time, so a sample's index is also when it
// played: a sound the program starts after a test saw N samples written lies at N or later (what the backend has
// mixed but not yet flushed only moves it later).
inline constexpr int heardRate = 22050;

// An OpenAL Soft configuration ("alsoft.conf" in the folder) that has the wave backend write mono 16-bit samples
// at heardRate to "heard.wav" beside it.
class HeardSound {
public:
    explicit HeardSound(const std::filesystem::path& folder);
    // Selects the wave backend and this configuration in a program's environment.
    void addTo(std::map<std::string, std::string>& environment) const;
    // The samples in the file so far, its header aside; 0 before the backend has written its header.
    size_t samplesWritten() const;
    // The samples of the whole file (read once the program has ended).
    std::vector<std::int16_t> samples() const;

    const std::filesystem::path file, config;
};

// The samples of a 16-bit mono wave file, found by its chunks; a data size that is 0 or runs past the end (the
// writer did not finish the header) means everything to the end.
std::vector<std::int16_t> readMonoSamples(const std::string& bytes);

// The root mean square of the samples in [from, from + count).
double rms(const std::vector<std::int16_t>& s, size_t from, size_t count);
// The loudest 50 ms window's RMS over [from, to).
double loudestWindow(const std::vector<std::int16_t>& s, size_t from, size_t to);
// The amplitude of one frequency in a window (Goertzel), relative to the window's RMS: 1 for a pure tone.
double toneShare(const std::vector<std::int16_t>& s, size_t from, size_t count, double hz);
// The strongest share of the tone in 50 ms windows over [from, to).
double strongestShare(const std::vector<std::int16_t>& s, size_t from, size_t to, double hz);

}
