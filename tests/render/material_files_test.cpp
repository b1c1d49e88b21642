// Material files beyond plain materials: conditions, includes, texture switches, "<Locale>" paths, shader render
// modes and sprite banks, on the null driver.
#include <gtest/gtest.h>

#include <irrlicht/IGUISpriteBank.h>

#include "app/config_settings.h"
#include "app/process_state.h"
#include "foundation/text_convert.h"
#include "render/render_state.h"
#include "render/resources/internal/descriptor_loaders.h"
#include "render/resources/sprite_banks.h"
#include "render/resources/texture_queue.h"
#include "tests/support/wait_until.h"
#include "tests/render/render_fixture.h"
#include "tests/support/log_capture.h"

using namespace irr;

namespace {

// Writes small material files to disk, loads them through the descriptor loader and judges the
// outcome by what can be looked up afterwards: materials by name, their texture layers against the
// error texture, sprite banks, and the captured log. The tests share process-wide state
// (configSettings, processOptions, renderState and the pixel budget), so the fixture saves the
// settings and the locale before a test and puts them back after it. Settings must be in place
// before a load, since the load acts on them. Tests that load repeatedly unload and reload the
// graphics resources in between, so that nothing an earlier pass defined can answer a later
// lookup.
class MaterialFiles : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // The whole struct is copied, so a test may change whichever field it needs without
        // listing it for TearDown.
        kept = configSettings;
        keptLocale = processOptions.currentLocale;
        loadGraphicsResources();
    }
    void TearDown() override
    {
        configSettings = kept;
        processOptions.currentLocale = keptLocale;
        RenderTest::TearDown();
    }
    // Sets the two shader settings together so that they cannot contradict each other: quality 0
    // leaves shaders disabled, 1 and above enables them.
    void shaderQuality(int quality)
    {
        configSettings.shaderQuality = quality;
        configSettings.shadersEnabled = quality >= 1;
    }
    // A name that was not defined comes back from findMaterial as the shared error material, not
    // as null, so the comparison is with that.
    bool defined(const wchar_t* name) { return findMaterial(name) != errorMaterial(); }

    ConfigSettings kept;
    std::string keptLocale;
};

