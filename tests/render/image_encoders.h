// Small encoders for the image tests: one sample picture written as PNG (libpng), JPEG (libjpeg) and by hand as
// BMP and TGA in the layouts the decoders accept.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace qvtest {

// Builds one small computed picture as a complete image file in a string, so that a test can check
// decoded pixels against the formula they came from. The pixel functions count y from the top; the
// encoders ask them for each pixel and reorder rows and channels as the container needs. The BMP
// and TGA writers share a little-endian writer and a palette formula, and the packed BMP takes
// over the plain one's header. No state is kept between calls.
struct Rgba {
    uint8_t r, g, b, a;
};

// The sample picture: every pixel different, alpha falling to the right.
inline Rgba samplePixel(unsigned x, unsigned y)
{
    // The formulas fit a byte while x is at most 5 and y at most 3; x = 6 would make red 280,
    // stored as 24. Pixel (4, 2) is 200, 170, 100, 55.
    return {uint8_t(40 + x * 40), uint8_t(30 + y * 70), uint8_t(200 - x * 20 - y * 10), uint8_t(255 - x * 50)};
}

inline void putLe(std::string& out, uint64_t value, int bytes)
{
    // Lowest byte first, and what does not fit is dropped: 0x1234 in two bytes gives 34 12.
    for (int i = 0; i < bytes; ++i)
        out += char(value >> (8 * i) & 0xFF);
}

inline std::string encodePng(unsigned width, unsigned height)
{
    std::vector<uint8_t> rgba;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            const Rgba p = samplePixel(x, y);
            rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
        }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Without a buffer libpng only reports the size the file needs; the second call writes it.
    // Both must get the same pixels and format, or the size is wrong.
    png_image_write_to_memory(&png, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&png, out.data(), &size, 0, rgba.data(), 0, nullptr);
    out.resize(size);
    return out;
}

// Solid 8x8 blocks, so that the lossy coding keeps each block's colour (the alpha is not stored).
inline Rgba jpegPixel(unsigned x, unsigned y)
{
    // The second block takes sample column 2, not 1, so that neighbours differ clearly: (9, 3)
    // gives samplePixel(2, 0), which is 120, 30, 160.
    Rgba p = samplePixel(x / 8 * 2, y / 8);
    p.a = 255;
    return p;
}

inline std::string encodeJpeg(unsigned width, unsigned height, bool progressive)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Reads in_color_space and fills the component table, so it must follow the input fields and
    // precede the quality and sampling changes, which it would overwrite.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1; // no colour bleeding between blocks
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(width * 3);
    while (info.next_scanline < height) {
        for (unsigned x = 0; x < width; ++x) {
            const Rgba p = jpegPixel(x, info.next_scanline);
            row[x * 3] = p.r;
            row[x * 3 + 1] = p.g;
            row[x * 3 + 2] = p.b;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // The buffer and its size are final only after jpeg_finish_compress, which flushes the last
    // bytes.
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&info);
    // jpeg_mem_dest allocated this buffer, and destroying the compressor does not release it.
    std::free(buffer);
    return out;
}

// A paletted picture's colour: `colours` entries, picked by position.
inline unsigned paletteIndex(unsigned x, unsigned y, unsigned colours)
{
    // With 16 colours a 5x3 picture uses each index from 0 to 14 once, so a swapped row or column
    // shows up.
    return (x + y * 5) % colours;
}
inline Rgba paletteColour(unsigned index)
{
    return {uint8_t(index * 16), uint8_t(255 - index * 16), uint8_t(index * 7), 255};
}

// BMP: `bits` 1, 4, 8 (palette), 16 (5-6-5 masks), 24, or 32 (with alpha masks); bottom-up unless `topDown`.
inline std::string encodeBmp(unsigned width, unsigned height, unsigned bits, bool topDown)
{
    const bool paletted = bits <= 8;
    const unsigned colours = paletted ? (bits == 8 ? 16 : 1u << bits) : 0;
    const bool masked = bits == 16 || bits == 32;
    const uint32_t headerSize = masked ? 56 : 40;
    // BMP rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 * 4 =
    // 16 bytes.
    const uint32_t stride = (width * bits + 31) / 32 * 4;
    const uint32_t offset = 14 + headerSize + colours * 4;
    std::string out = "BM";
    putLe(out, offset + stride * height, 4);
    putLe(out, 0, 4);
    putLe(out, offset, 4);
    putLe(out, headerSize, 4);
    putLe(out, width, 4);
    // A negative height marks rows stored from the top: 3 is written as 0xFFFFFFFD.
    putLe(out, topDown ? uint32_t(-int32_t(height)) : height, 4);
    putLe(out, 1, 2);
    putLe(out, bits, 2);
    putLe(out, masked ? 3 : 0, 4);
    putLe(out, stride * height, 4);
    putLe(out, 2835, 4);
    putLe(out, 2835, 4);
    putLe(out, colours, 4);
    putLe(out, 0, 4);
    if (bits == 16) {
        for (uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu, 0u})
            putLe(out, mask, 4);
    } else if (bits == 32) {
        for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
            putLe(out, mask, 4);
    }
    for (unsigned i = 0; i < colours; ++i) {
        const Rgba c = paletteColour(i);
        out += {char(c.b), char(c.g), char(c.r), 0};
    }
    for (unsigned row = 0; row < height; ++row) {
        const unsigned y = topDown ? row : height - 1 - row;
        std::string line(stride, '\0');
        for (unsigned x = 0; x < width; ++x) {
            const Rgba p = samplePixel(x, y);
            if (paletted) {
                const unsigned bit = x * bits;
                // The leftmost pixel goes into the highest bits. At 4 bits, x = 1 has bit = 4 and
                // a shift of 0, the low half of byte 0; at 1 bit, x = 4 is shifted by 3. The OR
                // relies on the line starting as zeros.
                line[bit / 8] = char(uint8_t(line[bit / 8]) | paletteIndex(x, y, colours) << (8 - bits - bit % 8));
            } else if (bits == 16) {
                // The low bits are lost, up to 7 in red and blue: 40, 30, 200 becomes 5, 7, 25,
                // packed as 0x28F9.
                const uint32_t v = uint32_t(p.r >> 3) << 11 | uint32_t(p.g >> 2) << 5 | uint32_t(p.b >> 3);
                line[x * 2] = char(v & 0xFF);
                line[x * 2 + 1] = char(v >> 8);
            } else {
                const unsigned step = bits / 8;
                line[x * step] = char(p.b);
                line[x * step + 1] = char(p.g);
                line[x * step + 2] = char(p.r);
                if (step == 4)
                    line[x * step + 3] = char(p.a);
            }
        }
        out += line;
    }
    return out;
}

