// Message 130: an empire setting change, as a player's command.
#include "empire/internal/setting_message.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "empire/empire.h"
#include "empire/empire_player_commands.h"
#include "empire/empire_registry.h"
#include "foundation/bit_stream.h"
#include "foundation/log.h"
#include "foundation/wire_encodings.h"

const CommandKind empireSettingKind{"empire setting", "empire", 130, MessageReliability::reliable, 6};

void EmpireSettingCommand::write(BitStream& out) const
{
    writeWideString(out, name, 255);
    out.Write(value);
}

bool EmpireSettingCommand::senderMay(const empire& sender) const { return owner == &sender && isListedEmpire(owner); }

bool EmpireSettingCommand::apply() const
{
    owner->storeSetting(name, value);
    return true;
}

namespace {

// What the lobby set for an empire and its player may not change in the game: the host's player and scripts set
// these themselves, a client's message never does.
constexpr std::wstring_view lobbySettings[] = {L"Cheats", L"Difficulty", L"Personality"};

bool isLobbySetting(std::wstring_view name)
{
    return std::find(std::begin(lobbySettings), std::end(lobbySettings), name) != std::end(lobbySettings);
}

} // namespace

bool readSettingMessage(BitStream& stream, empire* senderEmpire)
{
    std::wstring name;
    float value = 0;
    if (!readWideString(stream, name) || !stream.Read(value)) {
        logError("Dropped an empire setting message cut short\n");
        return false;
    }
    if (isLobbySetting(name)) {
        logError("Dropped a player's change of the lobby's setting '%ls'\n", name.c_str());
        return false;
    }
    if (!senderEmpire || !receiveCommand(EmpireSettingCommand(*senderEmpire, name, value), senderEmpire)) {
        logError("Dropped the setting '%ls' from a player without an empire\n", name.c_str());
        return false;
    }
    return true;
}
