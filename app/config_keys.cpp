// The keys of config.cfg in reading order, each with its section, default and conversion.
#include "app/config_keys.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/colour_text.h"
#include "foundation/config_file.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"

namespace {

using S = ConfigSettings;
using V = std::string;
using C = ConfigReadContext;

// Most flags are true unless the value is "false"; a few are true only for "true" (any case both).
bool notFalse(const V& v)
{
    // Anything but "false" turns the flag on, so "0", "no" and an empty value all count as true.
    return lowerAscii(v) != "false";
}
bool trueOnly(const V& v)
{
    // The strict counterpart: "1" and "yes" count as false, so a mistyped value leaves such a flag
    // off.
    return lowerAscii(v) == "true";
}
float toFloat(const V& v)
{
    return parseFloat(std::string_view(v));
}
int toInt(const V& v)
{
    return parseIntNarrow(v);
}

std::string withoutTxtSuffix(const std::string& name)
{
    // A locale may be configured as a file name: "german.txt" and "german" both give "german".
    if (name.size() >= 4 && lowerAscii(name.substr(name.size() - 4)) == ".txt")
        return name.substr(0, name.size() - 4);
    return name;
}

// The index of the value in the list of names (any case), or -1.
int nameIndex(const V& value, const std::vector<const char*>& names)
{
    // Both sides are lowered, so "very high" finds "Very High". The position in the list is the
    // number that the quality settings store, so the order of the names passed in matters.
    const std::string lowered = lowerAscii(value);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (lowered == lowerAscii(names[i]))
            return int(i);
    return -1;
}

void applyShaderQuality(S& s, const V& v)
{
    // The position is the level: "Disabled" gives 0 with shaders off, and "Medium" gives 2 with
    // shaders on.
    const int index = nameIndex(v, {"Disabled", "Low", "Medium", "High", "Very High"});
    if (index < 0)
        return; // an unknown name keeps the quality as it was
    s.shaderQuality = index;
    s.shadersEnabled = index >= 1;
}

void applyTextureQuality(S& s, const V& v)
{
    // This scale has no off position: 0 is "Very Low" and 4 is "Very High". An unknown name
    // changes nothing, so the value set before it, normally the default, stays.
    const int index = nameIndex(v, {"Very Low", "Low", "Medium", "High", "Very High"});
    if (index >= 0)
        s.textureQuality = index;
}

void applyResolution(S& s, const V& v, const C& c)
{
    // Uses the bFullScreen value already in the settings, so the bFullScreen row must stand before
    // the resolution row in keyRules. In the other order the window size would follow the default
    // or an earlier value instead of the one in the file.
    chooseWindowSize(s.bFullScreen, v, c, s.windowWidth, s.windowHeight);
    // Derived here so that it always matches the chosen size: 1024 by 768 gives 786432.
    s.pixelCount = unsigned(s.windowWidth) * unsigned(s.windowHeight);
}

void applyMaxFps(S& s, const V& v)
{
    float fps = toFloat(v);
    // Zero or less means practically no limit and becomes 1000. Other values are raised to at
    // least 10, so "0" gives 1000, "5" gives 10 and "75" stays 75.
    if (fps <= 0)
        fps = 1000;
    s.fMaxFPS = std::max(fps, 10.0f);
}

void applyThreadCount(S& s, const V& v)
{
    const int count = toInt(v);
    // A negative count selects 12 and a large one is cut to 255; 0 is kept. The computed default
    // passes through here too: 64 logical processors give "256", which becomes 255.
    s.uiThreadCount = count < 0 ? 12 : std::min(count, 255);
}

// One row of the key table. A row either has `apply`, which may set several fields, or `number`,
// which names a single float with its range; applyRule looks at `number` first. Rows are plain
// constants, so the functions must be lambdas without captures or ordinary functions.
struct KeyRule {
    const char* section;
    const char* key;
    // May be null only when computedFallback is set, because fallbackOf otherwise builds a string
    // from it.
    const char* fallback;
    void (*apply)(S& s, const V& value, const C& context);
    // For defaults that depend on the machine or on start-up, such as the thread count and the
    // locale.
    std::string (*computedFallback)(const C& context) = nullptr; // replaces `fallback` when set
    // Concerns reading the file only: defaultConfigSettings still applies the row's default, so a
    // skipped key never leaves its field unset.
    bool (*skip)(const C& context) = nullptr; // the key is not read at all
    bool add = true; // a missing key is added with its default
    // A number key (apply is null): the field it sets and the range it must lie in.
    float S::*number = nullptr;
    // Both ends belong to the range.
    float low = 0, high = 0;
};

// A number that multiplies camera turns, moves, volumes or sizes: a value that overflows a float (46 digits read as
// infinity) or lies far outside what the options offer would turn the camera to NaN at the first drag, and NaN ends
// in a conversion to an integer. Such a value gives the key's default, with a line that says so.
constexpr KeyRule numberKey(const char* section, const char* key, const char* fallback, float S::*number, float low,
                            float high)
{
    // Leaves `apply` null on purpose: the field pointer set below is what makes applyRule take the
    // number path and not call it.
    KeyRule rule{section, key, fallback, nullptr};
    rule.number = number;
    rule.low = low;
    rule.high = high;
    return rule;
}

// Converts the text and accepts it only within the row's range, ends included. For fZoomSpeed,
// which allows 0.01 to 100, "0.8" is used as it is, while "0" is logged and gives the default 0.8.
// It is also reached from readConfigNumber, so both ways in share the same limits.
float boundedNumber(const KeyRule& rule, const V& value)
{
    const float number = toFloat(value);
    if (number >= rule.low && number <= rule.high) // false for NaN too
        return number;
    logError("config.cfg: [%s] %s '%s' is no number from %g to %g: the default %s is used.\n", rule.section,
             rule.key, value.c_str(), double(rule.low), double(rule.high), rule.fallback);
    // The default is not checked against the range again, so a number row needs a non-null
    // fallback that lies within its own limits.
    return toFloat(rule.fallback);
}

// The reading order is the order of the sections in a new file. Constant, so that it stands before any
// constructor runs (the process-wide settings below are made from it).
constexpr KeyRule keyRules[] = {
    {"Experimental", "bDeferredTextures", "false",
        [](S& s, const V& v, const C&) { s.bDeferredTextures = notFalse(v); }},
    {"Experimental", "bSmallPackets", "false", [](S& s, const V& v, const C&) { s.bSmallPackets = notFalse(v); }},
    {"Experimental", "bLargePackets", "false", [](S& s, const V& v, const C&) { s.bLargePackets = notFalse(v); }},
    {"Experimental", "bThreadedGraphics", "false",
        [](S& s, const V& v, const C&) { s.bThreadedGraphics = trueOnly(v); }},
    {"General", "fAutosaveInterval", "5",
        [](S& s, const V& v, const C&) { s.fAutosaveInterval = std::clamp(toFloat(v), 0.0f, 60.0f); }},
    {"General", "iRotateSaves", "6", [](S& s, const V& v, const C&) { s.iRotateSaves = std::clamp(toInt(v), 0, 60); }},
    {"General", "bFakeRotation", "false", [](S& s, const V& v, const C&) { s.bFakeRotation = notFalse(v); }},
    {"General", "bMilitaryDragSelect", "true", [](S& s, const V& v, const C&) { s.bMilitaryDragSelect = notFalse(v); }},
    {"General", "bServerAutosave", "false", [](S& s, const V& v, const C&) { s.bServerAutosave = notFalse(v); }},
    {"General", "bFullGCCyle", "false", [](S& s, const V& v, const C&) { s.bFullGCCyle = notFalse(v); }},
    numberKey("General", "fSleepLevel", "0.25", &S::fSleepLevel, 0, 100),
    {"General", "sMasterServer", "localhost", [](S& s, const V& v, const C&) { s.sMasterServer = v; }, nullptr, nullptr,
        false},
    {"General", "sPatcher", "", [](S& s, const V& v, const C&) { s.sPatcher = v; }, nullptr, nullptr, false},
    {"General", "sVersionHost", "localhost", [](S& s, const V& v, const C&) { s.sVersionHost = v; }, nullptr, nullptr,
        false},
    {"General", "sDesignHost", "localhost", [](S& s, const V& v, const C&) { s.sDesignHost = v; }, nullptr, nullptr,
        false},
    {"General", "sForumHost", "localhost", [](S& s, const V& v, const C&) { s.sForumHost = v; }, nullptr, nullptr,
        false},
    {"General", "bFreeformCamera", "false", [](S& s, const V& v, const C&) { s.bFreeformCamera = trueOnly(v); }},
    numberKey("Sound", "fMusicVolume", "0.33", &S::fMusicVolume, 0, 100),
    numberKey("Sound", "fMasterVolume", "1", &S::fMasterVolume, 0, 100),
    {"Sound", "bShuffle", "true", [](S& s, const V& v, const C&) { s.bShuffle = notFalse(v); }},
    {"Sound", "bUseShipRumbles", "false", [](S& s, const V& v, const C&) { s.bUseShipRumbles = notFalse(v); }},
    {"Sound", "sSoundDriver", "auto", [](S& s, const V& v, const C&) { s.sSoundDriver = v; }},
    {"irc", "sServer", "localhost", [](S& s, const V& v, const C&) { s.sServer = v; }},
    {"irc", "sChannel", "#quorvane", [](S& s, const V& v, const C&) { s.sChannel = v; }},
    {"Multiplayer", "sNickname", "QVPlayer", [](S& s, const V& v, const C&) { s.sNickname = v; }},
    {"Multiplayer", "sConnectionPassword", "qv-peers-joining",
        [](S& s, const V& v, const C&) { s.sConnectionPassword = v; }, nullptr, nullptr, false},
    {"Multiplayer", "sLanBroadcast", "255.255.255.255", [](S& s, const V& v, const C&) { s.sLanBroadcast = v; },
        nullptr, nullptr, false},
    {"irc", "iPort", "6667", [](S& s, const V& v, const C&) { s.iPort = toInt(v); }},
    {"Graphics", "bFullScreen", "true", [](S& s, const V& v, const C&) { s.bFullScreen = notFalse(v); }},
    {"Graphics", "resolution", "desktop", applyResolution},
    {"Graphics", "fMaxFPS", "75", [](S& s, const V& v, const C&) { applyMaxFps(s, v); }},
    {"Graphics", "bAntiAlias", "true", [](S& s, const V& v, const C&) { s.bAntiAlias = notFalse(v); }},
    {"Graphics", "iBitDepth", "32", [](S& s, const V& v, const C&) { s.iBitDepth = toInt(v) < 17 ? 16 : 32; }},
    {"Graphics", "bDisplayBackground", "true", [](S& s, const V& v, const C&) { s.bDisplayBackground = notFalse(v); }},
    {"Graphics", "bDisplayGas", "true", [](S& s, const V& v, const C&) { s.bDisplayGas = notFalse(v); }},
    {"Graphics", "cSystemPlaneColor", "105cb2ff",
        [](S& s, const V& v, const C&) { s.cSystemPlaneColor = parseHexColor(v); }},
    {"Graphics", "cAttackGlowColor", "80ffa600",
        [](S& s, const V& v, const C&) { s.cAttackGlowColor = parseHexColor(v); }},
    {"Graphics", "cBlockGlowColor", "80ff3e00",
        [](S& s, const V& v, const C&) { s.cBlockGlowColor = parseHexColor(v); }},
    {"Graphics", "iSystemPlaneMode", "0", [](S& s, const V& v, const C&) { s.iSystemPlaneMode = toInt(v); }},
    {"Graphics", "iInfoMode", "0", [](S& s, const V& v, const C&) { s.iInfoMode = toInt(v); }},
    {"Graphics", "iShipIcons", "1", [](S& s, const V& v, const C&) { s.iShipIcons = toInt(v); }},
    {"Graphics", "iStationIcons", "1", [](S& s, const V& v, const C&) { s.iStationIcons = toInt(v); }},
    {"Graphics", "iPlanetIcons", "0", [](S& s, const V& v, const C&) { s.iPlanetIcons = toInt(v); }},
    numberKey("Graphics", "fNearLODFactor", "1", &S::fNearLODFactor, -1000, 1000),
    numberKey("Graphics", "fFarLODFactor", "1", &S::fFarLODFactor, -1000, 1000),
    {"Graphics", "iAmbientBrightness", "72",
        [](S& s, const V& v, const C&) { s.iAmbientBrightness = parseSmallInt(v); }},
    {"Graphics", "bIntelIntegrated", "false", [](S& s, const V& v, const C&) { s.bIntelIntegrated = trueOnly(v); }},
    {"Graphics", "sShaderQuality", "Medium", [](S& s, const V& v, const C&) { applyShaderQuality(s, v); }},
    {"Graphics", "sTextureQuality", "Medium", [](S& s, const V& v, const C&) { applyTextureQuality(s, v); }},
    {"Graphics", "bVerticalSync", "false", [](S& s, const V& v, const C&) { s.bVerticalSync = trueOnly(v); }},
    numberKey("Graphics", "fDistantIconSize", "1", &S::fDistantIconSize, 0, 100),
    {"Graphics", "bResizeable", "false", [](S& s, const V& v, const C&) { s.bResizeable = notFalse(v); }},
    {"Graphics", "bShipEngines", "true", [](S& s, const V& v, const C&) { s.bShipEngines = notFalse(v); }},
    {"Graphics", "bHighQShipEngines", "true", [](S& s, const V& v, const C&) { s.bHighQShipEngines = notFalse(v); }},
    {"Controls", "bResetOnMiddle", "true", [](S& s, const V& v, const C&) { s.bResetOnMiddle = notFalse(v); }},
    {"Controls", "bMiddlePanLocal", "true", [](S& s, const V& v, const C&) { s.bMiddlePanLocal = notFalse(v); }},
    // Negative turns, moves and pans are inverted; the zoom base multiplies the distance per step (above 1
    // inverted), so it must stay above 0.
    numberKey("Controls", "fVerticalSensitivity", "0.25", &S::fVerticalSensitivity, -100, 100),
    numberKey("Controls", "fHorizontalSensitivity", "0.25", &S::fHorizontalSensitivity, -100, 100),
    numberKey("Controls", "fZoomSpeed", "0.8", &S::fZoomSpeed, 0.01f, 100),
    numberKey("Controls", "fMoveSpeed", "1", &S::fMoveSpeed, -100, 100),
    numberKey("Controls", "fPanSpeed", "1", &S::fPanSpeed, -100, 100),
    {"Controls", "bCentralZoomOut", "false", [](S& s, const V& v, const C&) { s.bCentralZoomOut = trueOnly(v); }},
    {"Controls", "bEdgeScroll", "true", [](S& s, const V& v, const C&) { s.bEdgeScroll = trueOnly(v); }},
    {"Controls", "bCaptureCursor", "false", [](S& s, const V& v, const C&) { s.bCaptureCursor = notFalse(v); }},
    {"Threading", "uiThreadCount", nullptr, [](S& s, const V& v, const C&) { applyThreadCount(s, v); },
        [](const C& c) { return std::to_string(4 * c.logicalCpuCount); }},
    {"Threading", "bSingleThreaded", nullptr, [](S& s, const V& v, const C&) { s.bSingleThreaded = trueOnly(v); },
        [](const C& c) { return std::string(c.logicalCpuCount < 2 ? "true" : "false"); },
        [](const C& c) { return c.singleThreadedGiven; }},
    {"Localization", "sCurLocale", nullptr, [](S& s, const V& v, const C&) { s.sCurLocale = withoutTxtSuffix(v); },
        [](const C& c) { return c.defaultLocale; }, [](const C& c) { return c.curLocaleGiven; }},
};

// A computed default wins over the fixed text. The result is text in the form the file would hold,
// so defaults go through the same conversion as values the user wrote.
std::string fallbackOf(const KeyRule& rule, const C& context)
{
    return rule.computedFallback ? rule.computedFallback(context) : rule.fallback;
}

void applyRule(const KeyRule& rule, S& settings, const V& value, const C& context)
{
    // The member pointer picks the field in this particular settings object. The test must come
    // first, since rows made by numberKey have no function to call.
    if (rule.number)
        settings.*rule.number = boundedNumber(rule, value);
    else
        rule.apply(settings, value, context);
}

// Takes one key from the file into the settings. The row's default goes along as text for a
// missing key, and `add` tells the file whether such a key is to be added.
void readKey(ConfigFile& file, const KeyRule& rule, const C& context, S& settings)
{
    // Leaves before the file is touched, so a key that the command line overrides is neither read
    // nor added on this run.
    if (rule.skip && rule.skip(context))
        return;
    applyRule(rule, settings, file.get(rule.section, rule.key, fallbackOf(rule, context), rule.add), context);
}

}

