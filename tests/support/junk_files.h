// What a damaged or foreign data file may hold, for the tests that feed it to each loader: every case must cost
// one clear line naming the file, never silence.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qvtest {

struct JunkFile {
    const char* kind;
    std::string bytes;
};

// Seeded random bytes, an image saved under the data file's name, and an empty file.
inline std::vector<JunkFile> junkFiles()
{
    std::string random(2048, '\0');
    std::uint32_t state = 20261217u;
    for (char& c : random) {
        state = state * 1664525u + 1013904223u; // a fixed sequence: the same junk every run
        c = char(state >> 24);
    }
    std::string image("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\x1f\xf3\xff" "a", 33);
    image += std::string(64, '\0') + "\x01\x02\x03IDAT\x78\x9c\xed\xc1\x01\r\0\0\0\xc2\xa0\xf7Om";
    return {{"random bytes", random}, {"an image", image}, {"an empty file", ""}};
}

}
