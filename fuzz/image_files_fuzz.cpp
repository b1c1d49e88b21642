// Feeds arbitrary bytes to the image decoders, as a damaged or hostile texture in a mod would reach them. The first
// byte picks the name the file arrives under (which decides TGA and the reason given); whatever the rest, decoding
// ends in a reason or in an image of checked sides whose pixels fill exactly its buffer, never in a crash, a read
// past the bytes or an allocation sized by a number from the file beyond the side limit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "render/resources/image_files.h"

namespace {

constexpr const char* fileNames[] = {"fuzz.png", "fuzz.jpg", "fuzz.bmp", "fuzz.tga", "fuzz.pcx", "fuzz"};

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const char* name = fileNames[data[0] % (sizeof fileNames / sizeof fileNames[0])];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    DecodedImage image;
    std::string why;
    if (decodeImageFile(name, bytes, image, why)) {
        if (image.width < 1 || image.height < 1 || image.width > imageSideLimit || image.height > imageSideLimit ||
            image.pixels.size() != std::size_t(image.width) * image.height * 4)
            __builtin_trap();
    } else if (why.empty() || !image.pixels.empty()) {
        __builtin_trap();
    }
    return 0;
}
