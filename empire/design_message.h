// Message 135: a network client tells the host that its player changed a design's revision settings (sub-code 1)
// or its default fighter (sub-code 2). The records are in empire/empire_player_commands.h.
#pragma once
#include <cstdint>

class BitStream;
class empire;

constexpr uint8_t designSettingsCode = 1;
constexpr uint8_t defaultFighterCode = 2;

// The host's readers of the two sub-codes, the stream positioned after the id (each reads its sub-code). The
// message names no empire: the designs are looked up among those of `senderEmpire`, so a player can change no
// other empire's designs. False (nothing changed, logged) for a message cut short, a sender without a listed
// empire, or a name that is none of its designs.
bool readDesignSettingsMessage(BitStream& stream, empire* senderEmpire);
bool readDefaultFighterMessage(BitStream& stream, empire* senderEmpire);
