// Screenshots of a test's private X server, taken with xwd and read from its file format (no image library).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qvtest {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// A screen image: 24-bit colour per pixel, rows from the top.
class XwdImage {
public:
    int width() const { return w; }
    int height() const { return h; }
    bool empty() const { return pixels.empty(); }
    // Black outside the image.
    Rgb at(int x, int y) const;

    // Reads an xwd file's bytes (ZPixmap, 16/24/32 bits per pixel, either byte order). Empty, with `why`, when the
    // bytes are not such a file; counts and sizes are checked against the bytes before anything is read.
    static XwdImage parse(const std::string& bytes, std::string& why);

private:
    int w = 0, h = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB
};

// Runs `xwd -root` on the display and reads what it wrote; empty (with `why`) when xwd failed. Waits at most 30 s.
XwdImage captureScreen(const std::string& display, const std::string& folder, std::string& why);

}
