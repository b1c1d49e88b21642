// The lobby messages a network client sends its host when the local player edits its own empire.
#include "menus/lobby/internal/lobby_messages.h"

#include <cstdint>

#include "controls/console_network.h"
#include "empire/traits.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "menus/internal/empire_settings_record.h"

namespace {

// The race window's whole edit: texts, looks and the chosen trait ids in map order.
void writeRace(BitStream& out, const EmpireSettings& s)
{
    for (const std::wstring* text : {&s.name, &s.raceName, &s.raceDescription, &s.raceHistory, &s.shipSet})
        writeWideString(out, *text, 255);
    out.Write(uint32_t(s.flag));
    out.Write(uint32_t(s.portrait));
    out.Write(uint32_t(0)); // a field the host reads and ignores
    out.Write(uint32_t(s.color));
    out.Write(uint16_t(s.traits.size()));
    for (const auto& trait : s.traits)
        writeWideString(out, trait.first, 255);
}

}

void writeLobbyEdit(BitStream& out, LobbyEdit kind, const EmpireSettings& settings)
{
    out.Write(uint8_t(lobbyMessageId));
    out.Write(uint8_t(kind));
    switch (kind) {
    case lobbyTeam: out.Write(uint8_t(settings.team & 0xFF)); break;
    case lobbyName: writeWideString(out, settings.name, 255); break;
    case lobbyColor: out.Write(uint32_t(settings.color)); break;
    case lobbyRace: writeRace(out, settings); break;
    }
}

void sendLobbyEdit(LobbyEdit kind, const EmpireSettings& settings)
{
    if (!consoleNetwork->isClient())
        return;
    BitStream& out = scratchBitStream();
    out.Reset();
    writeLobbyEdit(out, kind, settings);
    consoleNetwork->sendToServer(out);
}
