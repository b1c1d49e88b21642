// The values of config.cfg as the program uses them, after conversion and limits.
#pragma once
#include <cstdint>
#include <string>

// Field names are the keys of config.cfg. Every default comes from the key table (defaultConfigSettings in
// app/config_keys.h), which also fills the process-wide instance before start-up reads the file; a plain
// ConfigSettings is all zero. Start-up fills the instance on the main thread; the options window changes it
// between sessions. Other threads only read it.
struct ConfigSettings {
    // Experimental
    bool bDeferredTextures{};
    bool bSmallPackets{};
    bool bLargePackets{};
    bool bThreadedGraphics{}; // half of the systems' graphics on a thread of their own
    // General
    float fAutosaveInterval{}; // minutes, 0 .. 60
    int iRotateSaves{}; // 0 .. 60
    bool bFakeRotation{};
    bool bMilitaryDragSelect{};
    bool bServerAutosave{};
    bool bFullGCCyle{};
    float fSleepLevel{};
    std::string sMasterServer;
    bool bFreeformCamera{};
    std::string sPatcher; // the external updater program of screen 8; empty: none
    std::string sVersionHost; // host (or http/https address) that serves "/version.txt" for the version check
    // The design exchange's hosts (or addresses): the design site (http or https) and the forum whose login
    // authorises uploads (https only: the password goes nowhere else).
    std::string sDesignHost;
    std::string sForumHost;
    // Sound
    float fMusicVolume{};
    float fMasterVolume{};
    bool bShuffle{};
    bool bUseShipRumbles{};
    std::string sSoundDriver; // "auto" (any case) means the default device: soundDeviceName in app/config_keys.h
    // irc and Multiplayer
    std::string sServer;
    std::string sChannel;
    std::string sNickname;
    // The password every game connection gives; a group may set its own. Never logged, never written back.
    std::string sConnectionPassword;
    // Where a probe for the local network's games goes; read, never written back.
    std::string sLanBroadcast;
    int iPort{};
    // Graphics
    bool bFullScreen{};
    int windowWidth{}, windowHeight{}; // from bFullScreen and resolution
    unsigned pixelCount{}; // windowWidth * windowHeight, for the renderer
    float fMaxFPS{}; // 10 .. ; 0 or less means 1000
    bool bAntiAlias{}; // shown and changed by the console and the options; the device always uses 4
    int iBitDepth{}; // 16 or 32
    bool bDisplayBackground{};
    bool bDisplayGas{};
    uint32_t cSystemPlaneColor{};
    uint32_t cAttackGlowColor{};
    uint32_t cBlockGlowColor{};
    int iSystemPlaneMode{};
    int iInfoMode{};
    int iShipIcons{};
    int iStationIcons{};
    int iPlanetIcons{};
    float fNearLODFactor{};
    float fFarLODFactor{};
    uint8_t iAmbientBrightness{};
    bool bIntelIntegrated{};
    int shaderQuality{}; // 0 Disabled .. 4 Very High
    bool shadersEnabled{}; // shaderQuality >= 1
    int textureQuality{}; // 0 Very Low .. 4 Very High
    bool bVerticalSync{};
    float fDistantIconSize{};
    bool bResizeable{};
    bool bShipEngines{};
    bool bHighQShipEngines{};
    // Controls
    bool bResetOnMiddle{};
    bool bMiddlePanLocal{};
    float fVerticalSensitivity{};
    float fHorizontalSensitivity{};
    float fZoomSpeed{};
    float fMoveSpeed{};
    float fPanSpeed{};
    bool bCentralZoomOut{};
    bool bEdgeScroll{};
    bool bCaptureCursor{};
    // Threading
    int uiThreadCount{}; // system-processing threads, 0 when single-threaded
    bool bSingleThreaded{};
    // Localization
    std::string sCurLocale;

    bool operator==(const ConfigSettings&) const = default;
};

extern ConfigSettings configSettings;
