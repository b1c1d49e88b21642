// What the script utility functions ask of the subsystems above the script host (and of the session state),
// each as the least call that serves them. Every library sets its entries at start-up, before the engines are
// made; an entry left empty makes its functions do nothing or give their neutral value.
#pragma once
#include <cstdint>
#include <string>

struct Formula;

struct UtilityServices {
    // Session state: the game clock in seconds, the device timer's real time in milliseconds, a game setting
    // (false when there is no such setting).
    double (*gameTime)() = nullptr;
    unsigned (*realTime)() = nullptr;
    bool (*gameSetting)(const std::wstring& name, float& value) = nullptr;

    // Evaluates a formula against an empire's named values, holding the empire's lock that guards them for
    // writing. Without it formulas see their constants only.
    float (*evaluateForEmpire)(const void* empire, const Formula& formula) = nullptr;

    // Plays the named sound once, unless the registry has no such sound (its fallback sound is not played).
    void (*playSound)(const std::wstring& name) = nullptr;

    // Client engine. The width in pixels of one code unit in the GUI skin's default font.
    unsigned (*measureCodeUnit)(wchar_t unit) = nullptr;
    // The music player's current track.
    std::wstring (*currentTrackName)() = nullptr;
    unsigned (*currentTrackIndex)() = nullptr;
    unsigned (*currentTrackTimeLeft)() = nullptr;
    // The multiplayer chat log: lines ever added, the newest `count` lines (all for 0) oldest first joined by
    // "#r#\n", and sending the local player's line.
    unsigned (*lastChatId)() = nullptr;
    std::wstring (*chatLog)(unsigned count) = nullptr;
    void (*sendChat)(const std::wstring& text) = nullptr;
    // Key bindings: whether a key holds a native action; clearing a key; binding the client function of that
    // name (taking a uint8, returning bool) to a key; binding a key given by name as a line of the key-binding
    // file would.
    bool (*keyHasNativeAction)(std::uint8_t key) = nullptr;
    void (*unbindKey)(std::uint8_t key) = nullptr;
    bool (*bindScriptFunctionToKey)(std::uint8_t key, const std::string& function) = nullptr;
    void (*bindKeyFromText)(const std::wstring& key, const std::wstring& binding) = nullptr;
    // The cursor position in pixels.
    void (*mousePosition)(int& x, int& y) = nullptr;
    // Registers a script function for a rich-text link name.
    void (*hookLink)(const std::wstring& link, const std::wstring& function) = nullptr;
    // Whether an empire is valid; whether this process hosts a network game; asking to switch the local player
    // to an empire; switching to the spectator empire (asking the network, then making it the current, player
    // and network-record empire).
    bool (*empireIsValid)(const void* empire) = nullptr;
    bool (*hostsNetworkGame)() = nullptr;
    void (*requestPlayEmpire)(const void* empire) = nullptr;
    void (*playAsSpectator)() = nullptr;
    // The live modifier-key flags of the input handling, read by scripts as "shiftKey", "ctrlKey" and "altKey".
    // Must be set before the client engine registers its functions, since scripts bind their addresses.
    bool* shiftKey = nullptr;
    bool* ctrlKey = nullptr;
    bool* altKey = nullptr;
};
extern UtilityServices utilityServices;
