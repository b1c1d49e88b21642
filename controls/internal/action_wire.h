// The action list's requests to the host on a network client. Each is one message, reliable and ordered on
// channel 0, laid out as the host's handlers read it.
#pragma once
#include <cstdint>
#include <string>

class generic_object;

// 118 sub-code 6: the object's rally point (null clears it).
void sendRallyPoint(const generic_object& object, const generic_object* rally);
// 118 sub-codes 1 and 4: the planet's governor use and type.
void sendUseGovernor(const generic_object& planet, bool on);
void sendGovernorType(const generic_object& planet, const std::wstring& type);
// 136 sub-code 1: the sender's colonisation mark on one planet.
void sendColonizeMark(const generic_object& planet, bool on);
// 117 sub-code 4: `count` ships of the sender's design of that name, one item each.
void sendBuildShips(const generic_object& object, const std::wstring& designName, uint16_t count);
// 117 sub-code 1: `count` structures of the definition on the planet, in one message.
void sendBuildStructures(const generic_object& planet, uint32_t definitionId, uint16_t count);