// An 8-bit BMP packed in runs: equal neighbours as one run, the odd one out as stored pixels, rows ended by escapes.
inline std::string encodeBmpRle8(unsigned width, unsigned height)
{
    std::string pixels;
    for (unsigned row = 0; row < height; ++row) {
        const unsigned y = height - 1 - row;
        for (unsigned x = 0; x < width; x += 2) {
            const unsigned index = paletteIndex(x / 2 * 2, y, 16);
            // Each packet is a count and an index, so a row of 5 becomes runs of 2, 2 and 1.
            pixels += {char(x + 1 < width ? 2 : 1), char(index)};
        }
        pixels += {0, 0};
    }
    pixels += {0, 1};
    std::string bmp = encodeBmp(width, height, 8, false);
    // Two bytes are enough for the offset, which is 14 + 40 + 16 * 4 = 118. Cutting there keeps
    // header and palette and drops the unpacked pixels.
    const uint32_t offset = uint32_t(uint8_t(bmp[10]) | uint8_t(bmp[11]) << 8);
    bmp.resize(offset);
    bmp[30] = 1;
    return bmp + pixels;
}

// TGA: type 1 (8-bit indices into a 24-bit map), 2 (24 or 32 bits), 3 (grey); +8 packs runs of equal pixels.
inline std::string encodeTga(unsigned width, unsigned height, unsigned type, unsigned bits, bool topFirst)
{
    // Strips the packing flag: 9, 10 and 11 become 1, 2 and 3.
    const unsigned kind = type & 7;
    std::string out;
    out += char(0);
    out += char(kind == 1 ? 1 : 0);
    out += char(type);
    putLe(out, 0, 2);
    putLe(out, kind == 1 ? 16 : 0, 2);
    out += char(kind == 1 ? 24 : 0);
    putLe(out, 0, 4);
    putLe(out, width, 2);
    putLe(out, height, 2);
    out += char(bits);
    out += char((topFirst ? 0x20 : 0) | (bits == 32 ? 8 : 0));
    if (kind == 1)
        for (unsigned i = 0; i < 16; ++i) {
            const Rgba c = paletteColour(i);
            out += {char(c.b), char(c.g), char(c.r)};
        }
    std::vector<std::string> pixels;
    for (unsigned row = 0; row < height; ++row)
        for (unsigned x = 0; x < width; ++x) {
            const unsigned y = topFirst ? row : height - 1 - row;
            // Runs of two in each row, so that packed files hold both packet kinds.
            const Rgba p = samplePixel(x / 2 * 2, y);
            std::string pixel;
            if (kind == 1)
                pixel = char(paletteIndex(x / 2 * 2, y, 16));
            else if (kind == 3)
                pixel = char(p.g);
            else
                pixel = bits == 32 ? std::string{char(p.b), char(p.g), char(p.r), char(p.a)}
                                   : std::string{char(p.b), char(p.g), char(p.r)};
            pixels.push_back(pixel);
        }
    if (!(type & 8)) {
        for (const std::string& pixel : pixels)
            out += pixel;
        return out;
    }
    for (size_t i = 0; i < pixels.size();) {
        // The low seven bits of a packet's head hold the count less one, so 0x81 is a run of two
        // and 0 one stored pixel. Row ends are not looked at: equal pixels on both sides of one
        // would share a run.
        if (i + 1 < pixels.size() && pixels[i] == pixels[i + 1]) {
            out += char(0x80 | 1);
            out += pixels[i];
            i += 2;
        } else {
            out += char(0);
            out += pixels[i];
            i += 1;
        }
    }
    return out;
}

}