// Gives the process usable settings before any config file is read, made from the table's defaults
// and a default-constructed context. Code that runs earlier than the real reading sees these
// values.
ConfigSettings configSettings = defaultConfigSettings(ConfigReadContext{});

namespace {
// What the command line forces, and what follows from the keys.
void finishSettings(S& settings, const C& context)
{
    // Has to come before the thread count is settled below, so that single-threaded mode forced by
    // the command line also sets the count to 0.
    if (context.singleThreadedGiven)
        settings.bSingleThreaded = true;
    // The sCurLocale row is skipped when a locale was given, which leaves the default locale in
    // the field until this line replaces it.
    if (context.curLocaleGiven)
        settings.sCurLocale = context.givenLocale;
    // Single-threaded mode overrides whatever count the file or the processor count gave:
    // uiThreadCount "8" with bSingleThreaded "true" ends as 0.
    if (settings.bSingleThreaded)
        settings.uiThreadCount = 0;
}
} // namespace

// Sends each row's default text through the same conversion as a value from the file, in table
// order, so defaults obey the same limits and derived fields such as pixelCount and shadersEnabled
// are filled too. Rows with a skip condition are included.
ConfigSettings defaultConfigSettings(const ConfigReadContext& context)
{
    ConfigSettings settings;
    for (const KeyRule& rule : keyRules)
        applyRule(rule, settings, fallbackOf(rule, context), context);
    finishSettings(settings, context);
    return settings;
}

