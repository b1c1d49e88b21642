// The engine image loader in front of all others. The engine's own loaders overrun their buffers on damaged PCX,
// SGI, TGA, BMP and JPEG files and probe short files at negative offsets, so none of them may see a file: the
// driver tries the loader added last first, and this one claims every name, every file and always answers an image.
#include <irrlicht/IImageLoader.h>
#include <irrlicht/IReadFile.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/IrrlichtDevice.h>

#include <string>

#include "render/resources/image_files.h"

namespace {

class CheckedImageLoader : public irr::video::IImageLoader {
public:
    // The driver owns this loader, so the loader does not grab the driver back.
    explicit CheckedImageLoader(irr::video::IVideoDriver* videoDriver) : driver(videoDriver) { }

    bool isALoadableFileExtension(const irr::io::path&) const override { return true; }
    bool isALoadableFileFormat(irr::io::IReadFile*) const override { return true; }

    // The whole file through one bounded read, then decoded from memory.
    irr::video::IImage* loadImage(irr::io::IReadFile* file) const override
    {
        if (!file)
            return nullptr;
        const char* name = file->getFileName().c_str();
        const long size = file->getSize();
        // The checked file archive hands the engine an empty file for one it refused (a pipe, a device, no bytes)
        // and has said so: a second line would only repeat it.
        if (size == 0)
            return createPlaceholder(driver);
        if (size < 0 || uint64_t(size) > imageFileByteLimit)
            return refuseImage(driver, name, "larger than " + std::to_string(imageFileByteLimit) + " bytes");
        std::string bytes(size_t(size), '\0');
        irr::s32 got = file->seek(0) ? file->read(bytes.data(), irr::u32(size)) : 0;
        bytes.resize(size_t(got > 0 ? got : 0)); // a short read decodes as a cut file
        return createCheckedImage(driver, name, bytes);
    }

private:
    irr::video::IVideoDriver* driver;
};

}

void addCheckedImageLoader(irr::IrrlichtDevice* const device)
{
    irr::video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    if (!driver)
        return;
    CheckedImageLoader* loader = new CheckedImageLoader(driver);
    driver->addExternalImageLoader(loader);
    loader->drop();
}
