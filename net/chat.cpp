// The chat log, the local player's lines, the host's notices and relay, and the rows of message 113.
#include "net/internal/chat.h"

#include <cstdio>
#include <deque>

#include "app/network_messages.h"
#include "controls/console.h"
#include "empire/empire.h"
#include "foundation/bit_stream.h"
#include "foundation/log.h"
#include "foundation/markup_text.h"
#include "foundation/mutex.h"
#include "menus/lobby_network.h"
#include "net/NetworkManager.h"

namespace {

constexpr uint8_t chatMessage = 113;
constexpr uint8_t chatChannel = 100;
// A relayed line keeps at most this much of the sender's text behind its prefix.
constexpr size_t relayedTextLimit = 255;

Mutex chatLock;
std::deque<std::wstring> chatLines; // newest first
uint32_t chatCount = 0;


// The rest of the message as UTF-16 units; false for a message shorter than one unit.
bool readChatText(BitStream& in, std::wstring& text)
{
    const size_t units = in.GetNumberOfUnreadBits() / 16;
    if (units == 0)
        return false;
    text.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        uint8_t bytes[2];
        if (!in.Read(bytes, 2))
            return false;
        text.push_back(wchar_t(bytes[0] | bytes[1] << 8));
    }
    return true;
}

void showLine(const std::wstring& line)
{
    std::wstring plain;
    stripMarkup(0, line, plain);
    consolePrint(plain);
    appendChatLog(line);
}

// A host: a player's line, given its prefix, relayed to everyone else, then shown here.
bool readPlayerChat(BitStream& in, empire*)
{
    NetworkManager* manager = NetworkManager::dispatching();
    NetworkPlayer* player = manager ? manager->findPlayer(manager->currentSender()) : nullptr;
    std::wstring text;
    if (!player || !readChatText(in, text))
        return false;
    logPrint("<%ls> %ls\n", player->name.c_str(), text.c_str());
    if (text.size() > relayedTextLimit)
        text.resize(relayedTextLimit);
    const std::wstring line = chatPrefix(player->name, player->empire, player->id) + text;
    BitStream& out = scratchBitStream();
    writeChat(out, line);
    manager->sendToAllExcept(out, manager->currentSender(), chatChannel, MessageReliability::reliableOrdered);
    showLine(line);
    return true;
}

// A client: a line from the host, finished there.
bool readHostChat(BitStream& in, empire*)
{
    std::wstring line;
    if (!readChatText(in, line))
        return false;
    showLine(line);
    return true;
}

} // namespace

void writeChat(BitStream& out, const std::wstring& line)
{
    out.Reset();
    out.WriteBits(chatMessage, 8);
    for (const wchar_t unit : line) {
        const auto u = uint16_t(unit);
        const uint8_t bytes[2] = {uint8_t(u & 0xFF), uint8_t(u >> 8)}; // little-endian units, as the bytes go
        out.Write(bytes, 2);
    }
}

void appendChatLog(const std::wstring& line)
{
    MutexLock hold(chatLock);
    chatLines.push_front(line);
    ++chatCount;
    if (chatLines.size() > chatLogLines)
        chatLines.pop_back();
}

std::wstring getChatLog(unsigned count)
{
    MutexLock hold(chatLock);
    if (chatLines.empty())
        return {};
    const size_t taken = count == 0 || count > chatLines.size() ? chatLines.size() : count;
    std::wstring out;
    for (size_t i = taken; i-- > 0;) {
        if (i + 1 != taken)
            out += L"#r#\n";
        out += chatLines[i];
    }
    return out;
}

uint32_t lastChatId()
{
    MutexLock hold(chatLock);
    return chatCount;
}

std::wstring chatPrefix(const std::wstring& name, const empire* played, unsigned playerId)
{
    std::wstring colour = L"ddd";
    const bool inLobby = !played && lobbyOpen();
    if (played || inLobby) {
        const uint32_t argb = played ? played->color : lobbyPlayerColor(playerId);
        wchar_t digits[8];
        std::swprintf(digits, 8, L"%06X", unsigned(argb & 0xFFFFFF));
        colour = digits;
    }
    return L"#c:" + colour + L"#" + markupEscaped(name) + L"#c#: ";
}

void sendChat(NetworkManager& manager, const std::wstring& line, PeerGuid excluded)
{
    BitStream& out = scratchBitStream();
    writeChat(out, line);
    manager.sendToAllExcept(out, excluded, chatChannel, MessageReliability::reliableOrdered);
    appendChatLog(line);
}

std::wstring markupEscaped(const std::wstring& plain)
{
    std::wstring text;
    text.reserve(plain.size());
    for (const wchar_t c : plain) {
        text.push_back(c);
        if (c == L'#')
            text.push_back(L'#');
    }
    return text;
}

void sendLocalChat(NetworkManager& manager, const std::wstring& typed)
{
    const std::wstring text = markupEscaped(typed);
    const std::wstring line = chatPrefix(manager.localPlayer.name, manager.localPlayer.empire, manager.localPlayer.id) + text;
    appendChatLog(line);
    if (!manager.server && !manager.client)
        return;
    BitStream& out = scratchBitStream();
    writeChat(out, manager.server ? line : text);
    manager.send(out, unassignedGuid, chatChannel, MessageReliability::reliableOrdered);
}

void registerChatMessages()
{
    registerNetworkMessage({chatMessage, MessageSide::host, "ID_CHAT", "net", MessageReliability::reliableOrdered,
                            chatChannel, MessagePriority::low, MessageSender::anyPlayer, readPlayerChat});
    registerNetworkMessage({chatMessage, MessageSide::client, "ID_CHAT", "net", MessageReliability::reliableOrdered,
                            chatChannel, MessagePriority::low, MessageSender::host, readHostChat});
}
