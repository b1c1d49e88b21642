// The chat channel of a network game: the chat log every process keeps, the local player's lines, the host's
// notices and relay (message 113).
#pragma once
#include <cstdint>
#include <string>

#include "net/net_peer.h"

class BitStream;
class NetworkManager;

// At most this many lines are kept; the oldest goes first.
constexpr size_t chatLogLines = 100;

// {113, the line's UTF-16 units (pairs above U+FFFF), little-endian} in `out` (reset first).
void writeChat(BitStream& out, const std::wstring& line);
// Adds a line (rich text) to the front of the log. Any thread.
void appendChatLog(const std::wstring& line);
// The newest `count` lines (0, or more than the log holds: all of them), oldest first, joined by "#r#\n". Any thread.
std::wstring getChatLog(unsigned count);
// How many lines were ever appended: a display knows new lines came when it changes. Any thread.
uint32_t lastChatId();

// The text as it shows in rich text: each '#' doubled, so that a name or a typed line never starts markup.
std::wstring markupEscaped(const std::wstring& plain);

// "#c:<colour>#<name>#c#: ": the colour of the empire the player plays, else of the player's lobby row while a
// lobby exists, else "ddd".
std::wstring chatPrefix(const std::wstring& name, const class empire* played, unsigned playerId);

// The host: the finished line as 113 to every player except `excluded` (unassignedGuid: nobody), then into the log.
void sendChat(NetworkManager& manager, const std::wstring& line, PeerGuid excluded);
// The local player says something: the typed text shows as typed (each '#' doubled, a control character a space),
// behind the player's prefix in the local log; a host sends the whole line to every player, a client the text alone
// to the host, which adds the prefix. Without a connection the line only goes into the local log.
// The host's relay of a client's text (message 113) cuts it to 255 UTF-16 units and doubles each '#' that is not
// one of a pair, so that a modified client's text shows literally; every reader of 113 turns control characters
// into spaces before anything is logged or shown.
void sendLocalChat(NetworkManager& manager, const std::wstring& text);

// Registers the rows of message 113 (the library's registration).
void registerChatMessages();
