// Image files from untrusted bytes: PNG, JPEG, BMP and TGA decoded by our own checked code, every size checked
// against the bytes before anything is allocated for it; every other format is refused. The engine's own image
// loaders never see a file: ours claims them all.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace irr {
class IrrlichtDevice;
namespace video {
class IImage;
class IVideoDriver;
}
}

// The longest side an image may have. Textures never need more, and a file that claims more is damaged or hostile:
// the check comes before the pixels are allocated.
constexpr uint32_t imageSideLimit = 8192;
// An image file longer than this is not read (it is read whole into memory before decoding).
constexpr uint64_t imageFileByteLimit = uint64_t(256) << 20;

enum class ImageFormat { png, jpeg, bmp, tga, refused };

struct DecodedImage {
    uint32_t width = 0;
    uint32_t height = 0;
    bool alpha = false; // the file has an alpha channel (the pixels carry it either way)
    // width * height pixels, top row first, 4 bytes each in the engine's A8R8G8B8 order in memory (B, G, R, A).
    std::vector<uint8_t> pixels;
};

// The format the bytes decode as: PNG, JPEG and BMP by their signature, TGA (which has none) by the name's
// extension ".tga".
ImageFormat imageFormatOf(std::string_view name, std::string_view bytes);

// Any thread. Decodes `bytes` (`name` picks TGA and words the reason); false with `why` set to a short reason
// ("cut", "bad dimensions 0x70000", "format not accepted (.pcx)") and `image` empty when they do not decode.
bool decodeImageFile(std::string_view name, std::string_view bytes, DecodedImage& image, std::string& why);

// Any thread (makes no texture). The engine image of `bytes`, never null: the decoded file, or after one log line
// naming `name` and why, the placeholder (a small magenta and black checker). The caller drops it.
irr::video::IImage* createCheckedImage(irr::video::IVideoDriver* driver, const char* name, std::string_view bytes);

// Any thread. One log line naming `name` and `why`, then the placeholder (the caller drops it).
irr::video::IImage* refuseImage(irr::video::IVideoDriver* driver, const char* name, const std::string& why);

// Any thread. The placeholder alone, without a line (the caller drops it).
irr::video::IImage* createPlaceholder(irr::video::IVideoDriver* driver);

// Whether `image` is the placeholder that createCheckedImage answers for a file that did not decode.
bool isPlaceholderImage(irr::video::IImage* image);

// Main thread, right after the device is made: the driver tries our loader first for every file, and since it
// claims every file and always answers an image, no engine loader ever runs.
void addCheckedImageLoader(irr::IrrlichtDevice* device);
