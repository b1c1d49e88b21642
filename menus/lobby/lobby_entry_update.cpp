// The host's reading of a client's change to its own lobby row. The bytes come from another computer: every
// field is checked against what the lobby offers before the row takes it, and a cut message changes nothing.
#include "menus/lobby/internal/lobby_window.h"

#include <algorithm>
#include <map>

#include "empire/traits.h"
#include "foundation/bit_stream.h"
#include "foundation/tokenizer.h"
#include "foundation/wire_encodings.h"
#include "menus/internal/empire_settings_record.h"
#include "menus/lobby/internal/empire_entry.h"
#include "menus/lobby/internal/lobby_messages.h"
#include "render/view/empire_images.h"

namespace {

// A team spin box's range.
constexpr int firstTeam = 1, lastTeam = 28;
// An empire name needs this many characters once blanks are trimmed from its ends.
constexpr size_t shortestName = 3;
// The race window stores a cleared image choice as this index.
constexpr uint32_t noImage = 0xFFFFFFFFu;

// The trimmed name when it is long enough; `name` untouched otherwise.
bool acceptName(const std::wstring& typed, std::wstring& name)
{
    const std::wstring_view trimmed = trimBlanks(typed);
    if (trimmed.size() < shortestName)
        return false;
    name = trimmed;
    return true;
}

bool knownShipSet(const LobbyWindow& lobby, const std::wstring& name)
{
    return std::find(lobby.shipSetNames.begin(), lobby.shipSetNames.end(), name) != lobby.shipSetNames.end();
}

void acceptShipSet(const LobbyWindow& lobby, const std::wstring& name, std::wstring& shipSet)
{
    if (knownShipSet(lobby, name))
        shipSet = name;
}

void acceptImage(uint32_t index, unsigned count, uint32_t& image)
{
    if (index < count || index == noImage)
        image = index;
}

// Kind 4, as the race window's accept writes it.
struct RaceUpdate {
    std::wstring name, raceName, raceDescription, raceHistory, shipSet;
    uint32_t flag = 0, portrait = 0, reserved = 0, color = 0;
    std::map<std::wstring, ITrait*> traits; // only the ids of loaded traits
};

bool readRaceUpdate(BitStream& in, RaceUpdate& race)
{
    for (std::wstring* text : {&race.name, &race.raceName, &race.raceDescription, &race.raceHistory, &race.shipSet})
        if (!readLobbyText(in, *text))
            return false;
    uint16_t count = 0;
    if (!in.Read(race.flag) || !in.Read(race.portrait) || !in.Read(race.reserved) || !in.Read(race.color) ||
        !in.Read(count))
        return false;
    for (unsigned i = 0; i < count; ++i) {
        std::wstring id;
        if (!readWideString(in, id))
            return false;
        if (ITrait* trait = findTrait(id))
            race.traits[id] = trait;
    }
    return true;
}

// Each reader takes one kind's payload and changes the record only with values that pass their checks.
bool updateTeam(const LobbyWindow&, BitStream& in, EmpireSettings& s)
{
    uint8_t team = 0;
    if (!in.Read(team) || team < firstTeam || team > lastTeam)
        return false;
    s.team = team;
    return true;
}

bool updateName(const LobbyWindow&, BitStream& in, EmpireSettings& s)
{
    std::wstring typed;
    return readWideString(in, typed) && acceptName(typed, s.name);
}

bool updateShipSet(const LobbyWindow& lobby, BitStream& in, EmpireSettings& s)
{
    std::wstring name;
    if (!readWideString(in, name) || !knownShipSet(lobby, name))
        return false;
    s.shipSet = std::move(name);
    return true;
}

bool updateColor(const LobbyWindow&, BitStream& in, EmpireSettings& s) { return in.Read(s.color); }

bool updateRace(const LobbyWindow& lobby, BitStream& in, EmpireSettings& s)
{
    RaceUpdate race;
    if (!readRaceUpdate(in, race))
        return false;
    acceptName(race.name, s.name);
    s.raceName = std::move(race.raceName);
    s.raceDescription = std::move(race.raceDescription);
    s.raceHistory = std::move(race.raceHistory);
    acceptShipSet(lobby, race.shipSet, s.shipSet);
    acceptImage(race.flag, getFlagCount(), s.flag);
    acceptImage(race.portrait, getPortraitCount(), s.portrait);
    s.color = race.color;
    s.traits = std::move(race.traits);
    return true;
}

using UpdateReader = bool (*)(const LobbyWindow&, BitStream&, EmpireSettings&);

// By kind byte: 0 team, 1 name, 2 ship set (no client sends it), 3 colour, 4 the race window's whole edit.
constexpr UpdateReader updateReaders[] = {updateTeam, updateName, updateShipSet, updateColor, updateRace};

} // namespace

void LobbyWindow::readEntryUpdate(unsigned playerId, BitStream& in)
{
    EmpireEntry* row = isHost ? rowOfPlayer(playerId) : nullptr;
    uint8_t kind = 0;
    if (!row || !in.Read(kind) || kind >= std::size(updateReaders))
        return;
    if (updateReaders[kind](*this, in, *row->settings))
        row->refresh(); // the next state carries the change to every player
}
