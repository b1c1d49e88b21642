// The chat log, the local player's lines, the host's notices and relay, and the rows of message 113.
#include "net/internal/chat.h"

#include <algorithm>
#include <cstdio>
#include <deque>

#include "app/network_messages.h"
#include "controls/console.h"
#include "empire/empire.h"
#include "foundation/bit_stream.h"
#include "foundation/log.h"
#include "foundation/markup_text.h"
#include "foundation/mutex.h"
#include "foundation/text_convert.h"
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

// C0, DEL and C1: nothing a chat line shows.
bool isChatControl(const wchar_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// The rest of the message as UTF-16 units; false for a message shorter than one unit.
bool readChatUnits(BitStream& in, std::u16string& units)
{
    const size_t count = in.GetNumberOfUnreadBits() / 16;
    if (count == 0)
        return false;
    units.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        uint8_t bytes[2];
        if (!in.Read(bytes, 2))
            return false;
        units.push_back(char16_t(bytes[0] | bytes[1] << 8));
    }
    return true;
}

// The first `limit` units, one fewer where the last would be the first half of a pair.
void cutUnits(std::u16string& units, size_t limit)
{
    if (units.size() <= limit)
        return;
    const bool splitsPair = limit > 0 && units[limit - 1] >= 0xD800 && units[limit - 1] < 0xDC00;
    units.resize(splitsPair ? limit - 1 : limit);
}

// A peer's text as the log and the chat show it: a control character (a line feed that would fake a second log or
// chat line, an escape for a terminal that shows the log file) becomes a space, and half a surrogate pair, which
// would end the log's formatting of the line, becomes U+FFFD.
std::wstring shownText(const std::u16string& units)
{
    std::wstring text = fromUtf16(units);
    for (wchar_t& c : text) {
        if (isChatControl(c))
            c = L' ';
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
    }
    return text;
}

// A client's text behind the host's prefix: its own program doubled each '#' it typed, so a pair stays; a '#'
// with no partner is doubled here, so that a modified client cannot start a colour, a link or a fake "Server" line
// in everyone's chat. What shows is exactly the text the client sent.
std::wstring withLoneMarksDoubled(const std::wstring& text)
{
    std::wstring mended;
    mended.reserve(text.size() + text.size() / 2);
    for (size_t i = 0; i < text.size(); ++i) {
        mended.push_back(text[i]);
        if (text[i] != L'#')
            continue;
        if (i + 1 < text.size() && text[i + 1] == L'#')
            ++i;
        mended.push_back(L'#');
    }
    return mended;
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
    std::u16string units;
    if (!player || !readChatUnits(in, units))
        return false;
    logPrint("<%ls> %ls\n", player->name.c_str(), shownText(units).c_str());
    cutUnits(units, relayedTextLimit);
    const std::wstring line =
        chatPrefix(player->name, player->empire, player->id) + withLoneMarksDoubled(shownText(units));
    BitStream& out = scratchBitStream();
    writeChat(out, line);
    manager->sendToAllExcept(out, manager->currentSender(), chatChannel, MessageReliability::reliableOrdered);
    showLine(line);
    return true;
}

// A client: a line from the host, finished there.
bool readHostChat(BitStream& in, empire*)
{
    std::u16string units;
    if (!readChatUnits(in, units))
        return false;
    showLine(shownText(units));
    return true;
}

} // namespace

void writeChat(BitStream& out, const std::wstring& line)
{
    out.Reset();
    out.WriteBits(chatMessage, 8);
    for (const char16_t unit : toUtf16(line)) {
        const uint8_t bytes[2] = {uint8_t(unit & 0xFF), uint8_t(unit >> 8)}; // little-endian units, as the bytes go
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
    std::wstring text = typed;
    std::replace_if(text.begin(), text.end(), isChatControl, L' '); // a pasted line feed or tab
    text = markupEscaped(text);
    const NetworkPlayer& self = manager.localPlayer;
    const std::wstring line = chatPrefix(self.name, self.empire, self.id) + text;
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
