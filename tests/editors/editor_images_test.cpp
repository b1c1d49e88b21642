// The editors' tool-bar images (tools/make_editor_images.py): every name the model and particle editors load is
// there and decodes, a plain and a pressed face each.
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <string>

#include "tests/support/temp_home.h"

namespace {

TEST(EditorImages, EveryToolBarImageOfBothEditorsLoads)
{
    static const char* const stems[] = {"ship_facing", "light_white", "orange_light", "firing_points",
                                        "impact_points", "ed_save", "ed_new", "ed_open", "ed_play", "ed_stop",
                                        "ed_toggle", "ed_reset"};
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    for (const char* stem : stems)
        for (const char* face : {"", "_pressed"}) {
            const std::string path =
                (qvtest::sourceDir() / "Images/Editors" / (std::string(stem) + face + ".png")).string();
            irr::video::IImage* image = driver->createImageFromFile(path.c_str());
            ASSERT_NE(image, nullptr) << path;
            EXPECT_EQ(image->getDimension(), irr::core::dimension2du(24, 24)) << path;
            image->drop();
        }
    device->drop();
}

}