// Starts from complete defaults and then lets the file overwrite them key by key. Keys are applied
// in table order, which rows that depend on earlier ones rely on, such as resolution on
// bFullScreen.
ConfigSettings readConfigKeys(ConfigFile& file, const ConfigReadContext& context)
{
    // A value a key cannot use (an unknown quality name) keeps the key's default.
    ConfigSettings settings = defaultConfigSettings(context);
    for (const KeyRule& rule : keyRules)
        readKey(file, rule, context, settings);
    // Needed again although the defaults were already finished: reading the keys has overwritten
    // uiThreadCount, and the command line's choices must have the last word.
    finishSettings(settings, context);
    return settings;
}

// Applies a number key's range and default to a value that does not come through readConfigKeys.
// Section and key must match the table exactly, letter case included; "Controls" with "fZoomSpeed"
// and "0" gives 0.8 and a log line.
float readConfigNumber(const char* section, const char* key, const std::string& value)
{
    for (const KeyRule& rule : keyRules)
        if (rule.number && std::strcmp(rule.section, section) == 0 && std::strcmp(rule.key, key) == 0)
            return boundedNumber(rule, value);
    return toFloat(value); // our own mistake: a key that is no number key
}

// Maps an empty setting, "auto" and "generic software", in any letter case, to an empty name. Any
// other name is returned with its original letters, not the lowered copy used for comparing.
std::string soundDeviceName(const std::string& sSoundDriver)
{
    const std::string lowered = lowerAscii(sSoundDriver);
    return lowered.empty() || lowered == "auto" || lowered == "generic software" ? std::string() : sSoundDriver;
}

