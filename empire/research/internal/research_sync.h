// Research items on the wire: the short sync state of message 134, the link ends a client may know, and the join
// data a client's mirror starts from.
#pragma once

class BitStream;
class empire;

namespace research {

class IWeb;
class IWebItem;
class CNetworkedWeb;
class CWebItem;

// Level, progress and cost as floats, then cost and paid of each link (as many as the low byte of the item's link
// count; the count itself is not sent, the mirror knows it from the join data).
void writeSyncState(BitStream& stream, const IWebItem& item);
// Per link a bit, then, when the link is paid and leads somewhere, the id of the technology it leads to.
void writeLinkEnds(BitStream& stream, const IWebItem& item);
// Levels, links with their positions, possible ends: everything a mirror's item starts from.
void writeJoinState(BitStream& stream, const IWebItem& item);
// A short read stops filling the record it is in; what was read stays. A position at or beyond the descriptor's
// link count leaves its record as it was.
void readJoinState(BitStream& stream, CWebItem& item, const CNetworkedWeb& mirror);

// Every technology in id order: the join state and a visible bit. Only an authoritative web is written; the
// caller holds the empire's research lock. Nothing is written for a mirror.
void writeWebItems(BitStream& stream, const IWeb& web);
// A client: fills the empire's mirror (nothing happens when its web is not one) under its research lock and
// publishes each item's level to its formula variables.
void readWebItems(BitStream& stream, empire& owner);

} // namespace research
