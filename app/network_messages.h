// The table of network messages: each library registers the messages it owns in its registration (as it does its
// data files), and a received message reaches its owner's bounded reader through `dispatchNetworkMessage`.
//
// A message is a byte string whose first byte is its id. A number belongs to one library per receiving side; a
// number that several libraries share (136: the planet toggle, the fleet request and the trait notices) is split by
// the sub-code byte right after the id, one row per sub-code, and then every row of that number and side names one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class BitStream;
class empire;

// Who receives a row's messages: the host a client's, clients the host's. A number the catalogue gives both
// directions has a row for each side.
enum class MessageSide : uint8_t { host, client };

// How a message goes out, as the catalogue gives it: reliability and ordering.
enum class MessageReliability : uint8_t {
    unreliable,
    unreliableSequenced,
    reliable,
    reliableOrdered,
    reliableSequenced,
};

enum class MessagePriority : uint8_t { high, medium, low };

// Who may send a row's messages, checked before its reader runs.
enum class MessageSender : uint8_t {
    // The host: on a client only messages from the server arrive at all, so nothing more is asked.
    host,
    // Any admitted player, with or without an empire (chat, names, lobby edits).
    anyPlayer,
    // A player who plays an empire: the sender's empire is passed to the reader, which applies a command only to
    // what that empire owns (or to that empire itself). A player without one is dropped unread.
    empirePlayer,
};

// The row value of `subCode` for a number that one row reads whole.
constexpr int wholeMessage = -1;

struct NetworkMessageRow {
    uint8_t id;
    MessageSide receiver;
    // The catalogue's name of the number ("ID_OBJECT_COMMAND"); registration refuses any other.
    const char* name;
    // The library that registers the row, for the listing and the refusal of a taken number.
    const char* owner;
    MessageReliability reliability;
    uint8_t channel;
    MessagePriority priority = MessagePriority::medium;
    MessageSender sender = MessageSender::host;
    // The bounded reader and handler, the stream positioned right after the id byte (a sub-code row gets it there
    // too: its reader reads the sub-code as the message's first field). On the host `sender` is the sending
    // player's empire (null for a player without one), on a client null. False when the message was dropped:
    // short, out of range, or not the sender's to give; nothing is changed then.
    bool (*read)(BitStream& in, empire* sender);
    // `wholeMessage`, or the sub-code this row reads.
    int subCode = wholeMessage;
};

// A library's registration, at start-up on the main thread, before any message arrives. Throws std::logic_error
// for a number (or number and sub-code) that another row of the same side already took, for a sub-code row of a
// number already read whole or the reverse, and for a name that is not the catalogue's name of the number: both
// are faults of the program, found by its first start. The same row from the same library again (a library
// registered twice, as tests do) changes nothing.
void registerNetworkMessage(const NetworkMessageRow& row);
// Forgets every row (tests that plant rows of their own); `restoreNetworkMessages` puts the saved ones back.
std::vector<NetworkMessageRow> forgetNetworkMessages();
void restoreNetworkMessages(std::vector<NetworkMessageRow> rows);

// A received message, the stream positioned at its id. An id with no row on this side (unknown, or the catalogue's
// "none: dropped") is dropped unread, as is a sub-code no row takes; a row whose sender must play an empire drops
// the message of a player without one. Otherwise the row's reader runs. False when the message was dropped.
bool dispatchNetworkMessage(BitStream& in, MessageSide receiver, empire* sender);

// The row of a number (and sub-code, for a shared number) on one side; null when none.
const NetworkMessageRow* findNetworkMessage(uint8_t id, MessageSide receiver, int subCode = wholeMessage);
// Every registered row, in registration order.
const std::vector<NetworkMessageRow>& networkMessageRows();

// The catalogue's name of an id ("ID_CHAT"), or null for an id the catalogue does not list.
const char* catalogueMessageName(uint8_t id);

// The one listing of every number: each id of the catalogue and each registered id with its name, its rows (side,
// sub-code, delivery, owner) or "no handler: dropped unread", then a last line for every other id. A line each.
std::string describeNetworkMessages();
