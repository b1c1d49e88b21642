// config.cfg's keys: defaults in their sections, conversions, limits, the "true"-only flags and colours.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/config_keys.h"
#include "foundation/config_file.h"
#include "tests/support/log_capture.h"

namespace {

// Feeds short config texts to the key reader and checks the settings that come out, the log lines
// for refused values and what is put back into the file. Most tests go through readFrom, which
// pairs a text with a context of four processors and a 1920x1080 screen; tests that look at the
// file keep their own ConfigFile, since readConfigKeys adds missing keys to the one it is given.
// The converters for colours, small integers, window sizes and sound devices are also called
// directly, without a file.
ConfigReadContext context(unsigned cpus = 4)
{
    ConfigReadContext c;
    c.logicalCpuCount = cpus;
    c.screenWidth = 1920;
    c.screenHeight = 1080;
    return c;
}

// Reads the keys from a file image made of `lines` (CR LF ends are written; LF is enough to read).
ConfigSettings readFrom(const std::string& text, const ConfigReadContext& c = context())
{
    // The file object dies with this call, and the keys that the read adds to it go too. A test
    // that must see those additions needs its own ConfigFile.
    ConfigFile file;
    file.parse(text);
    return readConfigKeys(file, c);
}

// What an empty file holds after one start, sections in reading order, keys in byte order.
const char* const fullDefaultFile =
    "[Experimental]\r\n"
    "bDeferredTextures = false\r\nbLargePackets = false\r\nbSmallPackets = false\r\nbThreadedGraphics = false\r\n"
    "\r\n[General]\r\n"
    "bFakeRotation = false\r\nbFreeformCamera = false\r\nbFullGCCyle = false\r\n"
    "bMilitaryDragSelect = true\r\nbServerAutosave = false\r\n"
    "fAutosaveInterval = 5\r\nfSleepLevel = 0.25\r\niRotateSaves = 6\r\n"
    "\r\n[Sound]\r\n"
    "bShuffle = true\r\nbUseShipRumbles = false\r\nfMasterVolume = 1\r\n"
    "fMusicVolume = 0.33\r\nsSoundDriver = auto\r\n"
    "\r\n[irc]\r\n"
    "iPort = 6667\r\nsChannel = #quorvane\r\nsServer = localhost\r\n"
    "\r\n[Multiplayer]\r\n"
    "sNickname = QVPlayer\r\n"
    "\r\n[Graphics]\r\n"
    "bAntiAlias = true\r\nbDisplayBackground = true\r\nbDisplayGas = true\r\n"
    "bFullScreen = true\r\nbHighQShipEngines = true\r\nbIntelIntegrated = false\r\n"
    "bResizeable = false\r\nbShipEngines = true\r\nbVerticalSync = false\r\n"
    "cAttackGlowColor = 80ffa600\r\ncBlockGlowColor = 80ff3e00\r\n"
    "cSystemPlaneColor = 105cb2ff\r\nfDistantIconSize = 1\r\nfFarLODFactor = 1\r\n"
    "fMaxFPS = 75\r\nfNearLODFactor = 1\r\niAmbientBrightness = 72\r\n"
    "iBitDepth = 32\r\niInfoMode = 0\r\niPlanetIcons = 0\r\niShipIcons = 1\r\n"
    "iStationIcons = 1\r\niSystemPlaneMode = 0\r\nresolution = desktop\r\n"
    "sShaderQuality = Medium\r\nsTextureQuality = Medium\r\n"
    "\r\n[Controls]\r\n"
    "bCaptureCursor = false\r\nbCentralZoomOut = false\r\nbEdgeScroll = true\r\n"
    "bMiddlePanLocal = true\r\nbResetOnMiddle = true\r\nfHorizontalSensitivity = 0.25\r\n"
    "fMoveSpeed = 1\r\nfPanSpeed = 1\r\nfVerticalSensitivity = 0.25\r\n"
    "fZoomSpeed = 0.8\r\n"
    "\r\n[Threading]\r\n"
    "bSingleThreaded = false\r\nuiThreadCount = 16\r\n"
    "\r\n[Localization]\r\n"
    "sCurLocale = english\r\n\r\n";

// The expected text holds for four processors: uiThreadCount = 16 is four per processor, so
// another count in the context would change the file. Two passes are made, one that fills the file
// and one that must find nothing to fill.
TEST(ConfigKeys, AnEmptyFileGetsEveryKeyAtItsDefaultInItsSection)
{
    ConfigFile file;
    const ConfigSettings s = readConfigKeys(file, context());
    // Adding the missing keys marks the file as changed.
    EXPECT_TRUE(file.changed());
    EXPECT_EQ(file.format(), fullDefaultFile);

    // A second object is needed because the first stays marked as changed. If a default were
    // written in a form that reads back as missing, or a key landed in the wrong section, this
    // pass would add it again and the mark would show it.
    ConfigFile again;
    again.parse(file.format());
    readConfigKeys(again, context());
    EXPECT_FALSE(again.changed()) << "a complete file must not be written back";

    EXPECT_EQ(s.windowWidth, 1920); // full screen on the desktop by default
    EXPECT_EQ(s.windowHeight, 1080);
    EXPECT_EQ(s.uiThreadCount, 16);
    // The file says Medium for both qualities; the settings hold its number, 2.
    EXPECT_EQ(s.shaderQuality, 2);
    EXPECT_TRUE(s.shadersEnabled);
    EXPECT_EQ(s.textureQuality, 2);
    EXPECT_EQ(s.cSystemPlaneColor, 0x105cb2ffu);
    EXPECT_EQ(s.iAmbientBrightness, 72);
    // The three hosts and sPatcher have defaults in the settings but do not stand in
    // fullDefaultFile: they are read when present and not added.
    EXPECT_EQ(s.sMasterServer, "localhost");
    EXPECT_EQ(s.sDesignHost, "localhost");
    EXPECT_EQ(s.sForumHost, "localhost");
    EXPECT_TRUE(s.sPatcher.empty());
}

// The key table is the one source of defaults: the settings before any file is read are those of an empty file.
TEST(ConfigKeys, TheDefaultsAreThoseOfAnEmptyFile)
{
    // One and four processors take different defaults: with one, bSingleThreaded starts as true
    // and the thread count is 0; with four it is false and the count is 16. Both ways of getting
    // the defaults must follow that split.
    for (unsigned cpus : {1u, 4u}) {
        ConfigFile empty;
        EXPECT_TRUE(defaultConfigSettings(context(cpus)) == readConfigKeys(empty, context(cpus))) << cpus << " CPUs";
    }
    // A context that nobody has filled still has to give usable settings: two processors, hence 2
    // x 4 = 8 threads, and a width of 1024.
    const ConfigSettings process = defaultConfigSettings(ConfigReadContext{});
    EXPECT_EQ(process.textureQuality, 2) << "\"Medium\", as the key says";
    EXPECT_EQ(process.shaderQuality, 2);
    EXPECT_EQ(process.uiThreadCount, 8) << "four per processor of the two assumed";
    EXPECT_EQ(process.windowWidth, 1024);
    EXPECT_EQ(process.sSoundDriver, "auto");
}

// The device the shell opens: a name, or OpenAL's default device (empty) for "auto", no value and the default that
// older files carry, which no OpenAL Soft device has (opening it logged a failure at every start).
TEST(ConfigKeys, TheSoundDriverNamesADeviceOrOpenAlsDefault)
{
    // Each pair is the setting and the device name to open. Generic Software is matched as a whole
    // name in any letter case, while Generic Hardware passes through unchanged, so the exception
    // covers that one old default and not names that look like it.
    const std::pair<const char*, const char*> cases[] = {
        {"auto", ""}, {"AUTO", ""}, {"", ""}, {"Generic Software", ""}, {"generic software", ""},
        {"OpenAL Soft on Speakers", "OpenAL Soft on Speakers"}, {"Generic Hardware", "Generic Hardware"},
    };
    for (const auto& [setting, device] : cases)
        EXPECT_EQ(soundDeviceName(setting), device) << setting;
    // Ties the key table to the conversion: the default setting, "auto", must itself lead to
    // OpenAL's default device.
    EXPECT_EQ(soundDeviceName(defaultConfigSettings(ConfigReadContext{}).sSoundDriver), "");
}

// Out-of-range numbers are handled key by key. A frame limit of 0 or below becomes 1000, but a
// small positive one is raised to 10; the autosave keys are clamped to 0 and 60; an unknown bit
// depth falls back to 32. The brightness wraps at a byte, so 300 gives 300 - 256 = 44, and it
// loses its minus sign, so -20 gives 20. bSingleThreaded forces the thread count to 0 even when
// its line comes after the count.
TEST(ConfigKeys, NumbersAreLimited)
{
    using Get = std::function<double(const ConfigSettings&)>;
    const struct {
        const char* text;
        Get value;
        // A double holds whole numbers, floats and flags alike, so one table serves fields of
        // different types; a flag is expected as 0 or 1.
        double expected;
    } cases[] = {
        {"[Graphics]\nfMaxFPS = 0\n", [](const ConfigSettings& s) { return s.fMaxFPS; }, 1000},
        {"[Graphics]\nfMaxFPS = -4\n", [](const ConfigSettings& s) { return s.fMaxFPS; }, 1000},
        {"[Graphics]\nfMaxFPS = 5\n", [](const ConfigSettings& s) { return s.fMaxFPS; }, 10},
        {"[Graphics]\nfMaxFPS = 10\n", [](const ConfigSettings& s) { return s.fMaxFPS; }, 10},
        {"[General]\nfAutosaveInterval = -3\n", [](const ConfigSettings& s) { return s.fAutosaveInterval; }, 0},
        {"[General]\nfAutosaveInterval = 90\n", [](const ConfigSettings& s) { return s.fAutosaveInterval; }, 60},
        {"[General]\niRotateSaves = 100\n", [](const ConfigSettings& s) { return s.iRotateSaves; }, 60},
        {"[General]\niRotateSaves = -1\n", [](const ConfigSettings& s) { return s.iRotateSaves; }, 0},
        {"[Threading]\nuiThreadCount = -1\n", [](const ConfigSettings& s) { return s.uiThreadCount; }, 12},
        {"[Threading]\nuiThreadCount = 1000\n", [](const ConfigSettings& s) { return s.uiThreadCount; }, 255},
        {"[Threading]\nuiThreadCount = 1000\nbSingleThreaded = TRUE\n",
            [](const ConfigSettings& s) { return s.uiThreadCount; }, 0},
        {"[Graphics]\niAmbientBrightness = 300\n", [](const ConfigSettings& s) { return s.iAmbientBrightness; }, 44},
        {"[Graphics]\niAmbientBrightness = -20\n", [](const ConfigSettings& s) { return s.iAmbientBrightness; }, 20},
        {"[Graphics]\niBitDepth = 16\n", [](const ConfigSettings& s) { return s.iBitDepth; }, 16},
        {"[Graphics]\niBitDepth = 17\n", [](const ConfigSettings& s) { return s.iBitDepth; }, 32},
        {"[Graphics]\niBitDepth = 24\n", [](const ConfigSettings& s) { return s.iBitDepth; }, 32},
        {"[Sound]\nfMusicVolume = 0.5x\n", [](const ConfigSettings& s) { return s.fMusicVolume; }, 0.5},
        {"[Graphics]\nsTextureQuality = Ultra\n", [](const ConfigSettings& s) { return s.textureQuality; }, 2},
        {"[Graphics]\nsTextureQuality = very HIGH\n", [](const ConfigSettings& s) { return s.textureQuality; }, 4},
        {"[Graphics]\nsShaderQuality = disabled\n", [](const ConfigSettings& s) { return s.shadersEnabled; }, 0},
        {"[Graphics]\nsShaderQuality = Ultra\n", [](const ConfigSettings& s) { return s.shaderQuality; }, 2},
        {"[Graphics]\nsShaderQuality = low\n", [](const ConfigSettings& s) { return s.shadersEnabled; }, 1},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.value(readFrom(c.text)), c.expected) << c.text;
}

// A number that overflows a float (46 digits read as infinity) or lies far outside what the options offer would make
// the camera NaN at the first drag: it gives the key's default with a line; the lenient reader's other readings
// (an exponent or "nan" ends the number at its first letter) stay as they were.
TEST(ConfigKeys, NumbersBeyondTheirRangeFallBackToTheDefaultWithALine)
{
    // The digits are written out because the reader stops at a letter: "1e45" would be read as
    // plain 1. A float ends near 3.4e38, so this value overflows it.
    const std::string huge = "1000000000000000000000000000000000000000000000"; // 1e45, 46 digits
    using Get = float (*)(const ConfigSettings&);
    const struct {
        const char* key;
        // A std::string, since some rows are put together from a minus sign and the huge number.
        std::string value;
        Get field;
        float expected;
        const char* range; // in the line; empty: no line
    } cases[] = {
        {"fVerticalSensitivity", huge, [](const ConfigSettings& s) { return s.fVerticalSensitivity; }, 0.25f,
            "-100 to 100"},
        {"fHorizontalSensitivity", "-" + huge, [](const ConfigSettings& s) { return s.fHorizontalSensitivity; },
            0.25f, "-100 to 100"},
        {"fMoveSpeed", huge, [](const ConfigSettings& s) { return s.fMoveSpeed; }, 1, "-100 to 100"},
        {"fMoveSpeed", "-" + huge, [](const ConfigSettings& s) { return s.fMoveSpeed; }, 1, "-100 to 100"},
        {"fPanSpeed", "5000", [](const ConfigSettings& s) { return s.fPanSpeed; }, 1, "-100 to 100"},
        {"fZoomSpeed", "0", [](const ConfigSettings& s) { return s.fZoomSpeed; }, 0.8f, "0.01 to 100"},
        {"fZoomSpeed", "-0.8", [](const ConfigSettings& s) { return s.fZoomSpeed; }, 0.8f, "0.01 to 100"},
        {"fVerticalSensitivity", "-0.5", [](const ConfigSettings& s) { return s.fVerticalSensitivity; }, -0.5f, ""},
        {"fMoveSpeed", "1e45", [](const ConfigSettings& s) { return s.fMoveSpeed; }, 1, ""},
        {"fPanSpeed", "NaN", [](const ConfigSettings& s) { return s.fPanSpeed; }, 0, ""},
        {"fZoomSpeed", "1.25", [](const ConfigSettings& s) { return s.fZoomSpeed; }, 1.25f, ""},
    };
    // Every row's key is placed under [Controls]; a key of another section would not be found
    // there and would give its default without a line.
    for (const auto& c : cases) {
        const std::string text = std::string("[Controls]\n") + c.key + " = " + c.value + "\n";
        SCOPED_TRACE(text);
        // The capture must exist before the read and be new for each row, or lines of earlier rows
        // would be compared too.
        qvtest::LogCapture log;
        const ConfigSettings s = readFrom(text);
        EXPECT_FLOAT_EQ(c.field(s), c.expected);
        // The default in the message is spelled from the expected value, which works for 0.25, 1
        // and 0.8 alone; a refused row with another default needs its own branch here. For
        // fPanSpeed = 5000 the line ends with "is no number from -100 to 100: the default 1 is
        // used."
        const std::string line = *c.range ? "config.cfg: [Controls] " + std::string(c.key) + " '" + c.value
                                                + "' is no number from " + c.range + ": the default "
                                                + (c.expected == 0.25f ? "0.25" : c.expected == 1 ? "1" : "0.8")
                                                + " is used.\n"
                                          : "";
        // The whole log is compared, so the rows without a range also prove silence. That matters
        // for "1e45", whose reading of 1 equals the default: without a line it is known to be
        // accepted, not replaced.
        EXPECT_EQ(log.text(), line);
    }
    // The other number keys of the file the same way.
    for (const char* text : {"[Sound]\nfMusicVolume = ", "[Sound]\nfMasterVolume = ", "[General]\nfSleepLevel = ",
             "[Graphics]\nfNearLODFactor = ", "[Graphics]\nfFarLODFactor = ", "[Graphics]\nfDistantIconSize = "}) {
        qvtest::LogCapture log;
        // Comparing all the settings shows that the refused key took its default and that no other
        // field was disturbed.
        EXPECT_TRUE(readFrom(text + huge + "\n") == readFrom("")) << text;
        // Both reads fall under this capture, so the single line also shows that the empty text
        // logs nothing.
        EXPECT_EQ(log.lines().size(), 1u) << text;
    }
    // The number reader takes section, key and text without a file, and must apply the same range
    // and default as the read of the whole file.
    EXPECT_FLOAT_EQ(readConfigNumber("Controls", "fPanSpeed", "-" + huge), 1) << "as the options page reads it";
}

TEST(ConfigKeys, MostFlagsAreTrueUnlessFalseAFewOnlyForTrue)
{
    // "yes" is neither word: the not-false flags take it as true, the true-only flags as false.
    const ConfigSettings yes = readFrom("[General]\nbFakeRotation = yes\nbFreeformCamera = yes\n"
                                        "[Graphics]\nbIntelIntegrated = yes\nbVerticalSync = yes\nbResizeable = 0\n"
                                        "[Controls]\nbCentralZoomOut = yes\nbEdgeScroll = yes\nbCaptureCursor = no\n"
                                        "[Threading]\nbSingleThreaded = yes\n");
    EXPECT_TRUE(yes.bFakeRotation);
    // The value in the file is 0, which is not the word "false", so this flag is switched on; "no"
    // does the same for bCaptureCursor below.
    EXPECT_TRUE(yes.bResizeable);
    EXPECT_TRUE(yes.bCaptureCursor);
    EXPECT_FALSE(yes.bFreeformCamera);
    EXPECT_FALSE(yes.bIntelIntegrated);
    EXPECT_FALSE(yes.bVerticalSync);
    EXPECT_FALSE(yes.bCentralZoomOut);
    // The telling case among the true-only flags: its default is true, so a false result shows
    // that an unknown word is taken as false and does not fall back to the default. The others
    // here are false by default anyway.
    EXPECT_FALSE(yes.bEdgeScroll);
    EXPECT_FALSE(yes.bSingleThreaded);

    // Letter case must not matter for either word. If FALSE were not recognised, bFakeRotation
    // would come out true, and an unrecognised TRUE would turn bEdgeScroll off.
    const ConfigSettings cased = readFrom("[General]\nbFakeRotation = FALSE\nbFreeformCamera = True\n"
                                          "[Controls]\nbEdgeScroll = TRUE\n");
    EXPECT_FALSE(cased.bFakeRotation);
    EXPECT_TRUE(cased.bFreeformCamera);
    EXPECT_TRUE(cased.bEdgeScroll);
}

TEST(ConfigKeys, ColoursTakeEightOrSixDigits)
{
    EXPECT_EQ(parseHexColor("80FF0000"), 0x80FF0000u);
    // Six digits leave out the alpha, which is then taken as FF; with eight digits the alpha comes
    // first.
    EXPECT_EQ(parseHexColor("00ff00"), 0xFF00FF00u);
    EXPECT_EQ(parseHexColor("abc"), 0xFFFFFFFFu);
    EXPECT_EQ(parseHexColor(""), 0xFFFFFFFFu);
    // A colour of the wrong length in the file becomes opaque white, not the key's default
    // 80ff3e00.
    EXPECT_EQ(readFrom("[Graphics]\ncBlockGlowColor = 1234\n").cBlockGlowColor, 0xFFFFFFFFu);
}

TEST(ConfigKeys, SmallIntegersWrapAtAByte)
{
    EXPECT_EQ(parseSmallInt("72"), 72);
    // The comma is skipped and the result kept to a byte: 1000 - 3 x 256 = 232. A letter, in
    // contrast, ends the number, so "12a3" is 12.
    EXPECT_EQ(parseSmallInt("1,000"), 232);
    EXPECT_EQ(parseSmallInt("-5"), 5);
    EXPECT_EQ(parseSmallInt("12a3"), 12);
    EXPECT_EQ(parseSmallInt(""), 0);
}

TEST(ConfigKeys, WindowSizeFromResolution)
{
    const struct {
        // Picks the fallback size: the screen's own size in full screen, 1024x768 in a window. The
        // words "default" and "desktop" match in any letter case, but the x between the numbers
        // must be lower case, and exactly 320x240 is already refused.
        bool fullScreen;
        const char* resolution;
        int width, height;
        const char* message; // a substring of the logged error, or null
    } cases[] = {
        {false, "default", 1024, 768, nullptr},
        {true, "Default", 1920, 1080, nullptr},
        {false, "DESKTOP", 1920, 1080, nullptr},
        {false, "1280x1024", 1280, 1024, nullptr},
        {false, "320x240", 1024, 768, "less than 320x240. Defaulting to 1024x768"},
        {true, "800X600", 1920, 1080, "Could not understand resolution '800X600'. Defaulting to 1920x1080"},
        {false, "1x2x3", 1024, 768, "Could not understand resolution"},
        {false, "", 1024, 768, "Could not understand resolution ''"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resolution);
        qvtest::LogCapture log;
        // Zeros make a call that leaves the sizes unset fail the comparison.
        int width = 0, height = 0;
        chooseWindowSize(c.fullScreen, c.resolution, context(), width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        const std::vector<std::string> logged = log.lines();
        if (c.message) {
            // Stops this test before logged[0] is read from an empty list.
            ASSERT_EQ(logged.size(), 1u);
            EXPECT_NE(logged[0].find(c.message), std::string::npos) << logged[0];
        } else {
            EXPECT_TRUE(logged.empty()) << log.text();
        }
    }
    // 800 x 600 = 480000, taken from the file's size and not from the 1920x1080 screen.
    EXPECT_EQ(readFrom("[Graphics]\nbFullScreen = false\nresolution = 800x600\n").pixelCount, 480000u);
}

// A choice made on the command line holds for the settings returned but must not reach the file,
// where the next start would read it as the user's setting.
TEST(ConfigKeys, CommandLineChoicesKeepTheirKeysOutOfTheFile)
{
    ConfigReadContext c = context(1);
    c.singleThreadedGiven = true;
    c.curLocaleGiven = true;
    c.givenLocale = "deutsch";
    ConfigFile file;
    const ConfigSettings s = readConfigKeys(file, c);
    EXPECT_TRUE(s.bSingleThreaded);
    EXPECT_EQ(s.uiThreadCount, 0);
    EXPECT_EQ(s.sCurLocale, "deutsch");
    // The fallback "absent" comes back when the file has no such key, which tells a missing key
    // from one holding a default.
    EXPECT_EQ(file.get("Threading", "bSingleThreaded", "absent", false), "absent");
    EXPECT_EQ(file.get("Localization", "sCurLocale", "absent", false), "absent");
    // The file gets four threads for the one processor although the settings say 0: the
    // single-threaded choice overrides the count in the settings and leaves the written value
    // alone.
    EXPECT_EQ(file.get("Threading", "uiThreadCount", "", false), "4");
}

TEST(ConfigKeys, DefaultsThatDependOnTheMachine)
{
    ConfigReadContext c = context(1);
    // A default locale, unlike a given one, applies because the file names none.
    c.defaultLocale = "deutsch";
    ConfigFile file;
    const ConfigSettings s = readConfigKeys(file, c);
    EXPECT_TRUE(s.bSingleThreaded) << "one processor runs single-threaded by default";
    EXPECT_EQ(s.uiThreadCount, 0);
    EXPECT_EQ(s.sCurLocale, "deutsch");
    // A locale written as a file name loses its .txt ending, in any letter case.
    EXPECT_EQ(readFrom("[Localization]\nsCurLocale = francais.TXT\n").sCurLocale, "francais");
}

TEST(ConfigKeys, OptionalKeysAreReadButNeverAdded)
{
    const ConfigSettings s = readFrom("[General]\nsMasterServer = master.example\nsPatcher = /opt/qv/update\n"
                                      "sDesignHost = designs.example\nsForumHost = forum.example:8443\n");
    EXPECT_EQ(s.sMasterServer, "master.example");
    EXPECT_EQ(s.sPatcher, "/opt/qv/update");
    EXPECT_EQ(s.sDesignHost, "designs.example");
    EXPECT_EQ(s.sForumHost, "forum.example:8443");
    // Starts from an empty file, since keys already present in the text would be found again by
    // the search below.
    ConfigFile file;
    readConfigKeys(file, context());
    for (const char* key : {"sMasterServer", "sPatcher", "sDesignHost", "sForumHost"})
        EXPECT_EQ(file.format().find(key), std::string::npos) << key;
}

}
