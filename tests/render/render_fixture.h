// The renderer's tests run on Irrlicht's null driver, in a temporary folder that stands for the data folders.
#pragma once
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <filesystem>

#include "render/device_globals.h"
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
