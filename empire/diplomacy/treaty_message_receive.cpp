// Message 133: reading treaties, and the host's and the client's handling.
#include "empire/diplomacy/treaty_message.h"

#include <atomic>

#include "empire/diplomacy/ITreaty.h"
#include "empire/diplomacy/clause_option.h"
#include "empire/diplomacy/clause_registry.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/empire_wire.h"
#include "foundation/bit_stream.h"
#include "foundation/log.h"
#include "foundation/wire_encodings.h"
#include "universe/network_link.h"

namespace {

// Ids the host gives the proposals it receives.
std::atomic<int32_t> receivedProposalCounter{1};

bool readOption(BitStream& stream, SClauseOption& option)
{
    uint8_t kind = 0;
    if (!stream.ReadBits(kind, 8))
        return false;
    int32_t integer = 0;
    float real = 0;
    std::wstring text;
    switch (kind) {
    case clauseNothing:
        option.assignString(nullptr);
        return true;
    case clauseInteger:
        if (!stream.Read(integer))
            return false;
        option.assignInt(integer);
        return true;
    case clauseFloat:
        if (!stream.Read(real))
            return false;
        option.assignFloat(real);
        return true;
    case clauseString:
        if (!readWideString(stream, text))
            return false;
        option.assignText(text);
        return true;
    default:
        return false; // no such kind: a damaged message
    }
}

// One clause of a treaty body into the treaty; false when it is cut short or names no known clause.
bool readClause(BitStream& stream, ITreaty& treaty, bool& offensive)
{
    const bool reversed = stream.ReadBit();
    std::wstring id;
    if (!readWideString(stream, id))
        return false;
    IClause* clause = createClause(id, reversed);
    if (!clause)
        return false;
    bool whole = true;
    for (unsigned i = 0; whole && i < clause->getOptionCount(); ++i)
        whole = readOption(stream, *clause->getOption(i));
    if (whole) {
        offensive |= clause->isOffensive();
        treaty.addClause(clause);
    }
    clause->drop();
    return whole;
}

// The empires of a treaty body: both listed and valid, not the same, the proposer the sender when one is given.
bool readParties(BitStream& stream, empire* sender, empire*& from, empire*& to)
{
    if (!readEmpireRef(stream, from) || !readEmpireRef(stream, to))
        return false;
    return isListedValidEmpire(from) && isListedValidEmpire(to) && from != to && (!sender || sender == from);
}

// A treaty body with its clauses; null (nothing kept) when anything is wrong with it.
ITreaty* readTreatyBody(BitStream& stream, empire* sender, int32_t id, bool& offensive)
{
    empire *from = nullptr, *to = nullptr;
    uint8_t count = 0;
    if (!readParties(stream, sender, from, to) || !stream.ReadBits(count, 8) || count == 0)
        return nullptr;
    ITreaty* treaty = createTreaty(from, to);
    treaty->setID(id);
    for (unsigned i = 0; i < count; ++i) {
        if (!readClause(stream, *treaty, offensive)) {
            treaty->drop();
            return nullptr;
        }
    }
    return treaty;
}

// A treaty of a message: filed in force (imposed, or listed so by the host) or as the pair's pending proposal.
bool readTreaty(BitStream& stream, empire* sender)
{
    // A client keeps the host's ids; the host numbers what it receives itself.
    const bool client = networkLink->isClient();
    int32_t id = 0;
    if (!client)
        id = ++receivedProposalCounter;
    else if (!stream.Read(id))
        return false;
    bool offensive = false;
    ITreaty* treaty = readTreatyBody(stream, sender, id, offensive);
    if (!treaty)
        return false;
    const bool inForce = client && stream.ReadBit();
    if (inForce || offensive) {
        treaty->setState(treatyAccepted, false);
        assignTreaty(treaty, !client);
    } else {
        treaty->getFromEmpire()->setProposal(treaty->getToEmpire(), treaty, true);
        treaty->getToEmpire()->setProposal(treaty->getFromEmpire(), treaty, true);
    }
    treaty->drop();
    return true;
}

// A client: the host's lists replace everything the player's empire had. The host sends the lists of the empire
// this player plays, whatever empire the last update left active.
bool readTreatyList(BitStream& stream)
{
    empire* player = getPlayerEmpire();
    if (!player)
        return false;
    player->forgetTreaties();
    for (int list = 0; list < 2; ++list) {
        uint8_t count = 0;
        if (!stream.ReadBits(count, 8))
            return false;
        for (unsigned i = 0; i < count; ++i)
            if (!readTreaty(stream, nullptr))
                return false;
    }
    return true;
}

// The host: the proposer of the sender's pending proposal from `from` accepted or rejected, if it still matches.
bool readStateChange(BitStream& stream, empire& sender)
{
    int32_t id = 0;
    empire* from = nullptr;
    uint8_t state = 0;
    if (!stream.Read(id) || !readEmpireRef(stream, from) || !stream.ReadBits(state, 8) || !from ||
        (state != treatyAccepted && state != treatyRejected))
        return false;
    RWLockGuard hold(sender.memberLock(lockTreaties), true);
    ITreaty* proposal = sender.getProposal(from);
    if (!proposal || proposal->getID() != id || proposal->getFromEmpire() != from)
        return false;
    proposal->setState(state, true);
    return true;
}

// The host: only the empire that proposed may withdraw a proposal. The proposal is read under the treaty lock: an
// answer or another withdrawal on another thread may drop it in between.
bool readRetraction(BitStream& stream, empire& sender)
{
    empire* other = nullptr;
    if (!readEmpireRef(stream, other) || !other)
        return false;
    RWLockGuard hold(sender.memberLock(lockTreaties), true);
    ITreaty* proposal = sender.getProposal(other);
    if (!proposal || proposal->getFromEmpire() != &sender)
        return false;
    return sender.setProposal(other, nullptr, true);
}

bool receiveOnHost(BitStream& stream, uint8_t code, empire* sender)
{
    if (!isListedValidEmpire(sender))
        return false;
    switch (code) {
    case treatyProposalCode: return readTreaty(stream, sender);
    case treatyStateCode: return readStateChange(stream, *sender);
    case treatyRetractionCode: return readRetraction(stream, *sender);
    default: return false;
    }
}

bool receiveOnClient(BitStream& stream, uint8_t code)
{
    if (code == treatyProposalCode)
        return readTreaty(stream, nullptr);
    return code == treatyListCode && readTreatyList(stream);
}

} // namespace

bool receiveTreatyMessage(BitStream& stream, empire* senderEmpire)
{
    uint8_t code = 0;
    bool taken = false;
    if (stream.ReadBits(code, 8)) {
        taken = networkLink->isClient() ? receiveOnClient(stream, code) : receiveOnHost(stream, code, senderEmpire);
    }
    if (!taken)
        logError("Dropped treaty message %u from empire %i\n", unsigned(code),
                 senderEmpire ? int(senderEmpire->ID) : -1);
    return taken;
}
