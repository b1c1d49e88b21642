// What a joining client learns of the empires: the game set-up's empire records (message 120), the spectator
// empire, and the state of the empire a player is given (message 119).
#pragma once

class BitStream;
class empire;

// The spectator's empire id on the wire and in the registry.
constexpr unsigned char spectatorEmpireId = 176;

// Host: one empire's record of the game set-up.
void writeEmpireSetupRecord(BitStream& out, const empire& e);
// Client: makes and registers the empire a record describes (trait names it does not know are skipped). False,
// with nothing made, when the record is cut (every later read of the message fails then) or names an id another
// empire has, the no-empire id or the spectator's (the record is read past: the next one follows).
bool readEmpireSetupRecord(BitStream& in);
// The spectator empire ("Spectator", emperor "You", id 176): not valid, player-controlled, sees everything, listed
// by id but never offered as a playable empire. Made once per session (later calls return it).
empire& spectatorEmpire();
// Host: the empire's state for its new player (after the id byte the caller writes): research web, colonising
// set, claimed targets, settings, relations; each read under the empire's lock for it.
void writePlayerEmpireState(BitStream& out, empire& e);
// Client: reads that state into the empire (the local player's); counts are bounded by the bits left, a pair
// naming an unknown empire is skipped. False when the message was cut (what came before the cut stays; a list
// whose count the message cannot hold adds nothing), or when the empire's web is no client mirror (nothing read).
bool readPlayerEmpireState(BitStream& in, empire& e);
