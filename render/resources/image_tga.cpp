// TGA, our own reader: colour-mapped, true-colour and grey images (types 1, 2, 3), plain or run-length packed
// (9, 10, 11), of 8, 15, 16, 24 and 32 bits, either origin. Every packet is checked against the bytes left and
// against the pixels left; a run that would pass the image's end is damage.
#include "render/resources/internal/image_decoders.h"

namespace {

constexpr uint64_t tgaHeaderSize = 18;

struct TgaLayout {
    uint32_t type = 0; // 1 colour-mapped, 2 true-colour, 3 grey; +8 when run-length packed
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pixelBytes = 0;
    uint32_t pixelBits = 0;
    uint64_t mapOffset = 0;
    uint32_t mapFirst = 0;
    uint32_t mapEntries = 0;
    uint32_t mapBits = 0;
    uint64_t dataOffset = 0;
    bool topFirst = false;
    bool rightToLeft = false;
    bool sixteenBitAlpha = false; // the descriptor gives 16-bit pixels an attribute bit: their top bit is alpha
};

uint8_t expandFive(uint32_t value)
{
    return uint8_t((value << 3) | (value >> 2));
}

// A true-colour value of `bits` at `p` (the bytes are known to be there).
void colourOf(const uint8_t* p, uint32_t bits, bool sixteenBitAlpha, uint8_t rgba[4])
{
    if (bits == 15 || bits == 16) {
        const uint32_t v = uint32_t(p[0] | p[1] << 8);
        rgba[0] = expandFive(v >> 10 & 31);
        rgba[1] = expandFive(v >> 5 & 31);
        rgba[2] = expandFive(v & 31);
        rgba[3] = bits == 16 && sixteenBitAlpha && !(v & 0x8000) ? 0 : 0xFF;
        return;
    }
    rgba[0] = p[2];
    rgba[1] = p[1];
    rgba[2] = p[0];
    rgba[3] = bits == 32 ? p[3] : 0xFF;
}

// One stored pixel as a colour: grey, looked up in the colour map (an entry outside it is black) or true colour.
void pixelOf(const ByteView& file, const TgaLayout& tga, const uint8_t* p, uint8_t rgba[4])
{
    const uint32_t kind = tga.type & 7;
    if (kind == 3) {
        rgba[0] = rgba[1] = rgba[2] = p[0];
        rgba[3] = 0xFF;
    } else if (kind == 1) {
        const uint32_t index = p[0];
        if (index < tga.mapFirst || index - tga.mapFirst >= tga.mapEntries) {
            rgba[0] = rgba[1] = rgba[2] = 0;
            rgba[3] = 0xFF;
            return;
        }
        const uint64_t entryBytes = (tga.mapBits + 7) / 8;
        colourOf(file.at(tga.mapOffset + (index - tga.mapFirst) * entryBytes), tga.mapBits, tga.sixteenBitAlpha, rgba);
    } else {
        colourOf(p, tga.pixelBits, tga.sixteenBitAlpha, rgba);
    }
}

bool checkKind(const TgaLayout& tga, bool hasMap, std::string& why)
{
    const uint32_t kind = tga.type & 7;
    const bool trueColour = tga.pixelBits == 15 || tga.pixelBits == 16 || tga.pixelBits == 24 || tga.pixelBits == 32;
    const bool mapFits = tga.mapBits == 15 || tga.mapBits == 16 || tga.mapBits == 24 || tga.mapBits == 32;
    if ((tga.type & ~8u) < 1 || (tga.type & ~8u) > 3) {
        why = "TGA type " + std::to_string(tga.type) + " not accepted";
        return false;
    }
    if ((kind == 1 && (!hasMap || !mapFits || tga.pixelBits != 8)) || (kind == 2 && !trueColour) ||
        (kind == 3 && tga.pixelBits != 8)) {
        why = "TGA type " + std::to_string(tga.type) + " of " + std::to_string(tga.pixelBits) + " bits not accepted";
        return false;
    }
    return true;
}

bool readHeader(const ByteView& file, TgaLayout& tga, std::string& why)
{
    if (!file.has(0, tgaHeaderSize)) {
        why = "cut";
        return false;
    }
    const bool hasMap = file.u8(1) == 1;
    tga.type = file.u8(2);
    tga.mapFirst = file.u16(3);
    tga.mapEntries = file.u16(5);
    tga.mapBits = file.u8(7);
    tga.width = file.u16(12);
    tga.height = file.u16(14);
    tga.pixelBits = file.u8(16);
    tga.pixelBytes = (tga.pixelBits + 7) / 8;
    tga.topFirst = file.u8(17) & 0x20;
    tga.rightToLeft = file.u8(17) & 0x10;
    tga.sixteenBitAlpha = (file.u8(17) & 0x0F) != 0;
    tga.mapOffset = tgaHeaderSize + file.u8(0);
    const uint64_t mapBytes = hasMap ? uint64_t(tga.mapEntries) * ((tga.mapBits + 7) / 8) : 0;
    tga.dataOffset = tga.mapOffset + mapBytes;
    if (!checkKind(tga, hasMap, why) || !imageSidesFit(tga.width, tga.height, why))
        return false;
    if (!file.has(tga.mapOffset, mapBytes)) {
        why = "cut";
        return false;
    }
    return true;
}

// Where the n-th stored pixel goes in the top-first, left-to-right image.
uint64_t placeOf(const TgaLayout& tga, uint64_t n)
{
    const uint64_t row = n / tga.width;
    const uint64_t column = n % tga.width;
    const uint64_t y = tga.topFirst ? row : tga.height - 1 - row;
    const uint64_t x = tga.rightToLeft ? tga.width - 1 - column : column;
    return y * tga.width + x;
}

void storePixel(const ByteView& file, const TgaLayout& tga, const uint8_t* p, DecodedImage& image, uint64_t n)
{
    uint8_t rgba[4];
    pixelOf(file, tga, p, rgba);
    putPixel(image, placeOf(tga, n), rgba[0], rgba[1], rgba[2], rgba[3]);
}

bool readPlain(const ByteView& file, const TgaLayout& tga, DecodedImage& image, std::string& why)
{
    const uint64_t count = uint64_t(tga.width) * tga.height;
    if (!file.has(tga.dataOffset, count * tga.pixelBytes)) {
        why = "cut";
        return false;
    }
    for (uint64_t n = 0; n < count; ++n)
        storePixel(file, tga, file.at(tga.dataOffset + n * tga.pixelBytes), image, n);
    return true;
}

// Run-length packets: a header byte, then one pixel repeated (top bit set) or that many pixels stored.
bool readPacked(const ByteView& file, const TgaLayout& tga, DecodedImage& image, std::string& why)
{
    const uint64_t count = uint64_t(tga.width) * tga.height;
    uint64_t at = tga.dataOffset;
    for (uint64_t n = 0; n < count;) {
        const bool repeated = file.u8(at) & 0x80;
        const uint64_t length = (file.u8(at) & 0x7F) + 1;
        const uint64_t stored = repeated ? 1 : length;
        if (!file.has(at, 1 + stored * tga.pixelBytes)) {
            why = "cut";
            return false;
        }
        if (length > count - n) {
            why = "damaged: a run passes the image's end";
            return false;
        }
        for (uint64_t i = 0; i < length; ++i)
            storePixel(file, tga, file.at(at + 1 + (repeated ? 0 : i * tga.pixelBytes)), image, n + i);
        n += length;
        at += 1 + stored * tga.pixelBytes;
    }
    return true;
}

}

bool decodeTga(const std::string_view bytes, DecodedImage& image, std::string& why)
{
    const ByteView file{bytes};
    TgaLayout tga;
    if (!readHeader(file, tga, why))
        return false;
    // A packet draws at most 128 pixels: a file far shorter than its sides is cut, before the pixels are allocated.
    const uint64_t pixels = uint64_t(tga.width) * tga.height;
    const uint64_t fewestBytes = tga.type & 8 ? (pixels + 127) / 128 * (1 + tga.pixelBytes) : pixels * tga.pixelBytes;
    if (!file.has(tga.dataOffset, fewestBytes)) {
        why = "cut";
        return false;
    }
    const uint32_t kind = tga.type & 7;
    const uint32_t bits = kind == 1 ? tga.mapBits : tga.pixelBits;
    image.alpha = bits == 32 || (bits == 16 && tga.sixteenBitAlpha);
    allocatePixels(image, tga.width, tga.height);
    return tga.type & 8 ? readPacked(file, tga, image, why) : readPlain(file, tga, image, why);
}
