// The lobby's side of a network game: the host's whole state for each player, a client's lobby rebuilt from it,
// the chat view, and the operations the network library calls on the current lobby.
#include "menus/lobby_network.h"

#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIComboBox.h>

#include <algorithm>
#include <cmath>

#include "app/IShellNetwork.h"
#include "app/process_state.h"
#include "empire/traits.h"
#include "foundation/bit_stream.h"
#include "foundation/foundation_state.h"
#include "foundation/text_convert.h"
#include "foundation/wire_encodings.h"
#include "gui/IGUIExtendedText.h"
#include "gui/IGUIPageScrollBar.h"
#include "gui/IGUIPanel.h"
#include "gui/settings_widgets.h"
#include "menus/internal/empire_settings_record.h"
#include "menus/internal/menus_state.h"
#include "menus/lobby/internal/empire_entry.h"
#include "menus/lobby/internal/lobby_messages.h"
#include "menus/lobby/internal/lobby_window.h"

using namespace irr;

namespace {

using PingOf = std::function<float(unsigned)>;

// The state names a client's fellow players but not their ids: their rows' players carry this id, which no
// player has, so no look-up by id finds them.
constexpr unsigned unnamedPlayerId = 0xFFFFFFFFu;
// Host protocol versions up to this one send no race texts or traits.
constexpr unsigned lastVersionWithoutRaces = 6;
// A setting pair takes at least a count byte and a float.
constexpr size_t leastSettingBits = 8 + 32;
// A ping shown as a number of milliseconds: anything else (NaN, infinite, absurd) shows none.
constexpr float mostPing = 1e6f;

// --- Writing (host) ---

void writeSettingValues(BitStream& out, const LobbyWindow& lobby)
{
    NamedRegistry<float> values;
    lobby.storeWidgets(values);
    const size_t count = std::min<size_t>(values.size(), 0xFFFF);
    out.Write(uint16_t(count));
    for (size_t i = 0; i < count; ++i) {
        writeWideString(out, values[i].name, 255);
        out.Write(values[i].value);
    }
}

// Only the receiver's own row carries its race texts and traits.
void writeOwnRace(BitStream& out, const EmpireSettings& s)
{
    writeWideString(out, s.raceDescription, 255);
    writeWideString(out, s.raceHistory, 255);
    const size_t count = std::min<size_t>(s.traits.size(), 0xFFFF);
    out.Write(uint16_t(count));
    size_t written = 0;
    for (auto it = s.traits.begin(); written < count; ++it, ++written)
        writeWideString(out, it->first, 255);
}

void writeRow(BitStream& out, EmpireSettings& s, unsigned receiverId, const PingOf& ping)
{
    if (s.player && ping)
        s.ping = ping(s.player->id);
    writeWideString(out, s.name, 255);
    writeWideString(out, s.shipSet, 255);
    writeWideString(out, s.raceName, 255);
    out.Write(uint32_t(s.color));
    out.Write(int32_t(s.team));
    out.WriteBit(s.isAI);
    out.WriteBit(s.isLocalPlayer);
    out.Write(int32_t(s.difficulty));
    out.WriteBit(s.cheats);
    out.Write(float(s.ping));
    out.Write(int32_t(s.personality));
    out.Write(uint32_t(s.flag));
    out.Write(uint32_t(s.portrait));
    out.WriteBit(s.player != nullptr);
    if (!s.player)
        return;
    const bool own = s.player->id == receiverId;
    out.WriteBit(own);
    if (own)
        writeOwnRace(out, s);
    writeWideString(out, s.player->name, 255);
}

// --- Reading (client): every read leaves its target as it was when the message ends early ---

bool readFlag(BitStream& in, bool& target)
{
    uint8_t bit = 0;
    if (!in.ReadBits(bit, 1))
        return false;
    target = bit != 0;
    return true;
}

template <class T>
bool readNumber(BitStream& in, T& target)
{
    return in.Read(target);
}

bool readPing(BitStream& in, float& target)
{
    float ping = 0;
    if (!in.Read(ping))
        return false;
    target = ping >= -1.f && ping < mostPing ? ping : -1.f;
    return true;
}

// Selects the list's entry of that name (the last of several), else its last entry: a client's lists end with the
// unknown entry. The name is only compared, never opened. True when the selection changed.
bool selectListEntry(gui::IGUIComboBox* list, const std::vector<std::wstring>& names, const std::wstring& name)
{
    if (!list || list->getItemCount() == 0)
        return false;
    const s32 before = list->getSelected();
    s32 chosen = s32(list->getItemCount()) - 1;
    for (size_t i = 0; i < names.size() && i < list->getItemCount(); ++i)
        if (names[i] == name)
            chosen = s32(i);
    list->setSelected(chosen);
    return chosen != before;
}

// False when the message ended inside the list; the pairs read before the cut are in `values` all the same.
bool readSettingValues(BitStream& in, NamedRegistry<float>& values)
{
    uint16_t count = 0;
    if (!in.Read(count))
        return false;
    std::vector<NamedVar<float>> batch;
    batch.reserve(std::min<size_t>(count, in.GetNumberOfUnreadBits() / leastSettingBits));
    bool whole = true;
    for (unsigned i = 0; i < count && whole; ++i) {
        NamedVar<float> pair;
        whole = readWideString(in, pair.name) && in.Read(pair.value);
        if (whole && !pair.name.empty() && std::isfinite(pair.value))
            batch.push_back(std::move(pair));
    }
    values.assignAll(std::move(batch)); // one sort: a long list costs no more than its length
    return whole;
}

void showSettingValues(const LobbyWindow& lobby, NamedRegistry<float>& values)
{
    for (const auto* widgets : {&lobby.mapWidgets, &lobby.gameWidgets})
        for (const auto& widget : *widgets) {
            const int at = values.find(widget->setting);
            if (at < 0)
                continue;
            widget->value = values[size_t(at)].value;
            widget->showValue();
        }
}

bool readRowFields(BitStream& in, EmpireSettings& s, unsigned version)
{
    return readLobbyText(in, s.shipSet) && (version <= lastVersionWithoutRaces || readLobbyText(in, s.raceName)) &&
           readNumber(in, s.color) && readNumber(in, s.team) && readFlag(in, s.isAI) &&
           readFlag(in, s.isLocalPlayer) && readNumber(in, s.difficulty) && readFlag(in, s.cheats) &&
           readPing(in, s.ping) && readNumber(in, s.personality) && readNumber(in, s.flag) &&
           readNumber(in, s.portrait);
}

// The traits take effect only when the whole list arrived; ids of no loaded trait are skipped.
bool readOwnRace(BitStream& in, EmpireSettings& s)
{
    uint16_t count = 0;
    if (!readLobbyText(in, s.raceDescription) || !readLobbyText(in, s.raceHistory) || !in.Read(count))
        return false;
    std::map<std::wstring, ITrait*> traits;
    for (unsigned i = 0; i < count; ++i) {
        std::wstring id;
        if (!readWideString(in, id))
            return false;
        if (ITrait* trait = findTrait(id))
            traits[id] = trait;
    }
    s.traits = std::move(traits);
    return true;
}

// `own` is set as soon as its bit is read, so that a row cut later still knows whose it is.
bool readRowPlayer(BitStream& in, EmpireSettings& s, bool& own, unsigned version)
{
    bool played = false;
    if (!readFlag(in, played))
        return false;
    if (!played) {
        s.player.reset(); // a reused record must not keep the player of the row it showed before
        return true;
    }
    if (!s.player)
        s.player = std::make_shared<LobbyPlayer>(); // a client's record owns the player it shows
    if (!readFlag(in, own))
        return false;
    s.player->id = own ? shellNetwork->localPlayerId() : unnamedPlayerId;
    if (own && version > lastVersionWithoutRaces && !readOwnRace(in, s))
        return false;
    return readLobbyText(in, s.player->name);
}

// Only the player's own row can be edited, and no row removed: the host decides who takes part.
void showRowRole(EmpireEntry& row, bool own)
{
    row.removable = false;
    row.removeButton->setVisible(false);
    row.setEditable(own);
}

// Row `at` from the message: reused, or added once its first field arrived. False at the end of the data.
bool readRow(LobbyWindow& lobby, BitStream& in, size_t at, unsigned version)
{
    std::wstring name;
    if (!readWideString(in, name))
        return false;
    EmpireEntry* row = at < lobby.entries.size() ? lobby.entries[at]
                                                 : lobby.addEntry(std::make_unique<EmpireSettings>());
    if (!row)
        return false;
    EmpireSettings& s = *row->settings;
    s.name = std::move(name);
    bool own = false;
    const bool whole = readRowFields(in, s, version) && readRowPlayer(in, s, own, version);
    showRowRole(*row, own);
    row->refresh();
    return whole;
}

void readRows(LobbyWindow& lobby, BitStream& in, unsigned version)
{
    uint8_t count = 0;
    if (!in.Read(count))
        return;
    // No host lists more rows than a lobby holds; the rest of such a message is not read.
    const size_t rows = std::min<size_t>(count, mostLobbyRows);
    for (size_t at = 0; at < rows; ++at)
        if (!readRow(lobby, in, at, version))
            return;
    while (lobby.settings.size() > rows)
        lobby.removeEntry(lobby.settings.back().get());
}

LobbyWindow* currentLobby() { return menusState.lobbyWindow; }

} // namespace

