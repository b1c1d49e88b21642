// The commands a player gives an empire as a whole: one of its settings (message 130), a diplomatic message (132),
// a treaty proposal, answer or withdrawal (133), its research target (134) and the revision settings and default
// fighter of its designs (135). Each is a record with one `submit`: it acts here in single play and on the host,
// and travels from a network client to the host, whose reader makes the same record again and hands it to
// `receiveCommand` with the sending player's empire.
#pragma once
#include <cstdint>
#include <string>

#include "app/player_commands.h"
#include "empire/empire_design_link.h"

class BitStream;
class ITreaty;
class empire;

namespace research {
class IWebItemDesc;
}

extern const CommandKind empireSettingKind;
extern const CommandKind diplomaticMessageKind;
extern const CommandKind treatyProposalKind;
extern const CommandKind treatyAnswerKind;
extern const CommandKind treatyRetractionKind;
extern const CommandKind researchTargetKind;
extern const CommandKind designSettingsKind;
extern const CommandKind defaultFighterKind;

// Message 130: {name as a counted UTF-16 text cut to 255 units, float value}. The message names no empire: the
// host sets the setting of the sender's own empire.
class EmpireSettingCommand : public PlayerCommand {
public:
    EmpireSettingCommand(empire& e, std::wstring settingName, float newValue)
        : owner(&e), name(std::move(settingName)), value(newValue)
    {
    }
    const CommandKind& kind() const override { return empireSettingKind; }
    void write(BitStream& out) const override;
    bool senderMay(const empire& sender) const override;
    bool apply() const override;
    // The client's own copy changes at once.
    void predict() const override { apply(); }

    empire* owner;
    std::wstring name;
    float value;
};

// Message 132: {sender ID, receiver ID, int32 topic}, then for war and peace one bit (0: the topic takes effect at
// once, as war does; 1: it waits for the answer, as peace does), and for an acceptance or refusal the int32 topic of
// the message it answers (`noProposal` for none) and one bit (1 accepted, 0 refused). The mood, attitude and extra
// text colour the notice a receiver on this machine reads; they do not travel, so a message from a client is heard
// in the neutral tone.
class DiplomaticMessageCommand : public PlayerCommand {
public:
    // What an acceptance or refusal that answers no message names (a script's plain message of that topic).
    static constexpr int32_t noProposal = -1;

    DiplomaticMessageCommand(empire& sender, empire& receiver, int32_t subject);
    // `answering` accepts or refuses the message about `proposal` that `proposer` sent it (its oldest unanswered
    // one of that topic).
    static DiplomaticMessageCommand answer(empire& answering, empire& proposer, int32_t proposal, bool accept);

    const CommandKind& kind() const override { return diplomaticMessageKind; }
    void write(BitStream& out) const override;
    // The message's sender is the player's empire, both are listed and valid, they differ, and the topics are ones.
    bool senderMay(const empire& sender) const override;
    // An answer first settles the message it names in the answering empire's inbox (false, and nothing happens,
    // when there is none). A declaration of war starts the war at once when it came over the network or goes to a
    // remote player; the receiver's remote player is told, else the receiver hears it here.
    bool apply() const override;
    // A client's answer takes the message out of its inbox's hands: the host settles it and tells the player.
    void predict() const override;

    empire* from;
    empire* to;
    int32_t topic;
    int32_t answered = noProposal; // acceptances and refusals only
    int mood;
    int attitude;
    bool hasExtra = false;
    std::wstring extra;
    // Made by the host's reader from a client's message: delivered as a network message is (war at once, every
    // topic into the inbox, the plain notice).
    bool fromClient = false;
};

// Message 133 sub-code 0: the treaty body (from and to IDs, the clauses with their options). The record holds a
// reference to the treaty. An imposed treaty (the proposer's first clause is offensive; received, any clause is)
// takes effect at once; any other becomes the pending proposal of the two empires, numbered by the machine that
// files it.
class TreatyProposalCommand : public PlayerCommand {
public:
    TreatyProposalCommand(ITreaty& treaty, bool imposedAtOnce);
    ~TreatyProposalCommand() override;
    TreatyProposalCommand(const TreatyProposalCommand&) = delete;
    TreatyProposalCommand& operator=(const TreatyProposalCommand&) = delete;
    const CommandKind& kind() const override { return treatyProposalKind; }
    void write(BitStream& out) const override;
    // Only the proposing empire's player proposes.
    bool senderMay(const empire& sender) const override;
    // False when the two have a proposal pending already.
    bool apply() const override;
    void predict() const override { apply(); }

