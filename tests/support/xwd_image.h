// Screenshots of a test's private X server, taken with xwd and read from its file format (no image library).
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/wait_until.h"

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

// Takes a screen every `pause` (each is a whole run of xwd, so never in a tight loop) until `seen` accepts one (true)
// or `limit` has passed (false). `screen` holds the last one taken, `why` why the last one could not be taken.
template <class Check>
[[nodiscard]] bool screenUntil(const std::string& display, const std::string& folder, XwdImage& screen, Check&& seen,
                               std::chrono::milliseconds pause, std::chrono::milliseconds limit, std::string& why)
{
    return waitUntil([&] {
        std::this_thread::sleep_for(pause);
        screen = captureScreen(display, folder, why);
        return screen.width() > 0 && seen(screen);
    }, limit);
}

}
