// BMP, our own reader: 1, 4 and 8-bit palettes, 16, 24 and 32-bit pixels (with colour masks), bottom-up and
// top-down, and run-length packed 4 and 8-bit palettes. Every offset, palette, row and run is checked against the
// file's length before it is read, and runs are clipped to the image.
#include <bit>

#include "render/resources/internal/image_decoders.h"

namespace {

constexpr uint64_t fileHeaderSize = 14;
constexpr uint32_t coreHeaderSize = 12; // the oldest header: 16-bit sides, 3-byte palette entries
constexpr uint32_t infoHeaderSize = 40;
constexpr uint32_t compressionNone = 0;
constexpr uint32_t compressionRle8 = 1;
constexpr uint32_t compressionRle4 = 2;
constexpr uint32_t compressionMasks = 3;
constexpr uint32_t compressionMasksWithAlpha = 6;

struct BmpLayout {
    int64_t width = 0;
    int64_t height = 0; // negative: the first row in the file is the top one
    uint32_t bitsPerPixel = 0;
    uint32_t compression = compressionNone;
    uint64_t paletteOffset = 0;
    uint32_t paletteEntries = 0;
    uint32_t paletteEntrySize = 4;
    uint64_t pixelOffset = 0;
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
};

// One channel out of a masked pixel, scaled to 8 bits.
uint8_t maskedChannel(uint32_t pixel, uint32_t mask, uint8_t none)
{
    if (!mask)
        return none;
    const int shift = std::countr_zero(mask);
    const uint32_t field = mask >> shift;
    const uint32_t value = (pixel & mask) >> shift;
    const int bits = std::bit_width(field);
    if (bits >= 8)
        return uint8_t(value >> (bits - 8));
    return uint8_t(value * 255 / field);
}

bool readMasks(const ByteView& file, uint32_t headerSize, BmpLayout& bmp, std::string& why)
{
    // After a 40-byte header the masks follow it; in the larger headers they sit at the same place inside it.
    const bool alphaMask = bmp.compression == compressionMasksWithAlpha || headerSize >= 56;
    if (!file.has(fileHeaderSize + infoHeaderSize, alphaMask ? 16 : 12)) {
        why = "cut";
        return false;
    }
    for (int i = 0; i < (alphaMask ? 4 : 3); ++i)
        bmp.masks[i] = file.u32(fileHeaderSize + infoHeaderSize + 4 * i);
    if (headerSize == infoHeaderSize)
        bmp.paletteOffset += alphaMask ? 16 : 12;
    return true;
}

void setDefaultMasks(BmpLayout& bmp)
{
    if (bmp.bitsPerPixel == 16) {
        bmp.masks[0] = 0x7C00;
        bmp.masks[1] = 0x03E0;
        bmp.masks[2] = 0x001F;
    } else if (bmp.bitsPerPixel == 32) {
        bmp.masks[0] = 0x00FF0000;
        bmp.masks[1] = 0x0000FF00;
        bmp.masks[2] = 0x000000FF;
    }
}

bool readInfoHeader(const ByteView& file, uint32_t headerSize, BmpLayout& bmp, std::string& why)
{
    if (!file.has(fileHeaderSize, infoHeaderSize)) {
        why = "cut";
        return false;
    }
    bmp.width = int32_t(file.u32(18));
    bmp.height = int32_t(file.u32(22));
    bmp.bitsPerPixel = file.u16(28);
    bmp.compression = file.u32(30);
    bmp.paletteEntries = file.u32(46);
    bmp.paletteOffset = fileHeaderSize + headerSize;
    setDefaultMasks(bmp);
    if (bmp.compression == compressionMasks || bmp.compression == compressionMasksWithAlpha)
        return readMasks(file, headerSize, bmp, why);
    return true;
}

bool readHeaders(const ByteView& file, BmpLayout& bmp, std::string& why)
{
    if (!file.has(0, fileHeaderSize + 4)) {
        why = "cut";
        return false;
    }
    bmp.pixelOffset = file.u32(10);
    const uint32_t headerSize = file.u32(14);
    if (headerSize == coreHeaderSize) {
        if (!file.has(fileHeaderSize, coreHeaderSize)) {
            why = "cut";
            return false;
        }
        bmp.width = file.u16(18);
        bmp.height = file.u16(20);
        bmp.bitsPerPixel = file.u16(24);
        bmp.paletteOffset = fileHeaderSize + coreHeaderSize;
        bmp.paletteEntrySize = 3;
        setDefaultMasks(bmp);
        return true;
    }
    if (headerSize < infoHeaderSize || headerSize > 1024) {
        why = "damaged: BMP header of " + std::to_string(headerSize) + " bytes";
        return false;
    }
    return readInfoHeader(file, headerSize, bmp, why);
}

bool checkPixelKind(const BmpLayout& bmp, std::string& why)
{
    const uint32_t bits = bmp.bitsPerPixel;
    const bool paletted = bits == 1 || bits == 4 || bits == 8;
    const bool masked = bmp.compression == compressionMasks || bmp.compression == compressionMasksWithAlpha;
    if (bmp.compression == compressionNone && (paletted || bits == 16 || bits == 24 || bits == 32))
        return true;
    if (masked && (bits == 16 || bits == 32))
        return true;
    if ((bmp.compression == compressionRle8 && bits == 8) || (bmp.compression == compressionRle4 && bits == 4))
        return true;
    why = "BMP of " + std::to_string(bits) + " bits with compression " + std::to_string(bmp.compression) +
          " not accepted";
    return false;
}

bool checkPalette(const ByteView& file, BmpLayout& bmp, std::string& why)
{
    if (bmp.bitsPerPixel > 8)
        return true;
    const uint32_t most = 1u << bmp.bitsPerPixel;
    if (bmp.paletteEntries == 0 || bmp.paletteEntries > most)
        bmp.paletteEntries = most;
    if (!file.has(bmp.paletteOffset, uint64_t(bmp.paletteEntries) * bmp.paletteEntrySize)) {
        why = "cut";
        return false;
    }
    return true;
}

void putPaletteColour(const ByteView& file, const BmpLayout& bmp, uint32_t entry, DecodedImage& image, uint64_t index)
{
    if (entry >= bmp.paletteEntries)
        return putPixel(image, index, 0, 0, 0, 0xFF);
    const uint64_t at = bmp.paletteOffset + uint64_t(entry) * bmp.paletteEntrySize;
    putPixel(image, index, file.u8(at + 2), file.u8(at + 1), file.u8(at), 0xFF);
}

// A run-length packed pixel at (x, y) counted from the first stored row; outside the image it is dropped.
void putRunPixel(const ByteView& file, const BmpLayout& bmp, uint64_t x, uint64_t y, uint32_t entry,
                 DecodedImage& image)
{
    if (x >= image.width || y >= image.height)
        return;
    const uint64_t top = bmp.height < 0 ? y : image.height - 1 - y;
    putPaletteColour(file, bmp, entry, image, top * image.width + x);
}

// Pairs of bytes: a count and a pixel pair to repeat, or after a zero count an escape (end of row, end of image, a
// jump) or a count of stored pixels, padded to two bytes. Each step reads at least two bytes, so it ends.
bool readRuns(const ByteView& file, const BmpLayout& bmp, DecodedImage& image, std::string& why)
{
    const bool four = bmp.compression == compressionRle4;
    uint64_t x = 0, y = 0, at = bmp.pixelOffset;
    while (y < image.height) {
        if (!file.has(at, 2)) {
            why = "cut";
            return false;
        }
        const uint32_t count = file.u8(at), value = file.u8(at + 1);
        at += 2;
        if (count > 0) {
            for (uint32_t i = 0; i < count; ++i, ++x)
                putRunPixel(file, bmp, x, y, four ? (i % 2 ? value & 15 : value >> 4) : value, image);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (!file.has(at, 2)) {
                why = "cut";
                return false;
            }
            x += file.u8(at);
            y += file.u8(at + 1);
            at += 2;
        } else {
            const uint64_t stored = ((four ? (value + 1) / 2 : value) + 1) / 2 * 2;
            if (!file.has(at, stored)) {
                why = "cut";
                return false;
            }
            for (uint32_t i = 0; i < value; ++i, ++x) {
                const uint32_t byte = file.u8(at + (four ? i / 2 : i));
                putRunPixel(file, bmp, x, y, four ? (i % 2 ? byte & 15 : byte >> 4) : byte, image);
            }
            at += stored;
        }
    }
    return true;
}

// One pixel of a row whose bytes are known to be there. An index past the palette is black.
void copyPixel(const ByteView& file, const BmpLayout& bmp, const uint8_t* row, int64_t x, DecodedImage& image,
               uint64_t index)
{
    const uint32_t bits = bmp.bitsPerPixel;
    if (bits <= 8) {
        const uint64_t bit = uint64_t(x) * bits;
        const uint32_t entry = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        return putPaletteColour(file, bmp, entry, image, index);
    }
    if (bits == 24)
        return putPixel(image, index, row[x * 3 + 2], row[x * 3 + 1], row[x * 3], 0xFF);
    const uint32_t pixel = bits == 16 ? uint32_t(row[x * 2] | row[x * 2 + 1] << 8)
                                      : uint32_t(row[x * 4] | row[x * 4 + 1] << 8 | row[x * 4 + 2] << 16 |
                                                 uint32_t(row[x * 4 + 3]) << 24);
    putPixel(image, index, maskedChannel(pixel, bmp.masks[0], 0), maskedChannel(pixel, bmp.masks[1], 0),
             maskedChannel(pixel, bmp.masks[2], 0), maskedChannel(pixel, bmp.masks[3], 0xFF));
}

// A plain 32-bit file's fourth byte is alpha only when some pixel uses it: most writers leave it 0 throughout.
void keepAlphaOnlyWhenUsed(const BmpLayout& bmp, DecodedImage& image)
{
    if (bmp.bitsPerPixel != 32 || bmp.compression != compressionNone)
        return;
    image.alpha = false;
    for (uint64_t i = 3; i < image.pixels.size() && !image.alpha; i += 4)
        image.alpha = image.pixels[i] != 0;
    if (!image.alpha)
        for (uint64_t i = 3; i < image.pixels.size(); i += 4)
            image.pixels[i] = 0xFF;
}

}

