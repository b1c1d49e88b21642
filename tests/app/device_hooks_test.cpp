// The app's step on each new device: from then on the engine opens no named pipe itself.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/app_library.h"
#include "app/device_hooks.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_thread.h"

TEST(DeviceHooks, ANewDeviceOpensNoPipe)
{
    registerAppLibrary();
    registerAppLibrary(); // a second registration adds no second step
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    device->getLogger()->setLogLevel(irr::ELL_NONE);
    runDeviceCreatedHooks(device);
    EXPECT_EQ(device->getFileSystem()->getFileArchiveCount(), 1u);

    const std::filesystem::path dir = qvtest::makeTempDir("qvhooks");
    const std::string pipe = (dir / "font.xml").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    qvtest::LogCapture log;
    qvtest::TestThread([&] {
        irr::io::IXMLReader* xml = device->getFileSystem()->createXMLReader(pipe.c_str());
        if (xml)
            xml->drop();
    }).join();
    EXPECT_NE(log.text().find("font.xml\" is not a regular file"), std::string::npos) << log.text();
    device->drop();
    std::filesystem::remove_all(dir);
}