uint32_t parseHexColor(std::string_view text)
{
    return hexToColor(toWide(text));
}

// Reads digits into one byte, skipping commas, points and a leading minus, and stops at any other
// character. "72" gives 72, "-72" also gives 72, "12a3" gives 12, and text without digits gives 0.
uint8_t parseSmallInt(std::string_view text)
{
    unsigned value = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Reducing at every step gives the same byte as reducing the whole number at the end, and
        // keeps a long row of digits from overflowing. "300" goes 3, 30, 300 and ends as 44.
        if (c >= '0' && c <= '9')
            value = (value * 10 + unsigned(c - '0')) % 256;
        else if (c == ',' || c == '.' || (c == '-' && i == 0))
            continue;
        else
            break;
    }
    return uint8_t(value);
}

namespace {

// A window larger than the screen fails in the window system or in the driver (a size near 2^31 overflows the
// driver's buffers): each side is cut to the screen's, or to largestWindowSide when the screen is unknown.
void fitToScreen(int w, int h, const ConfigReadContext& context, int& width, int& height)
{
    // The screen's size counts only when it is known, and even then largestWindowSide stays the
    // upper limit.
    const int maxWidth = context.screenKnown ? std::min(context.screenWidth, largestWindowSide) : largestWindowSide;
    const int maxHeight = context.screenKnown ? std::min(context.screenHeight, largestWindowSide) : largestWindowSide;
    // Each side is cut on its own, so the proportions can change: with limits of 1920 by 1080, a
    // wish for 2560 by 1080 becomes 1920 by 1080.
    width = std::min(w, maxWidth);
    height = std::min(h, maxHeight);
    if (width != w || height != h)
        logError("Resolution %ix%i is larger than the screen allows. Using %ix%i.\n", w, h, width, height);
}

} // namespace

