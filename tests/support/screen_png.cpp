/*
 * Saves a part of a screen picture as a PNG without an image or compression library. The pixels
 * become rows of RGB bytes, the rows a zlib stream of stored blocks, and the stream the single
 * IDAT chunk between IHDR and IEND. Nothing is compressed, so the file takes a little over three
 * bytes a pixel.
 */
#include "tests/support/screen_png.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "tests/support/file_bytes.h"

namespace qvtest {

namespace {

uint32_t crc32(const std::string& bytes, size_t from)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i) {
        c ^= uint8_t(bytes[i]);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void putBig(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((v >> shift) & 0xFF);
}

void chunk(std::string& png, const char* type, const std::string& data)
{
    putBig(png, uint32_t(data.size()));
    // The checksum covers the type and the data but not the length, so it starts here.
    const size_t start = png.size();
    png += type;
    png += data;
    putBig(png, crc32(png, start));
}

// The area as a PNG's bytes, its pixels in deflate's stored (uncompressed) blocks.
std::string pngOf(const XwdImage& screen, const UiRect& area)
{
    std::string raw;
    for (int y = area.y; y < area.y + area.h; ++y) {
        raw += '\0'; // no filter
        for (int x = area.x; x < area.x + area.w; ++x) {
            const Rgb p = screen.at(x, y);
            raw += char(p.r);
            raw += char(p.g);
            raw += char(p.b);
        }
    }
    std::string z = "\x78\x01";
    for (size_t at = 0; at < raw.size() || at == 0;) {
        // A stored block's length has 16 bits: 70000 bytes become blocks of 65535 and 4465, and
        // only the second is marked last.
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + n >= raw.size();
        z += char(last ? 1 : 0);
        z += char(n & 0xFF);
        z += char(n >> 8);
        // The length is repeated with its bits inverted, low byte first like the length itself.
        z += char(~n & 0xFF);
        z += char((~n >> 8) & 0xFF);
        z += raw.substr(at, n);
        at += n;
        if (last)
            break;
    }
    // Adler-32, which ends the zlib stream, is taken over the raw bytes without the block heads.
    uint32_t a = 1, b = 0;
    for (const char c : raw) {
        a = (a + uint8_t(c)) % 65521;
        b = (b + a) % 65521;
    }
    putBig(z, (b << 16) | a);
    std::string header;
    putBig(header, uint32_t(area.w));
    putBig(header, uint32_t(area.h));
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    return png;
}

}

void writeScreenPng(const XwdImage& screen, const UiRect& area, const std::filesystem::path& file)
{
    writeFileBytes(file, pngOf(screen, area));
}

}
