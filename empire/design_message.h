// Message 135: a network client tells the server that its player changed a design's settings.
#pragma once

class BitStream;
class empire;
struct DesignSettingsChange;

// The message id and its sub-code for design settings.
constexpr unsigned char designMessageId = 135;
constexpr unsigned char designSettingsCode = 1;
// The channel it is ordered on.
constexpr int designMessageChannel = 0;

// Id, sub-code, the design's name as a counted UTF-16 text (cut to 255 units), its update threshold as a float,
// then its obsolete flag as one bit.
void writeDesignMessage(BitStream& stream, const DesignSettingsChange& change);
// The server's handling, the stream positioned after the id. The message names no empire: the design is looked up
// among the designs of `senderEmpire` (the empire the network layer knows the sending player by), so a player can
// change no other empire's designs. False (nothing changed) for an unknown sub-code, a message cut short, a sender
// without a listed empire, or a name that is none of its designs.
bool applyDesignMessage(BitStream& stream, empire* senderEmpire);
