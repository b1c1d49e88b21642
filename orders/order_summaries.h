// A unit's order queue as the host's object-state message carries it to a client's replica: per order its text,
// automation flag and kind, which the replica shows as placeholder orders.
#pragma once

class BitStream;
class ObjectAI;

// The first 31 orders of the handler's queue: a 5-bit count, then per order its text (at most 100 units), its
// automation bit and its 32-bit kind.
void writeOrderSummaries(BitStream& out, const ObjectAI& handler);
// Reads one such record whole. A replica's forwarding handler takes it as its new mirror; any other handler (or
// none) keeps its queue and the record is only read past. False on a short record: nothing is changed then, and
// the read position is somewhere inside the record.
bool readOrderSummaries(BitStream& in, ObjectAI* handler);