bool readLobbyText(BitStream& in, std::wstring& target)
{
    std::wstring text;
    if (!readWideString(in, text))
        return false;
    target = std::move(text);
    return true;
}

void LobbyWindow::writeState(BitStream& out, unsigned receiverId, const PingOf& ping)
{
    if (!isHost)
        return;
    out.Write(uint8_t(lobbyMessageId));
    writeNarrowString(out, foundationState.activeModName);
    writeNarrowString(out, processOptions.mapName);
    writeSettingValues(out, *this);
    out.Write(uint8_t(settings.size()));
    for (const auto& record : settings)
        writeRow(out, *record, receiverId, ping);
}

void LobbyWindow::readState(BitStream& in, unsigned peerVersion)
{
    if (!isClient)
        return;
    // The host's mod and map only choose among this lobby's own entries; an unknown one shows as the unknown
    // entry, whose change sets the active names from the list, never from the message.
    std::string mod, map;
    if (!readNarrowString(in, mod))
        return;
    if (selectListEntry(modCombo, modNames, toWide(mod)))
        onModChanged();
    if (!readNarrowString(in, map))
        return;
    if (selectListEntry(mapCombo, mapScripts, toWide(map)))
        onMapChanged();
    NamedRegistry<float> values;
    const bool whole = readSettingValues(in, values);
    showSettingValues(*this, values);
    if (whole)
        readRows(*this, in, peerVersion);
}

