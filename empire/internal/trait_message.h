// Message 136: the host tells every client that an empire gained (sub-code 1) or lost (2) a trait:
// {136, sub-code, empire ID, trait id as a counted UTF-16 text}. Reliable and ordered on channel 0.
#pragma once
#include <string>

class BitStream;
class empire;

constexpr unsigned char traitMessageId = 136;
constexpr int traitMessageChannel = 0;
enum TraitChange : unsigned char { traitAdded = 1, traitRemoved = 2 };

void sendTraitChange(const empire& e, const std::wstring& traitId, TraitChange change);
// A client's reader of both sub-codes, the stream after the id: the empire's trait map follows the host, no hook
// runs. False (dropped, logged) for a damaged message or one naming no listed empire.
bool readTraitMessage(BitStream& stream, empire*);
