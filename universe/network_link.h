// What universe objects tell the network: the network library implements it.
#pragma once
#include "app/network_messages.h"
#include "foundation/upward_link.h"

class generic_object;
class empire;
class BitStream;
namespace irr::core {
template <class T>
class vector3d;
}

// The default is a single-player game: neither client nor server, nothing sent. The network library installs
// its own in its registration, which answers the same while no network game runs. Messages are built in the
// calling thread's scratch stream.
class NetworkLink {
public:
    virtual ~NetworkLink() = default;

    virtual bool isClient() const { return false; }
    virtual bool isServer() const { return false; }

    // Message 138 sub-code 0: the object's new owner (null: the wire's no-owner id).
    virtual void sendOwnerChange(generic_object* object, const empire* owner) {}
    // Message 138 sub-code 1: docked into the carrier.
    virtual void sendDocked(generic_object* object, generic_object* carrier) {}
    // Message 138 sub-code 2: undocked from the carrier at its position and rotation.
    virtual void sendUndocked(generic_object* carrier, generic_object* object) {}
    // Message 124: destroyed.
    virtual void sendDestroyed(generic_object* object, bool silent) {}
    // A message that universe code built in its thread's scratch stream (movers: message 138 sub-codes 3 and 4),
    // sent to every peer, reliable and ordered on channel 0.
    virtual void sendToAllPeers(BitStream& message) {}
    // A message built in a stream of the caller's: on a client to the server, on a host to every client.
    virtual void send(BitStream& message, MessageReliability delivery, unsigned char channel) {}
    // A message built in a stream of the caller's, from the host to the player of that empire alone (reliable
    // and ordered on channel 0); nothing when the empire has no player.
    virtual void sendToEmpire(BitStream& message, const empire* owner) {}
    // Message 123: the creation record of an object made while the game runs, to every peer.
    virtual void sendObjectCreation(generic_object* object) {}
    // A client queues the object for a consistency check with the server (one reference kept, its digest sent
    // with the next update); elsewhere nothing. Main thread.
    virtual void requestObjectSync(generic_object* object) {}
};

// Installed by the net library's registration; until then the defaults above.
extern UpwardLink<NetworkLink> networkLink;
