// Message 130 from the host: what a player's client mirrors of its empire each cycle (the research figures, its
// flags, statistics, relations and masks).
#pragma once
#include <cstdint>

class BitStream;
class empire;

inline constexpr uint8_t empireDataMessageId = 130;
inline constexpr uint8_t empireDataChannel = 6;
// A statistic count of this or more is no message of ours: the client drops it unread.
inline constexpr uint16_t empireDataStatLimit = 20001;

// The whole message, its id first: the player's view of `e`. Statistics are read under the empire's statistics
// lock, relations under its relations lock (read mode). Allocates nothing once the stream has room.
void writeEmpireData(BitStream& out, const empire& e);
// A host: writes the message into the thread's scratch stream and sends it to the empire's player (unreliable,
// sequenced, channel 6); nothing when nobody remote plays it.
void sendEmpireData(const empire& e);

// A client's reader, the stream after the id. Reads the whole message first and stores only when all of it is
// there: a cut message, or a statistic count of 20001 or more, is dropped with nothing changed. Stores into the
// player's empire (none: dropped); relation entries for the player's own empire and for empires that are not
// valid ones of this game are read past.
bool readEmpireData(BitStream& in, empire*);
