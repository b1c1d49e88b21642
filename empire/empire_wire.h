// Empires on the wire: one byte, the empire's ID.
#pragma once

class BitStream;
class empire;

// The ID as 8 bits; null as the no-empire ID.
void writeEmpireRef(BitStream& stream, const empire* e);
// False on a short stream. The no-empire ID reads as null, an ID no listed empire has as the placeholder.
bool readEmpireRef(BitStream& stream, empire*& out);
// True for an empire of this game's list (not null, not the placeholder) that is valid: one a peer may name.
bool isListedValidEmpire(const empire* e);
