// The new-game lobby's record of one empire that will take part in the game, and its copy into a new empire.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class ITrait;
class empire;

// Who plays an empire in a network lobby, as the lobby shows it. The network layer (on a host) or the lobby (on a
// client, from the host's reports) keeps it; a record shares it, so it lives as long as either needs it.
struct LobbyPlayer {
    unsigned id = 0;
    std::wstring name;
};

// Names under which a new empire receives the computer player's choices.
extern const std::wstring settingPersonality; // "Personality"
extern const std::wstring settingDifficulty;  // "Difficulty"
extern const std::wstring settingCheats;      // "Cheats", also drawn untranslated by the lobby row
extern const std::wstring statTeam;           // "Team"

// A plain record: the lobby's rows, race window, setups and messages read and write its fields directly.
class EmpireSettings {
public:
    EmpireSettings();

    // Forgets the traits, takes the current default race name and ship set, and empties the race description and
    // history (not the default texts). Everything else stays.
    void reset();
    // Copies the record into an empire the game start has just created. Trait ids that no loaded trait has are
    // skipped; an empty ship set leaves the empire's own. A local player's record makes the empire the player
    // empire, so of several the last applied wins.
    void applyToEmpire(empire& e) const;

    std::wstring name;
    std::wstring shipSet;
    uint32_t color = 0xFFFFFFFF;
    int team = 0; // no team until the creator gives one (1 to 28 in the lobby)
    int personality = 0; // 0 random, k the k-th personality of the lobby's list
    uint32_t flag = 0;     // 0xFFFFFFFF: none
    uint32_t portrait = 0; // 0xFFFFFFFF: none
    std::map<std::wstring, ITrait*> traits; // by trait id; the registry owns the traits
    std::wstring raceName, raceDescription, raceHistory;
    bool isAI = false;
    bool isLocalPlayer = false;
    int difficulty = 3; // 0 to 5, as "#LW_Diff0" to "#LW_Diff5"
    bool cheats = false;
    std::shared_ptr<LobbyPlayer> player; // null for computer players and in a single-player lobby
    float ping = 0.f;                    // milliseconds, as the host reported it
};
