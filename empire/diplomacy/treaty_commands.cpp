// A player's treaty commands (message 133 from a client): proposing, answering and withdrawing.
#include <atomic>

#include "empire/diplomacy/ITreaty.h"
#include "empire/diplomacy/internal/treaty_message.h"
#include "empire/empire.h"
#include "empire/empire_player_commands.h"
#include "empire/empire_wire.h"
#include "foundation/bit_stream.h"

const CommandKind treatyProposalKind{"treaty proposal", "empire", treatyMessageId,
                                     MessageReliability::reliableOrdered, treatyMessageChannel};
const CommandKind treatyAnswerKind{"treaty answer", "empire", treatyMessageId, MessageReliability::reliableOrdered,
                                   treatyMessageChannel};
const CommandKind treatyRetractionKind{"treaty retraction", "empire", treatyMessageId,
                                       MessageReliability::reliableOrdered, treatyMessageChannel};

namespace {

// One numbering for every proposal this machine files, its own players' and, on a host, its clients'; only the
// pending proposal of one pair of empires is ever compared by id.
std::atomic<int32_t> proposalCounter{0};

} // namespace

bool isImposed(const ITreaty& treaty)
{
    const IClause* first = treaty.getClause(0);
    return first && first->isOffensive();
}

TreatyProposalCommand::TreatyProposalCommand(ITreaty& proposed, bool imposedAtOnce)
    : treaty(&proposed), imposed(imposedAtOnce)
{
    treaty->grab();
}

TreatyProposalCommand::~TreatyProposalCommand() { treaty->drop(); }

void TreatyProposalCommand::write(BitStream& out) const
{
    out.WriteBits(treatyProposalCode, 8);
    writeTreaty(out, *treaty);
}

bool TreatyProposalCommand::senderMay(const empire& sender) const
{
    const empire* from = treaty->getFromEmpire();
    const empire* to = treaty->getToEmpire();
    return from == &sender && isListedValidEmpire(from) && isListedValidEmpire(to) && from != to;
}

bool TreatyProposalCommand::apply() const
{
    if (imposed) {
        treaty->setState(treatyAccepted);
        assignTreaty(treaty, true);
        return true;
    }
    empire* from = treaty->getFromEmpire();
    empire* to = treaty->getToEmpire();
    treaty->setID(++proposalCounter);
    if (!from->setProposal(to, treaty))
        return false;
    if (!to->setProposal(from, treaty)) {
        from->setProposal(to, nullptr);
        return false;
    }
    return true;
}

void TreatyAnswerCommand::write(BitStream& out) const
{
    out.WriteBits(treatyStateCode, 8);
    out.Write(proposalId);
    writeEmpireRef(out, proposer);
    out.WriteBits(state, 8);
}

bool TreatyAnswerCommand::senderMay(const empire& sender) const
{
    return answerer == &sender && isListedValidEmpire(answerer);
}

// The answerer's pending proposal from the proposer, if it is still the one answered. Read under the treaty lock:
// a withdrawal or another answer on another thread may drop it in between.
bool TreatyAnswerCommand::apply() const
{
    if (state != treatyAccepted && state != treatyRejected)
        return false;
    RWLockGuard hold(answerer->memberLock(lockTreaties), true);
    ITreaty* proposal = answerer->getProposal(proposer);
    if (!proposal || proposal->getID() != proposalId || proposal->getFromEmpire() != proposer ||
        proposal->getToEmpire() != answerer)
        return false;
    proposal->setState(state);
    return true;
}

void TreatyRetractionCommand::write(BitStream& out) const
{
    out.WriteBits(treatyRetractionCode, 8);
    writeEmpireRef(out, other);
}

bool TreatyRetractionCommand::senderMay(const empire& sender) const
{
    return proposer == &sender && isListedValidEmpire(proposer);
}

// Only the empire that proposed may withdraw a proposal.
bool TreatyRetractionCommand::apply() const
{
    RWLockGuard hold(proposer->memberLock(lockTreaties), true);
    ITreaty* proposal = proposer->getProposal(other);
    if (!proposal || proposal->getFromEmpire() != proposer)
        return false;
    return proposer->setProposal(other, nullptr);
}
