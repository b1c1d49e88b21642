// The renderer's tests run on Irrlicht's null driver, in a temporary folder that stands for the data folders.
#pragma once
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <filesystem>

#include "render/render_state.h"
#include "render/resources/resource_registry.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

namespace qvtest {

class RenderTest : public testing::Test {
protected:
    void SetUp() override
    {
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_NE(device, nullptr);
        initDeviceGlobals(device);
        before = std::filesystem::current_path();
        std::filesystem::current_path(data.path()); // data paths resolve inside the working folder
    }
    void TearDown() override
    {
        unloadGraphicsResources();
        std::filesystem::current_path(before);
        initDeviceGlobals(nullptr);
        device->drop();
    }

    // Writes a file under the data folder and answers its path relative to it.
    std::string write(const std::string& relative, const std::string& bytes)
    {
        writeFileBytes(data.path() / relative, bytes);
        return relative;
    }

    TempHome data;
    std::filesystem::path before;
    irr::IrrlichtDevice* device = nullptr;
};

}

namespace qvtest {

// Writes a `width` x `height` PNG of one colour under the data folder (relative path). Needs the fixture's device.
inline void writePng(irr::video::IVideoDriver* driver, const std::string& relative, unsigned width, unsigned height,
                     irr::video::SColor colour = irr::video::SColor(0xFF3366CC))
{
    std::filesystem::create_directories(std::filesystem::path(relative).parent_path());
    irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(width, height));
    image->fill(colour);
    driver->writeImageToFile(image, relative.c_str());
    image->drop();
}

}
