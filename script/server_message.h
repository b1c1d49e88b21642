// Messages from client and GUI scripts to a server module: "sendServerMessage" and the network message 147.
#pragma once
#include <cstdint>
#include <string>

class BitStream;

constexpr unsigned char serverModuleMessageId = 147;

// One message for a server module, as scripts give it.
struct ServerModuleMessage {
    std::string module;      // UTF-8
    uint32_t number = 0;
    std::u16string text;     // UTF-16 code units
    float value = 0;
};

// Writes message 147: the id, the module name and the text each cut to 255 (bytes, code units).
void writeServerModuleMessage(BitStream& out, const ServerModuleMessage& message);
// Reads the fields after the id; false when the message is cut short.
bool readServerModuleMessage(BitStream& in, ServerModuleMessage& message);

// The native of "bool sendServerMessage(const string &, uint, const string &, float)": on this machine the
// module's onMessage runs at once (true); on a network client the message goes to the server (false).
// Registers it on the client engine.
void registerSendServerMessage();
