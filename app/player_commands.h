// A player's command as a value: a record of its kind (the object or empire it is for and its fields) with one
// `submit`. In a single-player game and on the host the command acts at once; on a network client it travels to
// the host as its kind's message, and the host's reader makes the same record again and hands it to
// `receiveCommand`, which asks the record whether the sender may give it before it acts.
//
// A library owns the kinds of the commands it can carry out: it defines each record beside the operation it does,
// registers the kind (`registerCommandKind`) and the message whose reader makes the records
// (`registerNetworkMessage`) in its registration.
#pragma once
#include <cstdint>
#include <vector>

#include "app/network_messages.h"
#include "foundation/upward_link.h"

class BitStream;
class empire;

// What a kind is: its name (for the listing and the tests), its message and how that goes out.
struct CommandKind {
    const char* name;
    const char* owner; // the registering library
    uint8_t message;
    MessageReliability reliability = MessageReliability::reliableOrdered;
    uint8_t channel = 0;
    MessagePriority priority = MessagePriority::medium;
};

class PlayerCommand {
public:
    virtual ~PlayerCommand() = default;

    virtual const CommandKind& kind() const = 0;
    // The message after its id byte: the sub-code where the message has one, then the fields, as the kind's
    // reader reads them.
    virtual void write(BitStream& out) const = 0;
    // The host's check of a received command: may the player of `sender` (never null) give it? The object it
    // names exists and `sender` owns it, or the empire it changes is `sender`.
    virtual bool senderMay(const empire& sender) const = 0;
    // Carries the command out, here: in single play, on the host for its own player and scripts, and on the host
    // for a client once `senderMay` said yes. False when there was nothing to do (the object went away, the value
    // was refused).
    virtual bool apply() const = 0;
    // On a network client, after the command went to the host: what the player sees meanwhile, until the host's
    // state arrives. Nothing by default.
    virtual void predict() const {}
};

// How commands leave a network client. The default is a single-player game (nothing travels); the net library
// installs its own in its registration, which answers the same while no network game runs; tests install a
// loopback.
class CommandTransport {
public:
    virtual ~CommandTransport() = default;
    // Whether this process is a network client, whose commands the host carries out.
    virtual bool isClient() const { return false; }
    // A whole message (its id first) to the host, as the kind says it goes.
    virtual void sendToHost(BitStream& message, const CommandKind& kind) {}
};
extern UpwardLink<CommandTransport> commandTransport;

// The one way a player's command goes: on a client, written into the thread's scratch stream and sent to the host,
// then predicted; elsewhere applied at once. Any thread that may carry the command out; allocates nothing beyond
// what the kind's writer or operation does. True when it was sent or applied.
bool submit(const PlayerCommand& command);

// The host's path for a client's command that the kind's reader made: applied when `sender` may give it. Null
// senders are refused. False when refused or when nothing was done.
bool receiveCommand(const PlayerCommand& command, const empire* sender);

// A library's registration, at start-up on the main thread; the kind is a static of the library. A kind's name is
// taken once (std::logic_error); the same kind again changes nothing.
void registerCommandKind(const CommandKind& kind);
// Every kind registered, in registration order (the table test walks them).
const std::vector<const CommandKind*>& commandKinds();
