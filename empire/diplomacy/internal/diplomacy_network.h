// Message 132: a diplomatic message of a network game. A client's player sends {132, sender ID, receiver ID, int32
// topic, then the topic's tail} to the host as a `DiplomaticMessageCommand` (empire/empire_player_commands.h gives
// the tail: the at-once bit of war and peace, the answered topic and accept bit of an answer); the host passes
// {132, sender ID, int32 topic} on to the player of the receiver.
#pragma once

class BitStream;
class empire;

constexpr unsigned char diplomacyMessageId = 132;
constexpr int diplomacyMessageChannel = 0;

// A host: passes a topic on to the player of the receiver.
void sendDiplomacyNotice(const empire& sender, const empire& receiver, int topic);

// The host's reader, the stream after the id; `senderEmpire` is the empire of the player it came from. The
// message must name that empire as its sender, a listed valid receiver other than it, and a known topic, and an
// answer must name a message in the sender's inbox; anything else is dropped (logged, false).
bool readDiplomacyRequest(BitStream& stream, empire* senderEmpire);
// A client's reader: the player's empire hears the message (into its inbox, the notice into its log), so that its
// player may answer it. False (dropped) for a damaged message.
bool readDiplomacyNotice(BitStream& stream, empire*);
