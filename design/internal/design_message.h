// The design message (127): one design of an empire, sent by its maker to the host and by the host to the
// empire's player.
#pragma once
#include <string>

class BitStream;
class empire;
class hull_list;

inline constexpr unsigned char designMessageID = 127;

// The whole message, its id byte first. With `older` the design revises it, and the older one takes `olderNewName`.
void writeDesignMessage(BitStream& out, const hull_list& design, const hull_list* older = nullptr,
                        const std::wstring& olderNewName = {});
// The message after its id byte. With `olderName` the design revises the design the receiver knows by that name
// (its name before this machine renamed it), which takes `olderNewName`.
void writeDesignBody(BitStream& out, const hull_list& design, const std::wstring* olderName = nullptr,
                     const std::wstring& olderNewName = {});

// Reads a message after its id byte and files the design in its owner's table; the design, or null when the
// message was dropped (logged). The host trusts nothing the sender claims: the owner must be the sender's empire,
// and the design is built again with every rule check on, so one that fails them (a locked subsystem, too little
// room) is dropped. A client takes what the host sends as it is. Counts are bounded by the bits left.
hull_list* readDesignMessage(BitStream& in, const empire* sender, bool onHost);

// The message table's readers of 127: the host's, for a design a player of `sender` made, and a client's, for one
// of its empire's designs from the host. False when the message was dropped.
bool readPlayersDesign(BitStream& in, empire* sender);
bool readHostsDesign(BitStream& in, empire*);
