// Sound files made in memory for the audio tests: wave files field by field, Ogg Vorbis streams encoded here.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace audiotest {

// A RIFF/WAVE file. `dataSize` is what the header claims; `dataBytes` is how many sample bytes follow (the
// claim when negative). `between` is raw chunk bytes put between the format and the data chunks.
struct WaveSpec {
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t bits = 16;
    std::uint32_t dataSize = 400;
    long dataBytes = -1;
    std::string between;
    bool extensible = false;
    std::uint16_t subFormat = 1;
    std::uint16_t extensionSize = 22;
    const char* riff = "RIFF";
    const char* form = "WAVE";
};
std::string makeWave(const WaveSpec& spec);

// A chunk: id, size, bytes.
std::string chunk(const char* id, const std::string& body);

// A sine per channel (channel c at 220 * (c + 1) Hz unless `loudChannel` names the one channel that sounds).
std::string encodeOgg(int channels, long rate, double seconds, int loudChannel = -1);

// Samples of a tone, 16-bit mono at `rate`.
std::string toneSamples(double hz, long rate, double seconds);

// A folder of its own for the test, removed with it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& path() const { return root; }
    std::filesystem::path write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path root;
};

}