bool decodeBmp(const std::string_view bytes, DecodedImage& image, std::string& why)
{
    const ByteView file{bytes};
    BmpLayout bmp;
    if (!readHeaders(file, bmp, why) || !checkPixelKind(bmp, why))
        return false;
    const int64_t height = bmp.height < 0 ? -bmp.height : bmp.height;
    if (!imageSidesFit(bmp.width, height, why) || !checkPalette(file, bmp, why))
        return false;
    if (bmp.compression == compressionRle8 || bmp.compression == compressionRle4) {
        allocatePixels(image, uint32_t(bmp.width), uint32_t(height));
        return readRuns(file, bmp, image, why);
    }
    // Rows are padded to 4 bytes; some writers leave the last row's padding out.
    const uint64_t rowBytes = (uint64_t(bmp.width) * bmp.bitsPerPixel + 7) / 8;
    const uint64_t stride = (rowBytes + 3) / 4 * 4;
    if (!file.has(bmp.pixelOffset, stride * uint64_t(height - 1) + rowBytes)) {
        why = "cut";
        return false;
    }
    if (bmp.bitsPerPixel == 32 && bmp.compression == compressionNone)
        bmp.masks[3] = 0xFF000000;
    image.alpha = bmp.masks[3] != 0;
    allocatePixels(image, uint32_t(bmp.width), uint32_t(height));
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* row = file.at(bmp.pixelOffset + stride * uint64_t(y));
        const int64_t top = bmp.height < 0 ? y : height - 1 - y;
        for (int64_t x = 0; x < bmp.width; ++x)
            copyPixel(file, bmp, row, x, image, uint64_t(top) * bmp.width + x);
    }
    keepAlphaOnlyWhenUsed(bmp, image);
    return true;
}
