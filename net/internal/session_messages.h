// The session messages a host sends its players each cycle: the clock (122) and the player names of every empire
// (140); and a client's readers of them and of the protocol version its server announces (143).
#pragma once

class BitStream;

// {122, set-clock bit, game clock, game speed, paused bit}: the host's clock as it is now.
void writeTimeSync(BitStream& out, bool setClock);
// {140, kind 1, count, then per empire of the list (at most 255) its reference and its player name}.
void writePlayerNames(BitStream& out);

// A client's readers (rows of the message table), the stream after the id. The clock: set (with the set-clock
// bit) or caught up by running faster or slower than the host (a client c seconds ahead of the host's clock less a
// quarter second of its speed runs at 1 / (c + 1) of it, one behind at c + 1 times), and the host's speed kept as
// the game's real speed. The names: each named empire's player name; a pair naming no empire is skipped.
bool readTimeSync(BitStream& in, class empire*);
bool readPlayerNames(BitStream& in, class empire*);
// The version: 15 is kept, any other or a cut message ends the join (NetworkManager::onProtocolVersion).
bool readProtocolVersion(BitStream& in, class empire*);

// Registers the rows (the library's registration).
void registerSessionMessages();
