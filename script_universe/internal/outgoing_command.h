// Building the commands of scripts' natives field after field, and sending them.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/bit_stream.h"
#include "universe/network_link.h"

class generic_object;

// One message in the calling thread's scratch stream (reset first) or in a stream of its own, sent once complete:
// to the server on a network client, to every client on a host.
//     OutgoingCommand::construction(*planet, ccClearQueue).send();
class OutgoingCommand {
public:
    // 138 sub-code 5: id, the object, sub-code, the name.
    static OutgoingCommand nameUpdate(const generic_object& object, const std::wstring& name);

    OutgoingCommand(OutgoingCommand&& other) noexcept;
    ~OutgoingCommand();
    OutgoingCommand(const OutgoingCommand&) = delete;
    OutgoingCommand& operator=(const OutgoingCommand&) = delete;

    OutgoingCommand& byte(uint8_t value);
    OutgoingCommand& object(const generic_object* object); // compact UID, 0 for none
    OutgoingCommand& text(const std::wstring& text);        // at most 255 units

    // A failed send is not reported.
    void send(MessageReliability delivery = MessageReliability::reliableOrdered, uint8_t channel = 0);

    BitStream& stream() { return *out; }

private:
    OutgoingCommand(BitStream* stream, bool owned);

    BitStream* out;
    bool ownStream;
};
