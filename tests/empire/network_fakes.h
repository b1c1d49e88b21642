// A network game in one process: the role flags, the messages the host sends kept as bytes, and the receive path
// of the message table for either side. A client's commands travel through a `CommandLoopback`
// (tests/support/command_loopback.h).
#pragma once
#include <set>
#include <vector>

#include "app/network_messages.h"
#include "empire/empire_library.h"
#include "empire/empire_network.h"
#include "foundation/bit_stream.h"
#include "universe/network_link.h"

namespace qvtest {

using Bytes = std::vector<unsigned char>;

// Installed while it lives. Flip `client` and `server` to play either side.
class FakeNetwork : public NetworkLink, public EmpireNetwork {
public:
    FakeNetwork(bool isClientSide, bool isServerSide) : client(isClientSide), server(isServerSide)
    {
        networkLink.install(this);
        empireNetwork.install(this);
    }
    ~FakeNetwork() override
    {
        networkLink.install(nullptr);
        empireNetwork.install(nullptr);
    }
    bool isClient() const override { return client; }
    bool isServer() const override { return server; }
    bool hasRemotePlayer(const empire& e) const override { return remotePlayers.count(&e) != 0; }
    void sendToPlayer(const empire& e, BitStream& message, int channel, MessageReliability reliability) override
    {
        toPlayers.push_back({&e, bytesOf(message), channel, reliability});
    }
    void sendToAllPlayers(BitStream& message, int channel, MessageReliability) override { toAll.push_back(bytesOf(message)); }

    static Bytes bytesOf(const BitStream& message)
    {
        return Bytes(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed());
    }

    struct ToPlayer {
        const empire* player;
        Bytes bytes;
        int channel = 0;
        MessageReliability reliability = MessageReliability::reliable;
    };
    bool client, server;
    std::set<const empire*> remotePlayers;
    std::vector<Bytes> toAll;
    std::vector<ToPlayer> toPlayers;
};

// The message table's receive path on the host, for a client's message from `senderEmpire`'s player (null: a
// player without an empire), and on a client, for the host's. False when the message was dropped. The empire
// library's rows are registered first.
inline bool deliverToHost(const Bytes& bytes, empire* senderEmpire)
{
    registerEmpireMessages();
    BitStream stream(bytes.data(), bytes.size(), false);
    return dispatchNetworkMessage(stream, MessageSide::host, senderEmpire);
}
inline bool deliverToClient(const Bytes& bytes)
{
    registerEmpireMessages();
    BitStream stream(bytes.data(), bytes.size(), false);
    return dispatchNetworkMessage(stream, MessageSide::client, nullptr);
}

}
