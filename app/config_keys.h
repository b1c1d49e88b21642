// Reading config.cfg key by key: every key's section, default, conversion and limits.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "app/config_settings.h"

class ConfigFile;

// What the keys depend on besides the file.
struct ConfigReadContext {
    unsigned logicalCpuCount = 2;
    bool singleThreadedGiven = false; // -singlethreaded: bSingleThreaded is not read and counts as true
    bool curLocaleGiven = false; // +curlocale: sCurLocale is not read, givenLocale is used
    std::string givenLocale;
    std::string defaultLocale = "english"; // pickDefaultLocale(), the default of sCurLocale
    int screenWidth = 1024; // the display, for full screen and "desktop"
    int screenHeight = 768;
    bool screenKnown = false; // the display answered: a window is no larger than it
};

// The largest window side taken when the screen's size is not known.
inline constexpr int largestWindowSide = 16384;

// Every key's default: the settings of an empty file. (The process-wide settings start as these with the default
// context, until start-up reads config.cfg.)
ConfigSettings defaultConfigSettings(const ConfigReadContext& context);

// Reads every key in the file's order of sections (Experimental, General, Sound, irc, Multiplayer, Graphics,
// Controls, Threading, Localization), adding each missing key with its default, so that the caller writes the
// file back when file.changed(). sMasterServer, sPatcher, sVersionHost, sDesignHost, sForumHost and
// sConnectionPassword are read but never added. The result's bSingleThreaded and sCurLocale are the values in force
// (command line included).
ConfigSettings readConfigKeys(ConfigFile& file, const ConfigReadContext& context);

// A number key's value as readConfigKeys takes it (the options pages read the keys they show through it): a value
// outside the key's range, or no finite number, logs a line and gives the key's default.
float readConfigNumber(const char* section, const char* key, const std::string& value);

// The OpenAL output device that sSoundDriver names; empty for OpenAL's default device, which "auto" (the default, in
// any case), an empty value and "Generic Software" (the default that older files carry, a device OpenAL Soft does
// not have) all mean.
std::string soundDeviceName(const std::string& sSoundDriver);

// Exactly 8 characters: AARRGGBB; exactly 6: RRGGBB with alpha 0xFF; any other length: opaque white.
uint32_t parseHexColor(std::string_view text);
// Digits accumulate modulo 256; ',' and '.' are skipped; one leading '-' is ignored; anything else ends it.
uint8_t parseSmallInt(std::string_view text);

// The window size for the Graphics keys bFullScreen and resolution ("default", "desktop" or "<w>x<h>" with a
// lower-case x); a value it cannot use logs why and keeps the default size, and a size larger than the screen (or
// than largestWindowSide) is cut to it with a log line.
void chooseWindowSize(
    bool fullScreen, const std::string& resolution, const ConfigReadContext& context, int& width, int& height);
