// Message 133: treaty proposals, answers and withdrawals from clients (the commands of
// empire/empire_player_commands.h), and each player's treaty lists from the host. Reliable and ordered on
// channel 8.
#pragma once
#include <cstdint>

class BitStream;
class ITreaty;
class empire;

constexpr unsigned char treatyMessageId = 133;
constexpr int treatyMessageChannel = 8;

// The sub-code after the id.
enum TreatyMessageCode : uint8_t {
    treatyProposalCode = 0,   // client: a treaty body; host: id, body, in-force bit
    treatyStateCode = 1,      // client: id, proposer's ID, new state
    treatyListCode = 2,       // host: the treaties in force and the pending proposals of the player's empire
    treatyRetractionCode = 3, // client: the ID of the empire the player's proposal was offered to
};

// The treaty body: from and to IDs, the clause count (at most 255 clauses go), and per clause the reversed bit,
// the clause id and each option's kind and value (texts cut to 255 UTF-16 units).
void writeTreaty(BitStream& stream, const ITreaty& treaty);
// The sub-code 2 payload, from the empire's lists under its treaty lock; ended treaties are left out.
void writeTreatyList(BitStream& stream, empire& e);

// A host to the player of the empire: its lists.
void sendTreatyUpdate(empire& e);

// The host's reader of a client's message 133, the stream after the id; `senderEmpire` is the empire of the player
// it came from (a host trusts nothing else). It takes proposals from their proposer, answers from the empire
// offered the proposal and withdrawals from the proposer. False when the message is dropped (logged): cut short,
// naming empires it may not, or a sub-code a client does not send.
bool readTreatyCommand(BitStream& stream, empire* senderEmpire);
// A client's reader of the host's message 133: a treaty, or the player's empire's lists. False (logged) when cut
// short or damaged.
bool readTreatyUpdate(BitStream& stream, empire*);
