// Which decoder a file goes to, and the engine image (or the placeholder) made of what it decoded.
#include "render/resources/image_files.h"

#include <irrlicht/IImage.h>
#include <irrlicht/IVideoDriver.h>

#include <cstring>

#include "foundation/log.h"
#include "render/resources/internal/image_decoders.h"

namespace {

constexpr std::string_view pngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::string_view jpegSignature("\xFF\xD8\xFF", 3);
constexpr std::string_view bmpSignature("BM", 2);

// The name's extension in lower case ASCII, with its dot ("" when it has none).
std::string extensionOf(std::string_view name)
{
    const size_t dot = name.rfind('.');
    const size_t slash = name.find_last_of("/\\");
    // A dot before the last slash belongs to a folder: "mods.v2/wall" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot))
        return {};
    // At most 8 characters are kept, dot included, which bounds what the log shows. The accepted
    // extensions are all shorter, so a cut one can't match them by accident.
    std::string extension(name.substr(dot, 8));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return extension;
}

// The format a name promises; a file of an accepted format must also carry that format's signature.
ImageFormat formatNamed(std::string_view name)
{
    const std::string extension = extensionOf(name);
    if (extension == ".png")
        return ImageFormat::png;
    if (extension == ".jpg" || extension == ".jpeg" || extension == ".jpe")
        return ImageFormat::jpeg;
    if (extension == ".bmp")
        return ImageFormat::bmp;
    if (extension == ".tga")
        return ImageFormat::tga;
    return ImageFormat::refused;
}

// Finds the reason for a file that matched no signature. It always returns false, so that the
// caller can return its result directly.
bool refuse(std::string_view name, std::string_view bytes, std::string& why)
{
    const ImageFormat named = formatNamed(name);
    if (named == ImageFormat::refused) {
        const std::string extension = extensionOf(name);
        why = extension.empty() ? "format not accepted" : "format not accepted (" + extension + ")";
    } else if (bytes.size() < pngSignature.size()) {
        why = "cut";
    } else {
        // A .tga name never gets here, because imageFormatOf sends it to its decoder; what remains
        // is BMP.
        why = named == ImageFormat::png ? "damaged: no PNG signature"
              : named == ImageFormat::jpeg ? "damaged: no JPEG signature"
                                           : "damaged: no BMP signature";
    }
    return false;
}

// A distinct error image: a magenta and black checker of 4-pixel squares.
constexpr uint32_t placeholderSide = 16;
// Both the maker and the recogniser of the placeholder use this, so they can't drift apart. (0,0)
// is magenta, (4,0) black and (4,4) magenta again.
uint32_t placeholderColour(uint32_t x, uint32_t y)
{
    return ((x / 4 + y / 4) % 2) ? 0xFF000000u : 0xFFFF00FFu;
}

// A name from a mod may hold control characters: the log line stays one line.
std::string printableName(const char* name)
{
    std::string shown = name ? name : "";
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return shown;
}

}

// The caller owns the returned image and must drop it.
irr::video::IImage* createPlaceholder(irr::video::IVideoDriver* driver)
{
    irr::video::IImage* image =
        driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(placeholderSide, placeholderSide));
    for (uint32_t y = 0; y < placeholderSide; ++y)
        for (uint32_t x = 0; x < placeholderSide; ++x)
            image->setPixel(x, y, irr::video::SColor(placeholderColour(x, y)));
    return image;
}

// Content goes before the name: a PNG called "wall.jpg" is decoded as PNG. Only TGA is chosen by
// name, since it has no signature at its start, and only after the others have failed to match.
ImageFormat imageFormatOf(const std::string_view name, const std::string_view bytes)
{
    if (bytes.starts_with(pngSignature))
        return ImageFormat::png;
    if (bytes.starts_with(jpegSignature))
        return ImageFormat::jpeg;
    if (bytes.starts_with(bmpSignature))
        return ImageFormat::bmp;
    if (formatNamed(name) == ImageFormat::tga)
        return ImageFormat::tga;
    return ImageFormat::refused;
}

bool decodeImageFile(const std::string_view name, const std::string_view bytes, DecodedImage& image, std::string& why)
{
    // Cleared at the start and again after a failed decode, because a decoder may have allocated
    // or partly filled the image before it failed. The caller gets a whole image or an empty one.
    image = DecodedImage{};
    bool decoded = false;
    if (bytes.empty()) {
        why = "empty file";
        return false;
    }
    switch (imageFormatOf(name, bytes)) {
    case ImageFormat::png: decoded = decodePng(bytes, image, why); break;
    case ImageFormat::jpeg: decoded = decodeJpeg(bytes, image, why); break;
    case ImageFormat::bmp: decoded = decodeBmp(bytes, image, why); break;
    case ImageFormat::tga: decoded = decodeTga(bytes, image, why); break;
    case ImageFormat::refused: return refuse(name, bytes, why);
    }
    if (!decoded)
        image = DecodedImage{};
    return decoded;
}

// The sides come as signed 64-bit numbers so that negative or huge values from a file are caught
// before a decoder narrows them to 32 bits.
bool imageSidesFit(const int64_t width, const int64_t height, std::string& why)
{
    if (width >= 1 && height >= 1 && width <= imageSideLimit && height <= imageSideLimit)
        return true;
    why = "bad dimensions " + std::to_string(width) + "x" + std::to_string(height);
    return false;
}

void allocatePixels(DecodedImage& image, const uint32_t width, const uint32_t height)
{
    image.width = width;
    image.height = height;
    // The product is widened first: 40000 x 40000 x 4 is 6.4 billion, more than 32 bits hold.
    image.pixels.assign(uint64_t(width) * height * 4, 0);
    // Every pixel starts as opaque black, so those a run-length packed file skips are still
    // defined.
    for (uint64_t i = 3; i < image.pixels.size(); i += 4)
        image.pixels[i] = 0xFF;
}

// A file that fails to decode still yields an image, the placeholder, and a log line. The caller
// drops the result in either case.
irr::video::IImage* createCheckedImage(irr::video::IVideoDriver* const driver, const char* const name,
                                       const std::string_view bytes)
{
    DecodedImage decoded;
    std::string why;
    if (!decodeImageFile(name ? name : "", bytes, decoded, why))
        return refuseImage(driver, name, why);
    irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, {decoded.width, decoded.height});
    // Nothing is converted here: the decoded pixels must already have the engine's A8R8G8B8 memory
    // layout, 4 bytes each with no gaps between rows.
    std::memcpy(image->lock(), decoded.pixels.data(), decoded.pixels.size());
    image->unlock();
    return image;
}

irr::video::IImage* refuseImage(irr::video::IVideoDriver* const driver, const char* const name, const std::string& why)
{
    logError("Image \"%s\" not loaded: %s; the error image stands in\n", printableName(name).c_str(), why.c_str());
    return createPlaceholder(driver);
}

// Judges by size and pixels, not by identity, so a copy of the placeholder counts too. Null does
// not.
bool isPlaceholderImage(irr::video::IImage* const image)
{
    // Comparing the size first keeps the pixel reads below inside the image.
    if (!image || image->getDimension() != irr::core::dimension2du(placeholderSide, placeholderSide))
        return false;
    for (uint32_t y = 0; y < placeholderSide; ++y)
        for (uint32_t x = 0; x < placeholderSide; ++x)
            if (image->getPixel(x, y).color != placeholderColour(x, y))
                return false;
    return true;
}
