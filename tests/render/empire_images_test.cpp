// The empire image lists on the null driver: their line rules, duplicate names, background colour keys past the
// pool's end, images that do not exist, and an unload that leaves textures others use in the driver's cache.
#include <gtest/gtest.h>

#include "render/view/empire_images.h"
#include "tests/render/render_fixture.h"
#include "tests/support/junk_files.h"
#include "tests/support/log_capture.h"

using namespace irr;

namespace {

class EmpireImages : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // Two pool colours after the special empire's line.
        write("Game Data/EmpireColors.txt", "FF 10 10 10\nFF FF 00 00 // red\nFF 00 FF 00 // green\n");
        for (const char* name : {"a.png", "b.png", "fl\xC3\xA4gg.png"})
            writeImage(name);
    }
    void TearDown() override
    {
        unloadEmpireImageLists();
        RenderTest::TearDown();
    }
    void writeImage(const std::string& name)
    {
        video::IVideoDriver* driver = device->getVideoDriver();
        video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(4, 4));
        image->fill(video::SColor(255, 200, 100, 50));
        ASSERT_TRUE(driver->writeImageToFile(image, (data.path() / name).c_str()));
        image->drop();
    }
    static std::wstring nameAt(const EmpireImageList& list, size_t i) { return list.entries.at(i)->name; }
};

TEST_F(EmpireImages, FlagLinesSplitAtTheFirstColonAndTheMapKeepsTheLaterOfTwoNames)
{
    write("flags.txt", "Star: a.png\n"
                       "no colon here\n"
                       ": b.png // an empty name\n"
                       "Star: b.png\n"
                       "Gone: missing.png\n"
                       "Wide name: fl\xC3\xA4gg.png\n");
    loadEmpireFlags("flags.txt");
    const EmpireImageList& flags = empireFlags();
    ASSERT_EQ(getFlagCount(), 5u);
    EXPECT_EQ(nameAt(flags, 1), L"");
    EXPECT_EQ(flags.byName.at(L"Star"), flags.entries[2].get()) << "the later Star";
    EXPECT_EQ(flags.byName.size(), 4u);
    EXPECT_NE(flags.entries[0]->texture, nullptr);
    EXPECT_EQ(flags.entries[3]->texture, nullptr) << "a missing image is kept without a texture";
    EXPECT_NE(flags.entries[4]->texture, nullptr) << "the path stays UTF-8";
    drawEmpireImage(flags.entries[3].get(), {0, 0, 10, 10}, {0, 0, 10, 10}, video::SColor(255, 255, 255, 255));

    loadEmpireFlags("flags.txt"); // without unloading: a second copy of each
    EXPECT_EQ(getFlagCount(), 10u);
    loadEmpireFlags("nothing.txt");
    EXPECT_EQ(getFlagCount(), 10u);
}

// A list of junk (random bytes, an image, nothing) costs one line naming the file, never silence.
TEST_F(EmpireImages, AJunkListSaysSoOnce)
{
    for (const qvtest::JunkFile& junk : qvtest::junkFiles()) {
        SCOPED_TRACE(junk.kind);
        write("flags.txt", junk.bytes);
        qvtest::LogCapture log;
        loadEmpireFlags("flags.txt");
        ASSERT_EQ(log.lines().size(), 1u) << log.text();
        EXPECT_EQ(log.text().rfind("flags.txt(", 0), 0u) << log.text();
        unloadEmpireImageLists();
    }
}

// The whole of each numbered line a damaged list costs (CR LF ends, no line end at the end, a NUL byte), from the
// file's name on.
TEST_F(EmpireImages, DamagedListsLogTheseLinesWordForWord)
{
    const std::string nul(1, '\0');
    const struct {
        const char* what;
        std::string text;
        std::string logged;
        size_t kept;
    } cases[] = {
        {"CR LF and no end", "Star: a.png\r\nno colon\r\n\r\nMoon: b.png\r\nbad\tname: a.png\r\nSun: b.png", 
         "flags.txt(2) error EI001: Skipped 2 line(s) that are not 'name: image' lines\n", 3},
        {"a NUL byte past the head", "// a head longer than thirty-two bytes\nStar: a.png\nMo" + nul + "on: b.png\n",
         "flags.txt(3) error EI001: Skipped 1 line(s) that are not 'name: image' lines\n", 1},
        {"an empty file", "", "flags.txt(1) error EI002: The file is empty or cannot be read: the empires go without "
         "these images\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("flags.txt", c.text);
        qvtest::LogCapture log;
        loadEmpireFlags("flags.txt");
        EXPECT_EQ(log.text(), c.logged);
        EXPECT_EQ(getFlagCount(), c.kept);
        unloadEmpireImageLists();
    }
}

TEST_F(EmpireImages, BackgroundsTakeThePoolColoursInOrderThenZero)
{
    write("backgrounds.txt", "Red: a.png\n"
                             "skipped, no colour used\n"
                             "Green: b.png\n"
                             "Extra one: a.png\n"
                             "Extra two: missing.png\n");
    loadEmpireBackgrounds("backgrounds.txt");
    ASSERT_EQ(getBackgroundCount(), 4u);
    const struct {
        uint32_t colour;
        int id;
        std::wstring found;
    } cases[] = {
        {0xFFFF0000, 0, L"Red"},
        {0xFF00FF00, 1, L"Green"},
        {0, 3, L"Extra two"},       // the map keeps the last extra under 0
        {0xFF123456, -1, L"Red"},   // unknown: no index, the first background
        {0xFF101010, -1, L"Red"},   // the special empire's colour keys nothing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getBackgroundID(c.colour), c.id) << std::hex << c.colour;
        ASSERT_NE(findEmpireBackground(c.colour), nullptr);
        EXPECT_EQ(findEmpireBackground(c.colour)->name, c.found) << std::hex << c.colour;
    }
    unloadEmpireBackgrounds();
    EXPECT_EQ(getBackgroundID(0xFFFF0000), -1);
    EXPECT_EQ(findEmpireBackground(0xFFFF0000), nullptr);
}

// The driver's texture cache is shared: unloading a list gives back its own references and nothing more.
TEST_F(EmpireImages, UnloadingLeavesATextureThatOthersUseInTheDriver)
{
    video::IVideoDriver* driver = device->getVideoDriver();
    video::ITexture* shared = driver->getTexture("a.png"); // another user of the same image
    ASSERT_NE(shared, nullptr);
    write("portraits.txt", "Envoy: a.png\nSage: b.png\n");
    loadEmpirePortraits("portraits.txt");
    ASSERT_EQ(getPortraitCount(), 2u);
    EXPECT_EQ(empirePortraits().entries[0]->texture, shared);
    const int references = shared->getReferenceCount();
    unloadEmpirePortraits();
    EXPECT_EQ(getPortraitCount(), 0u);
    bool cached = false;
    for (u32 i = 0; i < driver->getTextureCount(); ++i)
        cached = cached || driver->getTextureByIndex(i) == shared;
    EXPECT_TRUE(cached) << "still the driver's";
    EXPECT_EQ(shared->getReferenceCount(), references - 1);
}

} // namespace