// Turns the resolution setting into a window size. It accepts "default", "desktop" or a width and
// height joined by "x", and a value it cannot use is logged and leaves the default size. It runs
// for the built-in defaults as well as for the file's value.
void chooseWindowSize(
    bool fullScreen, const std::string& resolution, const ConfigReadContext& context, int& width, int& height)
{
    // Set before anything is parsed, so every early return below leaves a complete size in both
    // outputs, and the error messages can name it.
    width = fullScreen ? context.screenWidth : 1024;
    height = fullScreen ? context.screenHeight : 768;
    const std::string lowered = lowerAscii(resolution);
    if (lowered == "default")
        return;
    // Takes the screen's size in a window too, where "default" would give 1024 by 768.
    if (lowered == "desktop") {
        width = context.screenWidth;
        height = context.screenHeight;
        return;
    }
    const std::size_t x = resolution.find('x');
    // Exactly one lower-case "x" must separate the sides: "1280x720" splits into "1280" and "720",
    // while "1280" and "1x2x3" are refused.
    if (x == std::string::npos || resolution.find('x', x + 1) != std::string::npos) {
        logError(
            "ERROR: Could not understand resolution '%s'. Defaulting to %ix%i.\n", resolution.c_str(), width, height);
        return;
    }
    const int w = parseIntNarrow(resolution.substr(0, x));
    const int h = parseIntNarrow(resolution.substr(x + 1));
    // Both sides must lie above their limits, which also refuses zero and negative numbers.
    // "1280x720" passes; "1280x200" fails on its height alone and keeps the default for both
    // sides.
    if (w <= 320 || h <= 240) {
        logError("ERROR: Speficied a resolution less than 320x240. Defaulting to %ix%i.\n", width, height);
        return;
    }
    // Only a size typed as numbers is cut to the limits; "default" and "desktop" have returned by
    // now.
    fitToScreen(w, h, context, width, height);
}
