// PNG through libpng's simplified reader, from memory: the sides are checked after the header and before the
// pixels are allocated, and libpng's own errors (a cut file, a bad checksum) end the read with its message.
#include <png.h>

#include "render/resources/internal/image_decoders.h"

namespace {

// Deflate packs at most 1032 bytes into one, and a 1-bit grey row packs 8 pixels into a byte: an image that claims
// more pixels than that could ever hold is refused before its pixels are allocated.
constexpr uint64_t mostPixelsPerFileByte = 1032 * 8;

bool pngFailed(png_image& png, std::string& why)
{
    why = std::string("damaged: ") + png.message;
    png_image_free(&png);
    return false;
}

}

bool decodePng(const std::string_view bytes, DecodedImage& image, std::string& why)
{
    // libpng stops reading after the last pixel: a file that lost its end chunk would pass.
    if (bytes.find(std::string_view("\0\0\0\0IEND", 8)) == std::string_view::npos) {
        why = "cut";
        return false;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        return pngFailed(png, why);
    if (!imageSidesFit(png.width, png.height, why)) {
        png_image_free(&png);
        return false;
    }
    if (uint64_t(png.width) * png.height > uint64_t(bytes.size()) * mostPixelsPerFileByte) {
        png_image_free(&png);
        why = "cut (far fewer bytes than its " + std::to_string(png.width) + "x" + std::to_string(png.height) +
              " pixels need)";
        return false;
    }
    image.alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = PNG_FORMAT_BGRA; // the engine's A8R8G8B8 in memory
    allocatePixels(image, png.width, png.height);
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr))
        return pngFailed(png, why);
    return true;
}
