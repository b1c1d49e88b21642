// What empires send over the network: the network library installs its sender in its registration.
#pragma once

#include "app/network_messages.h"
#include "foundation/upward_link.h"

class BitStream;
class empire;

// What a host sends its players; a player's own commands go through `submit` (app/player_commands.h). The default
// sends nothing and knows no remote player (a game without network). Messages are built in the calling thread's
// scratch stream and sent on `channel` with the catalogue's reliability.
class EmpireNetwork {
public:
    virtual ~EmpireNetwork() = default;
    // A host: whether a connected player other than the host's own plays the empire.
    virtual bool hasRemotePlayer(const empire& e) const { return false; }
    // A host: to the player who plays the empire; nothing when nobody remote does.
    virtual void sendToPlayer(const empire& e, BitStream& message, int channel, MessageReliability reliability) {}
    // A host: to every connected player.
    virtual void sendToAllPlayers(BitStream& message, int channel, MessageReliability reliability) {}
};
extern UpwardLink<EmpireNetwork> empireNetwork;

// A host's periodic update for the player of the empire (the cycle's first phase): the empire's figures (message
// 130: research levels, flags, statistics, relations, masks), then the research state (the whole web when it
// changed since the last, else the short form) and, when the empire's treaties changed, their lists.
void sendPlayerEmpireUpdate(empire& e);
