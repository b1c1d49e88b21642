// Message 133: reading treaties, and the host's and the client's handling.
#include "empire/diplomacy/internal/treaty_message.h"

#include "empire/diplomacy/ITreaty.h"
#include "empire/diplomacy/internal/clause_option.h"
#include "empire/diplomacy/clause_registry.h"
#include "empire/empire.h"
#include "empire/empire_player_commands.h"
#include "empire/empire_registry.h"
#include "empire/empire_wire.h"
#include "foundation/bit_stream.h"
#include "foundation/log.h"
#include "foundation/wire_encodings.h"

namespace {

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

// The empires of a treaty body: both listed and valid, not the same.
bool readParties(BitStream& stream, empire*& from, empire*& to)
{
    if (!readEmpireRef(stream, from) || !readEmpireRef(stream, to))
        return false;
    return isListedValidEmpire(from) && isListedValidEmpire(to) && from != to;
}

// A treaty body with its clauses; null (nothing kept) when anything is wrong with it.
ITreaty* readTreatyBody(BitStream& stream, int32_t id, bool& offensive)
{
    empire *from = nullptr, *to = nullptr;
    uint8_t count = 0;
    if (!readParties(stream, from, to) || !stream.ReadBits(count, 8) || count == 0)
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

// A treaty of the host's: filed in force (imposed, or listed so by the host) or as the pair's pending proposal,
// under the host's id.
bool readListedTreaty(BitStream& stream)
{
    int32_t id = 0;
    if (!stream.Read(id))
        return false;
    bool offensive = false;
    ITreaty* treaty = readTreatyBody(stream, id, offensive);
    if (!treaty)
        return false;
    const bool inForce = stream.ReadBit();
    if (inForce || offensive) {
        treaty->setState(treatyAccepted);
        assignTreaty(treaty, false);
    } else {
        treaty->getFromEmpire()->setProposal(treaty->getToEmpire(), treaty);
        treaty->getToEmpire()->setProposal(treaty->getFromEmpire(), treaty);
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
            if (!readListedTreaty(stream))
                return false;
    }
    return true;
}

// A client's proposal: the treaty body, numbered when it is filed; any offensive clause imposes it.
bool readProposal(BitStream& stream, empire& sender)
{
    bool offensive = false;
    ITreaty* treaty = readTreatyBody(stream, 0, offensive);
    if (!treaty)
        return false;
    const TreatyProposalCommand proposal(*treaty, offensive);
    treaty->drop();
    return receiveCommand(proposal, &sender);
}

// An answer of the sender to the proposal `id` from the proposer.
bool readAnswer(BitStream& stream, empire& sender)
{
    int32_t id = 0;
    empire* from = nullptr;
    uint8_t state = 0;
    if (!stream.Read(id) || !readEmpireRef(stream, from) || !stream.ReadBits(state, 8) || !from)
        return false;
    return receiveCommand(TreatyAnswerCommand(sender, *from, id, state), &sender);
}

// The sender withdraws its proposal to the empire named.
bool readRetraction(BitStream& stream, empire& sender)
{
    empire* other = nullptr;
    if (!readEmpireRef(stream, other) || !other)
        return false;
    return receiveCommand(TreatyRetractionCommand(sender, *other), &sender);
}

bool readOnHost(BitStream& stream, uint8_t code, empire* sender)
{
    if (!isListedValidEmpire(sender))
        return false;
    switch (code) {
    case treatyProposalCode: return readProposal(stream, *sender);
    case treatyStateCode: return readAnswer(stream, *sender);
    case treatyRetractionCode: return readRetraction(stream, *sender);
    default: return false;
    }
}

bool readOnClient(BitStream& stream, uint8_t code)
{
    if (code == treatyProposalCode)
        return readListedTreaty(stream);
    return code == treatyListCode && readTreatyList(stream);
}

bool taken(bool read, uint8_t code, const empire* sender)
{
    if (!read)
        logError("Dropped treaty message %u from empire %i\n", unsigned(code), sender ? int(sender->ID) : -1);
    return read;
}

} // namespace

bool readTreatyCommand(BitStream& stream, empire* senderEmpire)
{
    uint8_t code = 0;
    return taken(stream.ReadBits(code, 8) && readOnHost(stream, code, senderEmpire), code, senderEmpire);
}

bool readTreatyUpdate(BitStream& stream, empire*)
{
    uint8_t code = 0;
    return taken(stream.ReadBits(code, 8) && readOnClient(stream, code), code, nullptr);
}
