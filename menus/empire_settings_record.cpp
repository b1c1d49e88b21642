// The new-game lobby's record of one empire and its copy into a new empire.
#include "menus/internal/empire_settings_record.h"

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/traits.h"
#include "menus/internal/menus_state.h"
#include "render/view/empire_images.h"

// Carries one empire's lobby choices into the game. A record starts from the defaults in
// menusState, and applyToEmpire later copies it one way into the empire, leaving the record
// unchanged.
const std::wstring settingPersonality = L"Personality";
const std::wstring settingDifficulty = L"Difficulty";
const std::wstring settingCheats = L"Cheats";
const std::wstring statTeam = L"Team";

namespace {

// Game start runs before any thread simulates the empire, so its trait map is written without its lock.
void applyTraits(const std::map<std::wstring, ITrait*>& chosen, empire& e)
{
    // Only the key is used: the trait is looked up again by id, and the record's own pointer is
    // not read. Traits already in the empire's map stay.
    for (const auto& entry : chosen) {
        if (ITrait* trait = findTrait(entry.first))
            e.traits[trait->id] = trait;
    }
    // Runs once after the loop, even when no trait was chosen, so it sees the complete map.
    e.updateTraitValues();
}

}

// The defaults are copied here, so menusState must hold them before a record is made.
EmpireSettings::EmpireSettings()
    : shipSet(menusState.defaultShipSet), raceName(menusState.defaultRaceName),
      raceDescription(menusState.defaultRaceDescription), raceHistory(menusState.defaultRaceHistory)
{
}

void EmpireSettings::reset()
{
    traits.clear();
    raceName = menusState.defaultRaceName;
    raceDescription.clear();
    raceHistory.clear();
    shipSet = menusState.defaultShipSet;
}

void EmpireSettings::applyToEmpire(empire& e) const
{
    e.name = name;
    e.raceName = raceName;
    e.raceDescription = raceDescription;
    e.raceHistory = raceHistory;
    e.color = color;
    e.flag = flag;
    e.portrait = portrait;
    // The record has no background field; the colour decides it.
    e.background = uint32_t(getBackgroundID(color));
    e.playerControlled = !isAI;
    if (!shipSet.empty())
        e.shipSet = shipSet;
    e.setSetting(settingPersonality, float(personality));
    e.setSetting(settingDifficulty, float(difficulty));
    e.setSetting(settingCheats, cheats ? 1.f : 0.f);
    e.modifyStat(statTeam, statSet, double(team));
    applyTraits(traits, e);
    if (isLocalPlayer)
        setPlayerEmpire(&e);
}
