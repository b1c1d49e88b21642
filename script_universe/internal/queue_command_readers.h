// The host's readers of the queue family's messages (117, 118, 136 sub-code 1), for the library's registration: each
// reads the fields with bounded reads into the record of its sub-code and hands it to `receiveCommand`.
#pragma once
#include <utility>

#include "app/player_commands.h"

class BitStream;
class empire;

bool readConstruction(BitStream& in, empire* sender);
bool readQueueSetting(BitStream& in, empire* sender);
bool readPlanetToggle(BitStream& in, empire* sender);

// The record made of the fields read, received from `sender`.
template <class Command, class... Fields>
bool receiveAs(empire* sender, Fields&&... fields)
{
    return receiveCommand(Command(std::forward<Fields>(fields)...), sender);
}