void LobbyWindow::showChat(unsigned lastChatId, const std::wstring& log)
{
    if (!chatLog || !chatPanel || lastChatId == lastChatVersion)
        return;
    lastChatVersion = lastChatId;
    gui::IGUIPageScrollBar* bar = chatPanel->getVerticalScrollBar();
    const bool followed = !bar || !bar->isVisible() || bar->getPos() + 1 >= bar->getMax();
    chatLog->setText(log.c_str());
    chatPanel->fitChildrenAuto();
    if (followed && bar) {
        bar->setPos(bar->getMax());
        chatPanel->updateAbsolutePosition();
    }
}

bool lobbyOpen() { return currentLobby() != nullptr; }

bool lobbyStarted() { return currentLobby() && currentLobby()->started; }

void writeLobbyState(BitStream& out, unsigned receiverId, const PingOf& ping)
{
    if (currentLobby())
        currentLobby()->writeState(out, receiverId, ping);
}

void readLobbyState(BitStream& in, unsigned peerVersion)
{
    if (currentLobby())
        currentLobby()->readState(in, peerVersion);
}

void readLobbyEntryUpdate(unsigned playerId, BitStream& in)
{
    if (currentLobby())
        currentLobby()->readEntryUpdate(playerId, in);
}

bool addLobbyPlayer(unsigned playerId, const std::wstring& name)
{
    return currentLobby() && currentLobby()->isHost && !currentLobby()->started && currentLobby()->addPlayer(playerId, name);
}

void removeLobbyPlayer(unsigned playerId)
{
    if (currentLobby())
        currentLobby()->removePlayer(playerId);
}

void renameLobbyPlayer(unsigned playerId, const std::wstring& name)
{
    if (currentLobby())
        currentLobby()->renamePlayer(playerId, name);
}

uint32_t lobbyPlayerColor(unsigned playerId) { return currentLobby() ? currentLobby()->getPlayerColor(playerId) : 0xFFDDDDDDu; }

void showLobbyChat(unsigned lastChatId, const std::wstring& log)
{
    if (currentLobby())
        currentLobby()->showChat(lastChatId, log);
}

void closeLobby() { closeLobbyWindow(); }
