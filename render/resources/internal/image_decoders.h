// The decoders behind decodeImageFile, one per accepted format, and what they share. Each checks the image's sides
// before it allocates the pixels and answers false with a short reason when the bytes do not decode.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "render/resources/image_files.h"

bool decodePng(std::string_view bytes, DecodedImage& image, std::string& why);
bool decodeJpeg(std::string_view bytes, DecodedImage& image, std::string& why);
bool decodeBmp(std::string_view bytes, DecodedImage& image, std::string& why);
bool decodeTga(std::string_view bytes, DecodedImage& image, std::string& why);

// Whether an image of these sides may be allocated: each from 1 to imageSideLimit. Sets `why` when not. The sides
// are 64-bit so that a negative or huge number from a file arrives unchanged.
bool imageSidesFit(int64_t width, int64_t height, std::string& why);

// Sized for the sides (checked first): every pixel opaque black.
void allocatePixels(DecodedImage& image, uint32_t width, uint32_t height);

// Little-endian fields at an offset into the file's bytes; reading past the end answers 0, so check `has` first.
struct ByteView {
    std::string_view bytes;

    bool has(uint64_t offset, uint64_t count) const { return offset <= bytes.size() && count <= bytes.size() - offset; }
    uint8_t u8(uint64_t offset) const { return has(offset, 1) ? uint8_t(bytes[offset]) : 0; }
    uint16_t u16(uint64_t offset) const { return uint16_t(u8(offset) | u8(offset + 1) << 8); }
    uint32_t u32(uint64_t offset) const { return uint32_t(u16(offset)) | uint32_t(u16(offset + 2)) << 16; }
    const uint8_t* at(uint64_t offset) const { return reinterpret_cast<const uint8_t*>(bytes.data()) + offset; }
};

// One pixel into the decoded image's B, G, R, A bytes.
inline void putPixel(DecodedImage& image, uint64_t index, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    uint8_t* p = image.pixels.data() + index * 4;
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = a;
}
