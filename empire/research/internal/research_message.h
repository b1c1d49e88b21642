// Message 134: a client's research target request (a `ResearchTargetCommand`), and the server's research state of
// the player's empire.
#pragma once
#include <cstdint>

class BitStream;
class empire;

namespace research {

class IWebItemDesc;

constexpr unsigned char researchMessageId = 134;
// The sub-codes after the id.
constexpr uint8_t researchRequestCode = 1; // client: empire ID, technology id, link
constexpr uint8_t researchStateCode = 3;   // server: the short or the full state
// A request's link for the technology's next level rather than a link.
constexpr uint16_t levelTargetLink = 0xFFFF;
// Ordering channels: requests, and the server's short and full states.
constexpr int researchRequestChannel = 0;
constexpr int researchShortChannel = 7;
constexpr int researchFullChannel = 11;

// {134, 3, full bit, ...}: the short form is the rate and the target's item, the full form every item's state,
// link ends and visibility in id order. Reads the empire's web under its research lock.
void writeResearchState(BitStream& stream, empire& e, bool full);
// A host's periodic update for the player of the empire: the full form when the empire's research changed since
// the last one (clearing the flag), else the short form.
void sendResearchState(empire& e);

// The readers of message 134, the stream after the id. The host's takes a target request (a
// `ResearchTargetCommand`) from the player of the empire it names; a client's takes states for the active empire's
// mirror. False when the message is dropped: from a player who does not play the empire, naming no visible
// technology, a sub-code that side does not take, or cut short (a cut state changes nothing).
bool readResearchRequest(BitStream& stream, empire* senderEmpire);
bool readResearchState(BitStream& stream, empire*);

} // namespace research
