// A design changed on this machine, told to the peer that keeps the other copy: a client's player's design goes to
// the host as a player's command (message 127), a host's design to the player who plays its owner.
#pragma once
#include <string>

#include "app/player_commands.h"

class hull_list;

extern const CommandKind designKind;

// Message 127 from a player: {the design message after its id}. The host's row (`readPlayersDesign`) builds the
// design again with every rule check on and only for the sender's own empire, so it never asks the record.
// Carried out here (single play, a host), the design is filed already: what is left is to send it to the remote
// player of its owner, when there is one.
class DesignCommand : public PlayerCommand {
public:
    // `design` stays still until the command is done (the caller holds its owner's designs lock, or owns it).
    // With `revises`, the design revises the one the other peer knows as `olderName`, which is `olderNewName` now.
    DesignCommand(const hull_list& changed, bool revisesOlder, std::wstring olderName, std::wstring olderNewName);
    const CommandKind& kind() const override { return designKind; }
    void write(BitStream& out) const override;
    bool senderMay(const empire& sender) const override;
    // False when nobody remote plays the owner (single play: always).
    bool apply() const override;

    const hull_list* design;
    bool revises;
    std::wstring olderName, olderNewName;
};

// The callers that change an empire's designs (a revision, a copy of another empire's design, a design saved from
// the designer or by a script) call this once the design is filed. On a network client only the player's own
// empire's designs go (the other empires' are the host's to change); on a host the design goes to the player of
// its owner; single play sends nothing. With `older`, the design revises it, and `olderFormerName` is the name
// the older design had before the revision renamed it. Any thread, with the owner's designs lock held (either
// mode) or the design not yet shared with other threads.
void shareDesign(const hull_list& design, const hull_list* older = nullptr, const std::wstring& olderFormerName = {});
