// The action list's requests to the host on a network client. Each is one message, reliable and ordered on
// channel 0, laid out as the host's handlers read it.
#pragma once
#include <cstdint>
#include <string>

class generic_object;

// 139 sub-codes 1, 3 and 8: undock everything, park, undock one docked ship.
void sendUndockAll(const generic_object& carrier);
void sendParked(const generic_object& object, bool parked);
void sendUndockOne(const generic_object& carrier, const generic_object& docked);
