// Gathering ships into a new fleet: the selection's "form fleet" action, the script FleetFormer and the host's
// handling of a client's request (message 136 sub-code 2).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class BitStream;
class empire;
class generic_object;

constexpr unsigned char fleetRequestMessageId = 136;
constexpr uint8_t formFleetSubCode = 2;

// Collects ships and stations with `act`; its destruction forms the fleet, led by the largest warship (hull class
// combat or carrier), else by the largest other ship. A leader that commands a warship fleet already hands its
// name and formation to the new fleet. On a network client nothing forms here: the collected objects go to the
// host as one request when the action ends. The thread that gives orders; each object is held while collected.
class formNewFleet {
public:
    formNewFleet();
    ~formNewFleet();
    formNewFleet(const formNewFleet&) = delete;
    formNewFleet& operator=(const formNewFleet&) = delete;

    // Anything but a valid ship or station is passed over.
    void act(generic_object* object);
    // Lets go of everything collected: the destruction then forms nothing and sends nothing.
    void cancel();

private:
    void form();
    void releaseCollected();

    std::vector<generic_object*> warships, others; // counted
    generic_object* warshipLeader = nullptr;       // not counted: one of `warships`
    generic_object* otherLeader = nullptr;         // not counted: one of `others`
    std::unique_ptr<BitStream> request;            // a client's request being written
};

// The host's handling of a client's request, the stream positioned after the id and the sub-code: every named
// object that `sender` owns joins the new fleet; others are passed over. False when the message was dropped (not
// hosting).
bool applyFleetFormingRequest(BitStream& stream, const empire* sender);
