// A network game in one process: the role flags, the messages each side sends kept as bytes, and a receive loop
// that hands them to the empire library's handlers.
#pragma once
#include <set>
#include <vector>

#include "empire/diplomacy/diplomacy_network.h"
#include "empire/diplomacy/treaty_message.h"
#include "empire/internal/empire_network.h"
#include "empire/internal/log_message.h"
#include "empire/internal/trait_message.h"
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
    void sendToServer(BitStream& message, int channel) override { toServer.push_back(bytesOf(message)); }
    bool hasRemotePlayer(const empire& e) const override { return remotePlayers.count(&e) != 0; }
    void sendToPlayer(const empire& e, BitStream& message, int channel) override
    {
        toPlayers.push_back({&e, bytesOf(message)});
    }
    void sendToAllPlayers(BitStream& message, int channel) override { toAll.push_back(bytesOf(message)); }

    static Bytes bytesOf(const BitStream& message)
    {
        return Bytes(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed());
    }

    struct ToPlayer {
        const empire* player;
        Bytes bytes;
    };
    bool client, server;
    std::set<const empire*> remotePlayers;
    std::vector<Bytes> toServer, toAll;
    std::vector<ToPlayer> toPlayers;
};

// The receive loop of the side the fake plays now: false when the id is unknown or the handler drops it.
inline bool deliver(const Bytes& bytes, empire* senderEmpire)
{
    BitStream stream(bytes.data(), bytes.size(), false);
    unsigned char id = 0;
    if (!stream.Read(id))
        return false;
    switch (id) {
    case diplomacyMessageId:
        return networkLink->isClient() ? receiveDiplomacyNotice(stream) : receiveDiplomacyRequest(stream, senderEmpire);
    case treatyMessageId: return receiveTreatyMessage(stream, senderEmpire);
    case traitMessageId: return receiveTraitMessage(stream);
    case logMessageId: return applyLogMessage(stream, senderEmpire);
    default: return false;
    }
}

}
