// Messages from client and GUI scripts to a server module: "sendServerMessage" and the network message 147.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "app/player_commands.h"

class BitStream;
class empire;

constexpr unsigned char serverModuleMessageId = 147;

// One message for a server module, as scripts give it.
struct ServerModuleMessage {
    std::string module;      // UTF-8
    uint32_t number = 0;
    std::u16string text;     // UTF-16 code units
    float value = 0;
};

// Message 147 after its id: the module name and the text each cut to 255 (bytes, code units).
void writeServerModuleMessage(BitStream& out, const ServerModuleMessage& message);
// Reads the fields after the id; false when the message is cut short.
bool readServerModuleMessage(BitStream& in, ServerModuleMessage& message);

// A script's message to a server module as a player's command: the module's onMessage runs with the empire of the
// player who sent it (the local player's here, the sender's on the host). Any empire may message any module.
class ServerModuleCommand : public PlayerCommand {
public:
    static const CommandKind kind_;

    ServerModuleCommand(ServerModuleMessage fields, empire* sender) : message(std::move(fields)), from(sender) {}

    const CommandKind& kind() const override { return kind_; }
    void write(BitStream& out) const override { writeServerModuleMessage(out, message); }
    bool senderMay(const empire& sender) const override { return from == &sender; }
    bool apply() const override;

    // Whether the module got the message on this machine (a client's went to the host instead).
    bool handedOver() const { return ranHere; }

private:
    ServerModuleMessage message;
    empire* from;
    mutable bool ranHere = false;
};

// The native of "bool sendServerMessage(const string &, uint, const string &, float)": on this machine the
// module's onMessage runs at once (true); on a network client the message goes to the server (false).
// Registers it on the client engine.
void registerSendServerMessage();
// The command kind and the host's row of message 147 (the script library's registration).
void registerServerModuleMessage();
