// Reading xwd screenshots of a test's X server.
#include "tests/support/xwd_image.h"

#include <fcntl.h>

#include <filesystem>

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

namespace qvtest {

namespace {

constexpr size_t headerFields = 25; // CARD32 fields of the file header, in order
// The values index the array of header fields that parse reads, so the order must follow the file
// format. Fields after colourCount (19) are read but have no name here.
enum Field {
    headerSize, fileVersion, pixmapFormat, pixmapDepth, pixmapWidth, pixmapHeight, xOffset, byteOrder, bitmapUnit,
    bitmapBitOrder, bitmapPad, bitsPerPixel, bytesPerLine, visualClass, redMask, greenMask, blueMask, bitsPerRgb,
    colormapEntries, colourCount
};
constexpr uint32_t zPixmap = 2;
constexpr size_t colourRecordSize = 12;

// The caller must make sure that four bytes exist at the offset. Going through unsigned char keeps
// bytes above 127 from being sign-extended.
uint32_t bigEndian(const std::string& bytes, size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The channel of `value` under `mask`, scaled to 0..255.
int channel(uint32_t value, uint32_t mask)
{
    // Without this an empty mask would never end the search for its lowest set bit below.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    // The largest value the mask can hold, given that its bits are adjacent. Mask 0xF800 gives
    // shift 11 and top 31, so a field of 31 becomes 255 and one of 16 becomes 131.
    const uint32_t top = mask >> shift;
    return int(((value & mask) >> shift) * 255u / top);
}

} // namespace

Rgb XwdImage::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= w || y >= h)
        return {};
    const uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
    return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
}

XwdImage XwdImage::parse(const std::string& bytes, std::string& why)
{
    XwdImage image;
    if (bytes.size() < headerFields * 4) {
        why = "shorter than an xwd header";
        return image;
    }
    uint32_t f[headerFields];
    for (size_t i = 0; i < headerFields; ++i)
        f[i] = bigEndian(bytes, i * 4);
    const uint32_t bpp = f[bitsPerPixel];
    if (f[fileVersion] != 7 || f[pixmapFormat] != zPixmap || (bpp != 16 && bpp != 24 && bpp != 32)) {
        why = "not a ZPixmap xwd file of 16, 24 or 32 bits per pixel";
        return image;
    }
    // Held in 64 bits so that the products and sums below cannot wrap around and slip past the
    // size check.
    const uint64_t width = f[pixmapWidth], height = f[pixmapHeight], line = f[bytesPerLine];
    // Pixels follow the header and the colour records: a header size of 101 with 256 colours puts
    // them at 101 + 3072 = 3173.
    const uint64_t start = uint64_t(f[headerSize]) + uint64_t(f[colourCount]) * colourRecordSize;
    // A line may be longer than its pixels because of padding, but not shorter: 1280 pixels of 32
    // bits need at least 5120 bytes.
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || line < width * (bpp / 8) ||
        start + line * height > bytes.size()) {
        why = "xwd sizes do not fit the file";
        return image;
    }
    // The size is set only after all checks, so every failure above returns an empty image.
    image.w = int(width);
    image.h = int(height);
    image.pixels.resize(width * height);
    // This order applies to the pixel data only; the header fields are read as big-endian in
    // either case.
    const bool msbFirst = f[byteOrder] == 1;
    for (uint64_t y = 0; y < height; ++y)
        for (uint64_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + start + y * line + x * (bpp / 8));
            uint32_t value = 0;
            // Builds the value from its highest byte down. With 16 bits and the low byte first,
            // bytes 34 12 (hex) give p[1] shifted by 8, then p[0], so 0x1234.
            for (uint32_t b = 0; b < bpp / 8; ++b)
                value |= uint32_t(p[msbFirst ? b : bpp / 8 - 1 - b]) << (8 * (bpp / 8 - 1 - b));
            image.pixels[y * width + x] = uint32_t(channel(value, f[redMask])) << 16 |
                                          uint32_t(channel(value, f[greenMask])) << 8 |
                                          uint32_t(channel(value, f[blueMask]));
        }
    return image;
}

XwdImage captureScreen(const std::string& display, const std::string& folder, std::string& why)
{
    // Each capture writes to the same name, so captures running at the same time need different
    // folders.
    const std::string file = (std::filesystem::path(folder) / "screen.xwd").string();
    std::string problem;
    const pid_t pid = spawnChild({"xwd", "-root", "-silent", "-display", display, "-out", file},
                                 mergedEnvironment({}), nullptr, problem);
    if (pid <= 0) {
        why = "xwd did not start: " + problem;
        return {};
    }
    const ProgramEnd end = waitForChild(pid, std::chrono::seconds(30));
    // The file is read only after xwd has ended with 0, so a half-written or older screenshot is
    // not taken for the new one.
    if (!end.ended || end.exitCode != 0) {
        why = "xwd failed";
        return {};
    }
    return XwdImage::parse(readFileBytes(file), why);
}

}
