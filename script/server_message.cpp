// Script messages to server modules: handed over locally, or sent from a network client as message 147.
#include "script/internal/server_message.h"

#include <angelscript.h>

#include <algorithm>

#include "app/network_messages.h"
#include "foundation/bit_stream.h"
#include "foundation/text_convert.h"
#include "script/script_engines.h"
#include "script/script_exception.h"
#include "script/script_links.h"
#include "script/script_state.h"
#include "script/script_string.h"
#include "script/internal/scripted_manager.h"

using namespace AngelScript;

namespace {

// Carries a script's message to a server module, either straight into the module table of this
// process or as bytes to the host. A script call becomes a ServerModuleCommand stamped with the
// local player's empire and is submitted; applying it ends in scripted_manager::sendMessage. The
// writer and the reader must keep one field order: name length, name, number, text length, text
// units, value. The host's reader rebuilds the same command and passes it to receiveCommand. Both
// lengths travel in a single byte, hence the limit of 255.
constexpr size_t longestField = 255;

bool sendServerMessage(const ScriptString& name, unsigned number, const ScriptString& text, float value)
{
    return guardNative(false, [&] {
        const ServerModuleCommand command({name.narrow(), number, text.units(), value},
                                          scriptEmpireLink->localPlayerEmpire());
        submit(command);
        // Asked only after submit, because apply() sets its mark on the command object itself.
        return command.handedOver();
    });
}

// The host's reader: the module gets the sender's empire, whatever the message says.
bool readServerModuleCommand(BitStream& in, empire* sender)
{
    ServerModuleMessage message;
    if (!readServerModuleMessage(in, message))
        return false;
    return receiveCommand(ServerModuleCommand(std::move(message), sender), sender);
}

} // namespace

const CommandKind ServerModuleCommand::kind_{"server module message", "script", serverModuleMessageId};

bool ServerModuleCommand::apply() const
{
    scripted_manager::sendMessage(message.module, from, message.number, fromUtf16(message.text), message.value);
    // Set even when no module has that name or it lacks onMessage: sendMessage returns nothing
    // that would tell.
    ranHere = true;
    return true;
}

void writeServerModuleMessage(BitStream& out, const ServerModuleMessage& message)
{
    // A 300-byte name goes out as its first 255 bytes. Uncut, the cast below would write 44 as its
    // length, and the reader would take the leftover bytes for the next fields.
    const size_t nameLength = std::min(message.module.size(), longestField);
    const size_t textLength = std::min(message.text.size(), longestField);
    out.Write(static_cast<uint8_t>(nameLength));
    out.Write(message.module.data(), nameLength);
    out.Write(message.number);
    out.Write(static_cast<uint8_t>(textLength));
    for (size_t i = 0; i < textLength; ++i) {
        // Low byte first whatever the machine's own byte order: 0x20AC is sent as AC 20, and the
        // reader joins them as 0xAC | 0x20 << 8.
        const unsigned char unit[2] = {static_cast<unsigned char>(message.text[i] & 0xFF),
                                       static_cast<unsigned char>(message.text[i] >> 8)};
        out.Write(unit, 2);
    }
    out.Write(message.value);
}

bool readServerModuleMessage(BitStream& in, ServerModuleMessage& message)
{
    uint8_t nameLength = 0, textLength = 0;
    if (!in.Read(nameLength))
        return false;
    message.module.assign(nameLength, '\0');
    // The chain stops at the first read that fails, so after false the message may be half filled
    // and must be dropped.
    if (!in.Read(message.module.data(), nameLength) || !in.Read(message.number) || !in.Read(textLength))
        return false;
    message.text.assign(textLength, u'\0');
    for (char16_t& unit : message.text) {
        unsigned char bytes[2];
        if (!in.Read(bytes, 2))
            return false;
        unit = char16_t(bytes[0] | (bytes[1] << 8));
    }
    return in.Read(message.value);
}

void registerSendServerMessage()
{
    scriptState.clientEngine->RegisterGlobalFunction("bool sendServerMessage(const string &in, uint, const string &in, float)",
                                         asFUNCTION(sendServerMessage), asCALL_CDECL);
}

void registerServerModuleMessage()
{
    registerCommandKind(ServerModuleCommand::kind_);
    registerNetworkMessage({serverModuleMessageId, MessageSide::host, "ID_SCRIPT_MESSAGE", "script",
                            MessageReliability::reliableOrdered, 0, MessagePriority::medium,
                            MessageSender::empirePlayer, readServerModuleCommand});
}