// Which blocks run: each case a file, the settings, the materials it must define and must not, and a log line.
TEST_F(MaterialFiles, ConditionsChooseTheirBlocks)
{
    // An #if chain runs at most one of its blocks. In "quality steps" quality 3 fails
    // v_hi_shaders, passes hi_shaders and so makes h; the med_shaders branch behind it is then
    // skipped whatever its own condition says.
    const struct Case {
        const char* name;
        int quality;
        bool intel;
        const char* text;
        std::vector<const wchar_t*> made, notMade;
        // The text expected right after the file's path, starting with the line number in
        // brackets; null leaves the log unchecked for that case.
        const char* logged;
    } cases[] = {
        {"shaders and not intel", 2, false, "#if shaders&!intel\nMaterial: a\n#else\nMaterial: b\n#end\n", {L"a"},
            {L"b"}, nullptr},
        {"intel takes the plain branch", 2, true, "#if shaders&!intel\nMaterial: a\n#else\nMaterial: b\n#end\n",
            {L"b"}, {L"a"}, nullptr},
        {"a blank after '&' is an unknown word", 2, false,
            "#if shaders& !intel\nMaterial: a\n#end\nMaterial: after\n", {L"after"}, {L"a"},
            "(1) error M071: Unrecognized directive string"},
        {"case does not matter", 4, false, "#if V_HI_Shaders&OGL\nMaterial: a\n#end\n", {L"a"}, {}, nullptr},
        {"quality steps", 3, false,
            "#if v_hi_shaders\nMaterial: v\n#elif hi_shaders\nMaterial: h\n#elif med_shaders\nMaterial: m\n#end\n",
            {L"h"}, {L"v", L"m"}, nullptr},
        {"shaders off", 0, false, "#if low_shaders\nMaterial: a\n#else\nMaterial: b\n#end\n", {L"b"}, {L"a"},
            nullptr},
        {"a second #else skips too", 2, false,
            "#if ogl\nMaterial: a\n#else\nMaterial: b\n#else\nMaterial: c\n#end\n", {L"a"}, {L"b", L"c"}, nullptr},
        {"a nested true #if inside an inactive block stays inactive", 2, false,
            "#if directx\n#if ogl\nMaterial: inner\n#else\nMaterial: innerElse\n#end\nMaterial: outer\n#end\n"
            "Material: after\n",
            {L"after"}, {L"inner", L"innerElse", L"outer"}, nullptr},
        {"a stray #end", 2, false, "#end\nMaterial: a\n", {L"a"}, {}, "(1) error M072: #end without matching #if"},
        {"a stray #elif", 2, false, "#elif ogl\n", {}, {}, "(1) error M072: #elif without matching #if"},
        {"an unknown directive", 2, false, "#define x\n", {}, {},
            "(1) error M070: Invalid directive (must be #if, #elif, #else, #end, or #include)"},
        {"an empty word", 2, false, "#if ogl&\nMaterial: a\n#end\n", {}, {L"a"},
            "(1) error M071: Empty directive string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The conditions read these settings while the file loads, so they are set before
        // loadMaterialDescriptors.
        shaderQuality(c.quality);
        configSettings.bIntelIntegrated = c.intel;
        const std::string path = write("Materials/materials.txt", c.text);
        // A new capture per case, so that a message from an earlier case cannot satisfy this one.
        qvtest::LogCapture log;
        loadMaterialDescriptors(path);
        for (const wchar_t* name : c.made)
            EXPECT_TRUE(defined(name)) << toNarrow(name);
        for (const wchar_t* name : c.notMade)
            EXPECT_FALSE(defined(name)) << toNarrow(name);
        if (c.logged) {
            EXPECT_NE(log.text().find(path + c.logged), std::string::npos) << log.text();
        }
        // The cases reuse the names a and b. Without the reset, the a made by the first case would
        // still be found in the second, which expects it to be undefined.
        unloadGraphicsResources();
        loadGraphicsResources();
    }
}

// Checks that the number in a texture key selects the layer, and that a render mode is looked up
// by name among the registered material types.
TEST_F(MaterialFiles, TextureKeysPickTheirLayerAndRenderModesNameShaders)
{
    qvtest::writePng(device->getVideoDriver(), "Materials/t.png", 8, 8);
    // Registers a render mode under a name and number of the test's own, so the lookup can be
    // checked without building a shader; the same 31 must come back as the material's type.
    renderState.resources.materialTypes.insertOrFind(L"glow") = 31;
    const std::string path = write("Materials/materials.txt",
                                   "Material: m\nRenderMode: glow\nTexture0: Materials/t.png\n"
                                   "Texture9: Materials/t.png\n"
                                   "Material: n\nRenderMode: Missing\n");
    // The unknown mode stands on the sixth line of the file, after four lines for m and the name
    // of n, hence the (6) in the expected message.
    qvtest::LogCapture log;
    loadMaterialDescriptors(path);
    const video::SMaterial* m = findMaterial(L"m");
    ASSERT_NE(m, errorMaterial());
    EXPECT_EQ(int(m->MaterialType), 31);
    EXPECT_NE(m->getTexture(0), renderState.resources.errorTexture) << "Texture0 is layer 0";
    // Layers the file does not mention hold the error texture, not null.
    EXPECT_EQ(m->getTexture(1), renderState.resources.errorTexture);
    EXPECT_EQ(m->getTexture(2), renderState.resources.errorTexture);
    // Both keys name the same picture, so the two layers must share one texture object.
    EXPECT_EQ(m->getTexture(3), m->getTexture(0)) << "Texture9 is layer 3";
    EXPECT_NE(log.text().find(path + "(6) error M004: Invalid Render Mode 'Missing'"), std::string::npos);
}

// "Defer" hands the texture to the session's queue (the layer shows the checker until it comes), only while deferred
// textures are on and a session's loader runs; otherwise the texture loads at once.
TEST_F(MaterialFiles, DeferredTexturesWaitForTheQueueOnlyWhereOneRuns)
{
    qvtest::writePng(device->getVideoDriver(), "Materials/big.png", 64, 64);
    const std::string path = write("Materials/materials.txt",
                                   "Material: deferred\nDefer: Low\nTexture: Materials/big.png\n"
                                   "Material: bad\nDefer: Soon\n");
    configSettings.bDeferredTextures = true;
    // The queue is started before the load, because a deferred texture is queued only while its
    // loader runs.
    renderState.textureQueue.start();
    qvtest::LogCapture log;
    loadMaterialDescriptors(path);
    // The same pointer is checked before and after delivery: the queue has to change the layer in
    // the existing material, not replace the material.
    const video::SMaterial* deferred = findMaterial(L"deferred");
    EXPECT_EQ(deferred->getTexture(0), renderState.resources.errorTexture) << "not before the queue delivers";
    EXPECT_EQ(renderState.textureQueue.queuedTextureCount(), 1);
    EXPECT_NE(log.text().find(path + "(5) error M404: Unrecognized Defer Priority 'Soon'"), std::string::npos);
    // Delivery happens inside updateTextureQueue on this thread, so waiting alone would not finish
    // the job; the condition pumps the queue on each try and then asks whether work is left.
    ASSERT_TRUE(qvtest::waitUntil([] {
        renderState.textureQueue.updateTextureQueue(false);
        return renderState.textureQueue.idle();
    }));
    EXPECT_NE(deferred->getTexture(0), renderState.resources.errorTexture);
    EXPECT_EQ(renderState.textureQueue.stop(), 1);

    // The queue was stopped above, so the pass with true has deferral switched on but no loader to
    // serve it. Both passes must therefore load the texture during the call.
    for (bool deferredOn : {false, true}) { // switched off, or no loader running (an editor)
        // Drops the material of the previous load, whose layer already holds the delivered texture
        // and would make the check pass by itself.
        unloadGraphicsResources();
        loadGraphicsResources();
        configSettings.bDeferredTextures = deferredOn;
        loadMaterialDescriptors(path);
        EXPECT_NE(findMaterial(L"deferred")->getTexture(0), renderState.resources.errorTexture) << deferredOn;
    }
}

// A material file loads under the budget of the texture quality the options chose: a 2048 x 2048 picture arrives
// at that quality's size. A quality past the five keeps the budget that stood, and every file gives it back.
TEST_F(MaterialFiles, TexturesLoadAtTheChosenTextureQuality)
{
    // The size of this file does not matter to the result: the queue's first callback below
    // answers with a 2048 x 2048 image instead.
    qvtest::writePng(device->getVideoDriver(), "Materials/big.png", 4, 4);
    const std::string path =
        write("Materials/materials.txt", "Material: big\nDefer: Low\nTexture: Materials/big.png\n");
    configSettings.bDeferredTextures = true;
    // The budget belongs to the process, not to the fixture's saved settings, so the test keeps it
    // and sets it back itself.
    const unsigned keptBudget = texturePixelBudget();
    struct Case {
        int quality;
        unsigned side;
    };
    // Qualities 0 to 2 shrink the 2048 picture; 3 and 4 both expect its full size, as it is not
    // enlarged. Quality 5 is out of range, so the 64 * 64 budget set below stays in force and the
    // picture arrives as 64 x 64.
    for (const Case& c : {Case{0, 256}, Case{1, 512}, Case{2, 1024}, Case{3, 2048}, Case{4, 2048}, Case{5, 64}}) {
        unloadGraphicsResources();
        loadGraphicsResources();
        std::vector<core::dimension2du> made; // main thread: the queue makes its textures there
        // The first callback supplies the picture, the second turns the finished image into a
        // texture. Recording the dimensions in the second shows the size after scaling.
        renderState.textureQueue.start(
            [this](const std::string&) {
                // A 16-bit format keeps the image at 8 MiB, half of what 32-bit pixels would take.
                return device->getVideoDriver()->createImage(video::ECF_R5G6B5, core::dimension2du(2048, 2048));
            },
            [this, &made](const char* name, video::IImage* image) {
                made.push_back(image->getDimension());
                return device->getVideoDriver()->addTexture(name, image);
            });
        configSettings.textureQuality = c.quality;
        // A known small budget that differs from what qualities 0 to 4 need, so both its
        // replacement during the load and its return afterwards can be seen.
        setTexturePixelBudget(64 * 64);
        loadMaterialFile(path);
        // The budget is back before the queue is pumped, so a picture delivered later must be
        // sized by the budget that stood when it was requested.
        EXPECT_EQ(texturePixelBudget(), 64u * 64u) << "given back after the file, quality " << c.quality;
        // The result is stored and asserted after stop(), because a failed ASSERT leaves the test
        // at once, while the queue's callback still refers to the local vector.
        const bool settled = qvtest::waitUntil([] {
            renderState.textureQueue.updateTextureQueue(false);
            return renderState.textureQueue.idle();
        });
        renderState.textureQueue.stop();
        ASSERT_TRUE(settled) << "the picture never came, quality " << c.quality;
        ASSERT_EQ(made.size(), 1u) << c.quality;
        EXPECT_EQ(made[0], core::dimension2du(c.side, c.side)) << "quality " << c.quality;
    }
    setTexturePixelBudget(keptBudget);
}

// The current locale's picture when it exists, else the English one; the loading budget goes back at the end of
// the file that forced it.
TEST_F(MaterialFiles, LocalePathsFallBackToEnglishAndForcedBudgetsEndWithTheirFile)
{
    // Each picture exists in one locale's folder only: flag.png can be found by falling back to
    // English, own.png by taking the French path.
    qvtest::writePng(device->getVideoDriver(), "Materials/english/flag.png", 4, 4);
    qvtest::writePng(device->getVideoDriver(), "Materials/french/own.png", 4, 4);
    processOptions.currentLocale = "french";
    setTexturePixelBudget(1000);
    const std::string path = write("Materials/materials.txt",
                                   "#forceHighQTextures on\n"
                                   "Material: fallback\nTexture: Materials/<Locale>/flag.png\n"
                                   "Material: own\nTexture: Materials/<Locale>/own.png\n"
                                   "#forceHighQTextures maybe\n"
                                   "#makeMipMaps\n");
    qvtest::LogCapture log;
    loadMaterialDescriptors(path);
    EXPECT_NE(findMaterial(L"fallback")->getTexture(0), renderState.resources.errorTexture);
    EXPECT_NE(findMaterial(L"own")->getTexture(0), renderState.resources.errorTexture);
    EXPECT_NE(findMaterial(L"own")->getTexture(0), findMaterial(L"fallback")->getTexture(0));
    EXPECT_EQ(texturePixelBudget(), 1000u) << "a switch left on ends with its file";
    EXPECT_NE(log.text().find(path + "(6) error M076"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find(path + "(7) error M077"), std::string::npos) << log.text();
}

// An include reads its file in place; one that includes itself stops at the depth limit instead of overflowing the
// stack, and one that leaves the data folders is never read.
TEST_F(MaterialFiles, IncludesNestBoundedAndStayInsideTheDataFolders)
{
    // The missing include is written relative to the folder of extra.txt, so "../missing.txt" must
    // be reported as Materials/missing.txt.
    write("Materials/more/extra.txt", "Material: extra\n#include \"../missing.txt\"\n");
    write("Materials/self.txt", "#include \"self.txt\"\n");
    const std::string path = write("Materials/materials.txt",
                                   "#include \"more/extra.txt\"\n"
                                   "#include \"self.txt\"\n"
                                   "#include \"../../outside.txt\"\n"
                                   "#include more/extra.txt too\n"
                                   "#if directx\n#include \"more/never.txt\"\n#end\n");
    qvtest::LogCapture log;
    loadMaterialDescriptors(path);
    // The material stays defined although the include after it in the same file fails.
    EXPECT_TRUE(defined(L"extra"));
    EXPECT_NE(log.text().find("Failed to load material descriptor file 'Materials/missing.txt'"), std::string::npos)
        << log.text();
    EXPECT_NE(log.text().find("error: Includes nest deeper than 8 files"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("(3) error: Included path '../../outside.txt' leaves the data folders"),
              std::string::npos);
    EXPECT_NE(log.text().find(path + "(4) error M075: #include requires a quoted file path/name"), std::string::npos);
    // The file was not created, so an attempt to read it would have left a failure line with its
    // name.
    EXPECT_EQ(log.text().find("never.txt"), std::string::npos) << "an inactive include is not read";
}

// A 256 x 128 picture cut row by row into 4 x 2 tiles; the errors of a bad cut; sprite banks start afresh in the next
// session.
TEST_F(MaterialFiles, SpriteBanksAutoTileAndASecondSessionMakesThemAgain)
{
    // Cut into 4 x 2, the tiles are 256 / 4 = 64 wide and 128 / 2 = 64 high, which gives 8
    // sprites.
    qvtest::writePng(device->getVideoDriver(), "Materials/icons.png", 256, 128);
    const std::string path = write("Materials/materials.txt",
                                   "SpriteBank: icons\n"
                                   "AutoTile: RowMajor\n"              // 2 M043: no texture yet
                                   "Texture: Materials/icons.png\n"
                                   "AutoTile: RowMajor,4x,2x\n"
                                   "SpriteBank: zero\nTexture: Materials/icons.png\n"
                                   "AutoTile: ColMajor,0x,2x\n"        // 7 M042, tiles stay 32 x 32
                                   "AutoTile: Diagonal\n"              // 8 M041
                                   "AutoTile: RowMajor,3\n"            // 9 M044
                                   "Sprite: 1\n");
    // Loads the same file twice with an unload in between, so the second pass fails if a bank
    // outlives its session.
    for (int session = 0; session < 2; ++session) {
        SCOPED_TRACE(session);
        qvtest::LogCapture log;
        loadMaterialDescriptors(path);
        gui::IGUISpriteBank* icons = findSpriteBank("icons");
        ASSERT_NE(icons, nullptr);
        ASSERT_EQ(icons->getSprites().size(), 8u);
        // Sprites 0, 1 and 3 lie along the first row and sprite 4 opens the second. Cut by
        // columns, sprite 1 would be at (0, 64) instead.
        const core::rect<s32> expected[] = {{0, 0, 64, 64}, {64, 0, 128, 64}, {192, 0, 256, 64}, {0, 64, 64, 128}};
        const u32 sprites[] = {0, 1, 3, 4};
        for (int i = 0; i < 4; ++i) {
            // A frame does not hold its rectangle but an index into the bank's list of positions.
            const gui::SGUISpriteFrame& frame = icons->getSprites()[sprites[i]].Frames[0];
            EXPECT_EQ(icons->getPositions()[frame.rectNumber], expected[i]) << "sprite " << sprites[i];
        }
        // 256 / 32 = 8 columns by 128 / 32 = 4 rows make 32. The count also shows that the two
        // refused AutoTile lines after it added no tiles.
        EXPECT_EQ(findSpriteBank("zero")->getSprites().size(), 32u) << "a bad pair keeps 32 x 32 tiles";
        for (const char* line : {"(2) error M043", "(7) error M042", "(8) error M041", "(9) error M044"})
            EXPECT_NE(log.text().find(path + line), std::string::npos) << line << "\n" << log.text();
        EXPECT_NE(log.text().find("WARNING: SpriteBank:Sprite is not yet supported"), std::string::npos);
        // M040 is the duplicate name error; it would appear in the second pass if icons were still
        // registered.
        EXPECT_EQ(log.text().find("M040"), std::string::npos) << "the last session's banks went with it";
        unloadGraphicsResources();
        loadGraphicsResources();
        EXPECT_EQ(findSpriteBank("icons"), nullptr);
    }
    const std::string twice =
        write("Materials/twice.txt", "SpriteBank: a\nSpriteBank: a\nTexture: Materials/icons.png\n");
    qvtest::LogCapture log;
    loadMaterialDescriptors(twice);
    EXPECT_NE(log.text().find(twice + "(2) error M040: Sprite bank named 'a' already exists"), std::string::npos);
    // The lookup finds the first bank a. The Texture line after the refused duplicate must not
    // fall through to it, so it has no textures.
    EXPECT_EQ(findSpriteBank("a")->getTextureCount(), 0u) << "a refused bank's keys have no target";
}

} // namespace
