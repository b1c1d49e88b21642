// fonts/fonts.xml: fonts for the current locale, the first as the skin's font, the rest by id.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/fonts.h"
#include "app/process_state.h"
#include "tests/app/shell_fakes.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"

namespace fs = std::filesystem;

namespace {

// Each test runs inside a temporary home, because the font list is found by the relative path
// fonts/fonts.xml. The fake GUI records which fonts are asked for, and the log capture records
// what is reported about them.
class Fonts : public testing::Test {
protected:
    void SetUp() override
    {
        previousFolder = fs::current_path();
        fs::current_path(home.path());
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_TRUE(device);
    }
    void TearDown() override
    {
        // Fonts are released while the device that supplied their GUI environment still exists.
        // The old folder is restored before `home` is destroyed, which happens after TearDown.
        releaseFonts();
        device->drop();
        fs::current_path(previousFolder);
    }
    void writeFontList(const std::string& xml)
    {
        fs::create_directories("fonts");
        // The temporary stream closes at the end of this statement, so loadFonts reads a complete
        // file.
        std::ofstream("fonts/fonts.xml") << xml;
    }

    qvtest::TempHome home;
    qvtest::LogCapture log;
    fs::path previousFolder;
    irr::IrrlichtDevice* device = nullptr;
    qvtest::FakeGui gui;
};

TEST_F(Fonts, OnlyTheCurrentLocalesFontsLoadAndALaterIdReplacesAnEarlier)
{
    // An entry without `for` suits every locale, the element's name does not matter, and a missing
    // size is requested as 0.
    writeFontList("<?xml version=\"1.0\"?>\n<fonts>\n"
                  "  <font id=\"normal\" file=\"DejaVuSans.ttf\" size=\"12\"/>\n"
                  "  <font id=\"title\" file=\"Title.ttf\" size=\"24px\" for=\"deutsch\"/>\n"
                  "  <anything id=\"title\" file=\"Big.ttf\" size=\"20\" for=\"english\"/>\n"
                  "  <font id=\"normal\" file=\"Other.ttf\"/>\n"
                  "  <font id=\"broken\" file=\"missing.ttf\" size=\"9\"/>\n"
                  "</fonts>\n");
    processOptions.currentLocale = "english";
    loadFonts(device->getGUIEnvironment());
    EXPECT_EQ(gui.fontRequests,
        (std::vector<std::pair<std::string, int>>{
            {"DejaVuSans.ttf", 12}, {"Big.ttf", 20}, {"Other.ttf", 0}, {"missing.ttf", 9}}));
    // Five entries give four requests, as the German one is skipped. "normal" occurs twice and
    // "broken" fails, which leaves two ids.
    EXPECT_EQ(appState.fontsById.size(), 2u);
    EXPECT_TRUE(appState.fontsById.count(L"normal"));
    EXPECT_TRUE(appState.fontsById.count(L"title"));
    EXPECT_FALSE(appState.fontsById.count(L"broken"));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Unable to load font: 'missing.ttf'\n"}));
    EXPECT_EQ(device->getGUIEnvironment()->getSkin()->getFont(), device->getGUIEnvironment()->getBuiltInFont());
}

TEST_F(Fonts, NoListKeepsTheBuiltInFontSilently)
{
    loadFonts(device->getGUIEnvironment());
    EXPECT_TRUE(appState.fontsById.empty());
    EXPECT_TRUE(gui.fontRequests.empty());
    EXPECT_EQ(log.text(), "");
}

}