    ITreaty* treaty; // one reference
    bool imposed;
};

// Message 133 sub-code 1: {int32 proposal id, proposer ID, byte state}: the empire offered a proposal accepts or
// rejects it, when its pending proposal from that proposer still has that id.
class TreatyAnswerCommand : public PlayerCommand {
public:
    TreatyAnswerCommand(empire& answering, empire& proposing, int32_t id, uint8_t newState)
        : answerer(&answering), proposer(&proposing), proposalId(id), state(newState)
    {
    }
    const CommandKind& kind() const override { return treatyAnswerKind; }
    void write(BitStream& out) const override;
    bool senderMay(const empire& sender) const override;
    bool apply() const override;
    void predict() const override { apply(); }

    empire* answerer;
    empire* proposer;
    int32_t proposalId;
    uint8_t state;
};

// Message 133 sub-code 3: {ID of the empire offered the proposal}: its proposer withdraws it. The message names
// no proposer: the host withdraws the sender's own.
class TreatyRetractionCommand : public PlayerCommand {
public:
    TreatyRetractionCommand(empire& proposing, empire& offeredTo) : proposer(&proposing), other(&offeredTo) {}
    const CommandKind& kind() const override { return treatyRetractionKind; }
    void write(BitStream& out) const override;
    bool senderMay(const empire& sender) const override;
    bool apply() const override;
    void predict() const override { apply(); }

    empire* proposer;
    empire* other;
};

// Message 134 sub-code 1: {empire ID, 1, technology id as a counted UTF-16 text, uint16 link}; a link with bit 15
// set (`research::levelTargetLink`) asks for the technology's next level. The technology must be one the empire
// sees, a link one the technology has.
class ResearchTargetCommand : public PlayerCommand {
public:
    ResearchTargetCommand(empire& e, const research::IWebItemDesc& target, uint16_t targetLink)
        : owner(&e), technology(&target), link(targetLink)
    {
    }
    const CommandKind& kind() const override { return researchTargetKind; }
    void write(BitStream& out) const override;
    bool senderMay(const empire& sender) const override;
    bool apply() const override;
    // A client's mirror shows the target until the host's next state has the last word.
    void predict() const override;

    empire* owner;
    const research::IWebItemDesc* technology;
    uint16_t link;
};

// Message 135 sub-code 1: {design name as a counted UTF-16 text cut to 255 units, float update threshold, bit
// obsolete}. The message names no empire: the host looks the design up among the sender's own. Clearing the
// obsolete flag also cuts the design from its newer revision.
class DesignSettingsCommand : public PlayerCommand {
public:
    DesignSettingsCommand(empire& e, DesignSettingsChange settings) : owner(&e), change(std::move(settings)) {}
    const CommandKind& kind() const override { return designSettingsKind; }
    void write(BitStream& out) const override;
    bool senderMay(const empire& sender) const override;
    // False when the empire has no design of that name or the threshold is no number.
    bool apply() const override;
    void predict() const override { apply(); }

    empire* owner;
    DesignSettingsChange change;
};

// Message 135 sub-code 2: {design name, fighter design name}, both counted UTF-16 texts cut to 255 units. When both
// are designs of the empire, the second becomes the first's default fighter. An empty fighter name clears the
// fighter here (a player may do that on their own machine), but the host takes a client's message only when it
// names two designs.
class DefaultFighterCommand : public PlayerCommand {
public:
    DefaultFighterCommand(empire& e, std::wstring designName, std::wstring fighterName)
        : owner(&e), design(std::move(designName)), fighter(std::move(fighterName))
    {
    }
    const CommandKind& kind() const override { return defaultFighterKind; }
    void write(BitStream& out) const override;
    bool senderMay(const empire& sender) const override;
    bool apply() const override;
    void predict() const override { apply(); }

    empire* owner;
    std::wstring design;
    std::wstring fighter;
};
