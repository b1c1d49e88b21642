// The values of config.cfg as the program uses them, after conversion and limits.
#pragma once
#include <cstdint>
#include <string>

// Field names are the keys of config.cfg. Start-up fills the one process-wide instance on the main thread;
// the options window changes it between sessions. Other threads only read it.
struct ConfigSettings {
    // Experimental
    bool bDeferredTextures = false;
    bool bSmallPackets = false;
    bool bLargePackets = false;
    // General
    float fAutosaveInterval = 5; // minutes, 0 .. 60
    int iRotateSaves = 6; // 0 .. 60
    bool bFakeRotation = false;
    bool bMilitaryDragSelect = true;
    bool bServerAutosave = false;
    bool bFullGCCyle = false;
    float fSleepLevel = 0.25f;
    std::string sMasterServer = "localhost";
    bool bFreeformCamera = false;
    std::string sPatcher; // the external updater program of screen 8; empty: none
    // Sound
    float fMusicVolume = 0.33f;
    float fMasterVolume = 1;
    bool bShuffle = true;
    bool bUseShipRumbles = false;
    std::string sSoundDriver = "Generic Software"; // "auto" (any case) means the default device
    // irc and Multiplayer
    std::string sServer = "localhost";
    std::string sChannel = "#quorvane";
    std::string sNickname = "QVPlayer";
    int iPort = 6667;
    // Graphics
    bool bFullScreen = true;
    int windowWidth = 1024, windowHeight = 768; // from bFullScreen and resolution
    unsigned pixelCount = 1024 * 768; // windowWidth * windowHeight, for the renderer
    float fMaxFPS = 75; // 10 .. ; 0 or less means 1000
    bool bAntiAlias = true; // shown and changed by the console and the options; the device always uses 4
    int iBitDepth = 32; // 16 or 32
    bool bDisplayBackground = true;
    bool bDisplayGas = true;
    uint32_t cSystemPlaneColor = 0x105cb2ff;
    uint32_t cAttackGlowColor = 0x80ffa600;
    uint32_t cBlockGlowColor = 0x80ff3e00;
    int iSystemPlaneMode = 0;
    int iInfoMode = 0;
    int iShipIcons = 1;
    int iStationIcons = 1;
    int iPlanetIcons = 0;
    float fNearLODFactor = 1;
    float fFarLODFactor = 1;
    uint8_t iAmbientBrightness = 72;
    bool bIntelIntegrated = false;
    int shaderQuality = 2; // 0 Disabled .. 4 Very High
    bool shadersEnabled = true; // shaderQuality >= 1
    int textureQuality = 0; // 0 Very Low .. 4 Very High
    bool bVerticalSync = false;
    float fDistantIconSize = 1;
    bool bResizeable = false;
    bool bShipEngines = true;
    bool bHighQShipEngines = true;
    // Controls
    bool bResetOnMiddle = true;
    bool bMiddlePanLocal = true;
    float fVerticalSensitivity = 0.25f;
    float fHorizontalSensitivity = 0.25f;
    float fZoomSpeed = 0.8f;
    float fMoveSpeed = 1;
    float fPanSpeed = 1;
    bool bCentralZoomOut = false;
    bool bEdgeScroll = true;
    bool bCaptureCursor = false;
    // Threading
    int uiThreadCount = 8; // system-processing threads, 0 when single-threaded
    bool bSingleThreaded = false;
    // Localization
    std::string sCurLocale = "english";
};

extern ConfigSettings configSettings;
